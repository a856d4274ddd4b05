#include "MiscCatalog.h"

#include "IniDocument.h"

#include <QReadWriteLock>

#include <memory>
#include <optional>

namespace {

const QString kMessage = QStringLiteral("MESSAGE");

std::unique_ptr<TIniDocument> loadDocument(const QString& fileName)
{
    auto document = std::make_unique<TIniDocument>();
    document->load(fileName);
    return document;
}

// The files are read when a text is first asked for, not when they are named:
// a window names its language's file while it opens, and most show without
// needing any of its texts.
struct Catalog
{
    QReadWriteLock lock;
    std::unique_ptr<TIniDocument> document;
    std::unique_ptr<TIniDocument> builtIn;
    std::optional<QString> documentFile; // named, not read yet
    std::optional<QString> builtInFile = MiscCatalog::frenchBuiltIn();
};

Catalog& catalog()
{
    static Catalog instance;
    return instance;
}

// Reads the files named and not read yet; the lock is held for writing.
void readNamedFiles(Catalog& c)
{
    if (c.builtInFile) {
        c.builtIn = loadDocument(*c.builtInFile);
        c.builtInFile.reset();
    }
    if (c.documentFile) {
        c.document = loadDocument(*c.documentFile);
        c.documentFile.reset();
    }
}

} // namespace

namespace MiscCatalog {

void load(const QString& fileName)
{
    QWriteLocker locker(&catalog().lock);
    catalog().document.reset();
    catalog().documentFile = fileName;
}

void unload()
{
    QWriteLocker locker(&catalog().lock);
    catalog().document.reset();
    catalog().documentFile.reset();
}

bool isLoaded()
{
    QReadLocker locker(&catalog().lock);
    return catalog().document != nullptr || catalog().documentFile.has_value();
}

void setBuiltIn(const QString& fileName)
{
    QWriteLocker locker(&catalog().lock);
    catalog().builtIn.reset();
    catalog().builtInFile = fileName.isEmpty() ? frenchBuiltIn() : fileName;
}

QString frenchBuiltIn()
{
    return QStringLiteral(":/builtin-lang/fr/misc.ini");
}

} // namespace MiscCatalog

QString StrTranslate(const QString& key, const QString& Default)
{
    Catalog& c = catalog();
    for (;;) {
        {
            QReadLocker locker(&c.lock);
            if (!c.documentFile && !c.builtInFile) {
                if (c.document && c.document->hasKey(kMessage, key))
                    return c.document->value(kMessage, key);
                if (c.builtIn && c.builtIn->hasKey(kMessage, key))
                    return c.builtIn->value(kMessage, key);
                return Default;
            }
        }
        QWriteLocker locker(&c.lock);
        readNamedFiles(c);
    }
}
