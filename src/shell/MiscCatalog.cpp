#include "MiscCatalog.h"

#include "IniDocument.h"

#include <QReadWriteLock>

#include <memory>

namespace {

const QString kMessage = QStringLiteral("MESSAGE");

std::unique_ptr<TIniDocument> loadDocument(const QString& fileName)
{
    auto document = std::make_unique<TIniDocument>();
    document->load(fileName);
    return document;
}

struct Catalog
{
    QReadWriteLock lock;
    std::unique_ptr<TIniDocument> document;
    std::unique_ptr<TIniDocument> builtIn = loadDocument(MiscCatalog::frenchBuiltIn());
};

Catalog& catalog()
{
    static Catalog instance;
    return instance;
}

} // namespace

namespace MiscCatalog {

void load(const QString& fileName)
{
    auto document = loadDocument(fileName);
    QWriteLocker locker(&catalog().lock);
    catalog().document = std::move(document);
}

void unload()
{
    QWriteLocker locker(&catalog().lock);
    catalog().document.reset();
}

bool isLoaded()
{
    QReadLocker locker(&catalog().lock);
    return catalog().document != nullptr;
}

void setBuiltIn(const QString& fileName)
{
    auto document = loadDocument(fileName.isEmpty() ? frenchBuiltIn() : fileName);
    QWriteLocker locker(&catalog().lock);
    catalog().builtIn = std::move(document);
}

QString frenchBuiltIn()
{
    return QStringLiteral(":/builtin-lang/fr/misc.ini");
}

} // namespace MiscCatalog

QString StrTranslate(const QString& key, const QString& Default)
{
    QReadLocker locker(&catalog().lock);
    const Catalog& c = catalog();
    if (c.document && c.document->hasKey(kMessage, key))
        return c.document->value(kMessage, key);
    if (c.builtIn->hasKey(kMessage, key))
        return c.builtIn->value(kMessage, key);
    return Default;
}
