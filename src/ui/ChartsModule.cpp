/*
 * Defines the charts module's entry points through the loader's macro.
 */
#include "ChartsModule.h"

#include "ModuleLoader.h"

namespace Charts {

BREVION_MODULE_ENTRY_POINTS("brevion-charts", "charts module", "")

} // namespace Charts
