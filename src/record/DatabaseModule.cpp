#include "DatabaseModule.h"

#include "ModuleLoader.h"

namespace {

TModuleLoader& loader()
{
    static TModuleLoader instance(QStringLiteral("brevion-database"), QStringLiteral("database module"),
                                  QStringLiteral("service record"));
    return instance;
}

} // namespace

namespace Db {

TModule* Module(QString* error)
{
    return loader().module<TModule>(error);
}

bool ModuleLoaded()
{
    return loader().loaded();
}

void SetModuleFile(const QString& fileName)
{
    loader().setFile(fileName);
}

} // namespace Db
