#include "NetworkModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

#include <mutex>

namespace {

struct TLoaderState
{
    std::mutex mutex;
    bool tried = false;
    Net::TModule* module = nullptr;
    QString error;
    QString fileName;
};

TLoaderState& state()
{
    static TLoaderState s;
    return s;
}

} // namespace

namespace Net {

TModule* Module(QString* error)
{
    TLoaderState& s = state();
    const std::lock_guard lock(s.mutex);
    if (!s.tried) {
        // "brevion-network" with the platform's suffix, beside the program.
        const QString file =
            !s.fileName.isEmpty() ? s.fileName
            : QCoreApplication::instance()
                ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("brevion-network"))
                : QString();
        if (file.isEmpty()) {
            s.error = QStringLiteral("the network module cannot be found before the program has started");
        } else {
            // Never unloaded: objects of the module may live until the process ends.
            QPluginLoader loader(file);
            QObject* instance = loader.instance();
            s.module = qobject_cast<TModule*>(instance);
            if (!instance)
                s.error = QStringLiteral("the network module (back office, virtual pumps) cannot be loaded from %1: %2")
                              .arg(QDir::toNativeSeparators(file), loader.errorString());
            else if (!s.module)
                s.error = QStringLiteral("%1 is not this program's network module")
                              .arg(QDir::toNativeSeparators(loader.fileName()));
        }
        // Only marked tried with a QCoreApplication: before one, the folder is unknown.
        s.tried = !file.isEmpty();
    }
    if (!s.module && error)
        *error = s.error;
    return s.module;
}

bool ModuleLoaded()
{
    TLoaderState& s = state();
    const std::lock_guard lock(s.mutex);
    return s.module != nullptr;
}

void SetModuleFile(const QString& fileName)
{
    TLoaderState& s = state();
    const std::lock_guard lock(s.mutex);
    if (!s.tried)
        s.fileName = fileName;
}

} // namespace Net
