/*
 * Passes the hardware module's name, description and services to the loader's entry-point macro.
 */
#include "HardwareModule.h"

#include "ModuleLoader.h"

namespace Hardware {

BREVION_MODULE_ENTRY_POINTS("brevion-hardware", "hardware module", "Bluetooth, serial ports, credential store")

} // namespace Hardware
