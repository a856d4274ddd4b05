#pragma once

// One of the program's modules: a Qt plugin beside the program (or a file the
// tests name), loaded on its first use and never unloaded, since objects it made
// may live until the process ends. Any thread.

#include <QObject>
#include <QString>

#include <mutex>

class TModuleLoader
{
public:
    // `baseName`: the file beside the program without the platform's suffix
    // ("brevion-network"); `title`: how messages name it ("network module");
    // `uses`: what it serves, said when it cannot be loaded (may be empty).
    TModuleLoader(QString baseName, QString title, QString uses);

    // The module's interface T, loaded on the first call. Null when it cannot be
    // loaded; `error` then says why, in English, for the technician.
    template <class T> T* module(QString* error)
    {
        return qobject_cast<T*>(load(error, [](QObject* object) { return qobject_cast<T*>(object) != nullptr; }));
    }

    bool loaded();

    // The file to load instead of the one beside the program (tests); taken
    // only before the first load.
    void setFile(const QString& fileName);

private:
    QObject* load(QString* error, bool (*accepts)(QObject*));

    const QString FBaseName;
    const QString FTitle;
    const QString FUses;
    std::mutex FMutex;
    bool FTried = false;
    QObject* FInstance = nullptr;
    QString FError;
    QString FFileName;
};

// Defines, in the namespace where it stands, the three entry points each
// module's header declares for the interface TModule of that namespace —
// Module(), ModuleLoaded(), SetModuleFile() — over one loader made on first use.
// `baseName`, `title` and `uses` are string literals, as TModuleLoader takes them.
#define BREVION_MODULE_ENTRY_POINTS(baseName, title, uses)                                                             \
    namespace {                                                                                                        \
    TModuleLoader& moduleLoader()                                                                                      \
    {                                                                                                                  \
        static TModuleLoader instance(QStringLiteral(baseName), QStringLiteral(title), QStringLiteral(uses));          \
        return instance;                                                                                               \
    }                                                                                                                  \
    }                                                                                                                  \
    TModule* Module(QString* error)                                                                                    \
    {                                                                                                                  \
        return moduleLoader().module<TModule>(error);                                                                  \
    }                                                                                                                  \
    bool ModuleLoaded()                                                                                                \
    {                                                                                                                  \
        return moduleLoader().loaded();                                                                                \
    }                                                                                                                  \
    void SetModuleFile(const QString& fileName)                                                                        \
    {                                                                                                                  \
        moduleLoader().setFile(fileName);                                                                              \
    }
