/*
 * Installs Qt's own translation catalogue for the window's language. A function-local static owns
 * the one installed translator, so each call removes the previous translator before trying the
 * folders in turn and keeping the first file that loads.
 */
#include "QtTranslations.h"

#include "Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator>& installed()
{
    // Owns the installed translator; the application only holds a pointer to it, so it must stay
    // alive as long as it is installed.
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

QString qtLanguage(const QString& code)
{
    if (code == QLatin1String("fr") || code == QLatin1String("de") || code == QLatin1String("es"))
        return code;
    return QString(); // "gb": Qt speaks English already
}

} // namespace

QString InstallQtTranslation(const QString& languageCode)
{
    std::unique_ptr<QTranslator>& current = installed();
    // Removed before anything else, so switching to English or failing to find a file leaves Qt in
    // English rather than in the previous language.
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    const QString language = qtLanguage(languageCode);
    if (language.isEmpty() || !QCoreApplication::instance())
        return QString();
    const QString name = QStringLiteral("qtbase_") + language;
    const QStringList folders = {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(name, folder))
            continue;
        QCoreApplication::installTranslator(translator.get());
        const QString file = translator->filePath();
        current = std::move(translator);
        return file;
    }
    WriteLog(QStringLiteral("Traductions de Qt introuvables (%1) : les boîtes de Qt restent en anglais").arg(name));
    return QString();
}
