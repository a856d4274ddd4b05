#include "ChartsModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

namespace {

struct TLoaderState
{
    bool tried = false;
    Charts::TModule* module = nullptr;
    QString error;
    QString fileName;
};

TLoaderState& state()
{
    static TLoaderState s;
    return s;
}

} // namespace

namespace Charts {

TModule* Module(QString* error)
{
    TLoaderState& s = state();
    if (!s.tried) {
        s.tried = true;
        // "brevion-charts" with the platform's suffix, beside the program.
        const QString file =
            s.fileName.isEmpty()
                ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("brevion-charts"))
                : s.fileName;
        // Never unloaded: the views it made live as long as their windows.
        QPluginLoader loader(file);
        QObject* instance = loader.instance();
        s.module = qobject_cast<TModule*>(instance);
        if (!instance)
            s.error = QStringLiteral("the charts module cannot be loaded from %1: %2")
                          .arg(QDir::toNativeSeparators(file), loader.errorString());
        else if (!s.module)
            s.error = QStringLiteral("%1 is not this program's charts module")
                          .arg(QDir::toNativeSeparators(loader.fileName()));
    }
    if (!s.module && error)
        *error = s.error;
    return s.module;
}

bool ModuleLoaded()
{
    return state().module != nullptr;
}

void SetModuleFile(const QString& fileName)
{
    TLoaderState& s = state();
    if (!s.tried)
        s.fileName = fileName;
}

} // namespace Charts
