#include "HardwareModule.h"

#include "ModuleLoader.h"

namespace {

TModuleLoader& loader()
{
    static TModuleLoader instance(QStringLiteral("brevion-hardware"), QStringLiteral("hardware module"),
                                  QStringLiteral("Bluetooth, serial ports, credential store"));
    return instance;
}

} // namespace

namespace Hardware {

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

} // namespace Hardware
