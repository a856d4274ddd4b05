#include "ChartsModule.h"

#include "ModuleLoader.h"

namespace {

TModuleLoader& loader()
{
    static TModuleLoader instance(QStringLiteral("brevion-charts"), QStringLiteral("charts module"), QString());
    return instance;
}

} // namespace

namespace Charts {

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

} // namespace Charts
