#pragma once

#include <QString>

// Qt's own texts (the buttons of message boxes, the file dialogs) in the
// window's language: installs Qt's translation "qtbase_<language>.qm" for
// `languageCode` ("fr", "gb", "de", "es"), replacing the one installed before.
// English needs none. The file is looked for in the "translations" folder beside
// the program (a portable installation ships it there), then in Qt's own
// translations folder (Debian's qt6-translations-l10n). Answers the file loaded,
// empty when none (English, or the translations are not installed: Qt's texts
// then stay in English). UI thread.
QString InstallQtTranslation(const QString& languageCode);
