#include "MiscCatalog.h"

#include "IniDocument.h"

#include <QReadWriteLock>

#include <memory>

namespace {

struct Catalog
{
    QReadWriteLock lock;
    std::unique_ptr<TIniDocument> document;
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
    auto document = std::make_unique<TIniDocument>();
    document->load(fileName);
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

} // namespace MiscCatalog

QString StrTranslate(const QString& key, const QString& Default)
{
    QReadLocker locker(&catalog().lock);
    if (!catalog().document || !catalog().document->hasKey(QStringLiteral("MESSAGE"), key))
        return Default;
    return catalog().document->value(QStringLiteral("MESSAGE"), key);
}
