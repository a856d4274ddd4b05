/*
 * Expands the shared loader macro inside Db with the database module's name and descriptions.
 */
#include "DatabaseModule.h"

#include "ModuleLoader.h"

namespace Db {

BREVION_MODULE_ENTRY_POINTS("brevion-database", "database module", "service record")

} // namespace Db
