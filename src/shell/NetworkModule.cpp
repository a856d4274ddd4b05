#include "NetworkModule.h"

#include "ModuleLoader.h"

namespace {

TModuleLoader& loader()
{
    static TModuleLoader instance(QStringLiteral("brevion-network"), QStringLiteral("network module"),
                                  QStringLiteral("back office, virtual pumps"));
    return instance;
}

} // namespace

namespace Net {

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

} // namespace Net
