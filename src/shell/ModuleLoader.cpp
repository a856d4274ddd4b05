/*
 * Loads one plugin file at most once per loader and hands out its root object. The first call of
 * load() picks the file (the one set by setFile(), else the base name in the application's
 * folder), asks QPluginLoader for its instance, and keeps either that instance or an English
 * error. Later calls answer the kept result without touching the disk. One mutex orders load(),
 * loaded() and setFile(), so setFile() counts only until a load has been tried with a known
 * folder.
 */
#include "ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

TModuleLoader::TModuleLoader(QString baseName, QString title, QString uses)
    : FBaseName(std::move(baseName)), FTitle(std::move(title)), FUses(std::move(uses))
{
}

QObject* TModuleLoader::load(QString* error, bool (*accepts)(QObject*))
{
    const std::lock_guard lock(FMutex);
    if (!FTried) {
        const QString file = !FFileName.isEmpty() ? FFileName
                             : QCoreApplication::instance()
                                 ? QDir(QCoreApplication::applicationDirPath()).filePath(FBaseName)
                                 : QString();
        if (file.isEmpty()) {
            FError = QStringLiteral("the %1 cannot be found before the program has started").arg(FTitle);
        } else {
            // The QPluginLoader is destroyed without unload(), so the plugin stays mapped and the
            // kept instance stays valid.
            QPluginLoader loader(file);
            QObject* instance = loader.instance();
            if (!instance)
                FError = QStringLiteral("the %1%2 cannot be loaded from %3: %4")
                             .arg(FTitle, FUses.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(FUses),
                                  QDir::toNativeSeparators(file), loader.errorString());
            else if (!accepts(instance))
                FError = QStringLiteral("%1 is not this program's %2")
                             .arg(QDir::toNativeSeparators(loader.fileName()), FTitle);
            else
                FInstance = instance;
        }
        // Only marked tried with a QCoreApplication: before one, the folder is unknown.
        FTried = !file.isEmpty();
    }
    // A failed load repeats its stored error on every call; a null `error` only skips the copy.
    if (!FInstance && error)
        *error = FError;
    return FInstance;
}

bool TModuleLoader::loaded()
{
    const std::lock_guard lock(FMutex);
    return FInstance != nullptr;
}

void TModuleLoader::setFile(const QString& fileName)
{
    const std::lock_guard lock(FMutex);
    if (!FTried)
        FFileName = fileName;
}
