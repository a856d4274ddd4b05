/*
 * Defines Module(), ModuleLoaded() and SetModuleFile() for the network interface in namespace Net.
 */
#include "NetworkModule.h"

#include "ModuleLoader.h"

namespace Net {

BREVION_MODULE_ENTRY_POINTS("brevion-network", "network module", "back office, virtual pumps")

} // namespace Net
