#pragma once

#include <QString>

// The shared message catalogue ("misc.ini" of the current language) that code
// outside the windows reads its texts from. Windows replace it when they run
// their creation steps. Beneath it lies a built-in catalogue compiled into the
// program (the French "misc.ini", the window's default language), so a missing
// or partial language file falls back key by key to a real text.
namespace MiscCatalog {

// Replaces the shared document by the file given. A missing file reads as an
// empty document (every lookup then answers the built-in text). Any thread.
void load(const QString& fileName);

// Forgets the shared document: lookups answer the built-in texts again.
void unload();

// Whether a document has been loaded (even an empty one).
bool isLoaded();

// Replaces the built-in catalogue by another one (a resource such as
// ":/builtin-lang/gb/misc.ini" for a program whose own texts are English); an
// empty name restores the French one. Any thread.
void setBuiltIn(const QString& fileName);

// The resource of the French built-in catalogue.
QString frenchBuiltIn();

} // namespace MiscCatalog

// Text of `key` in section "MESSAGE" of the shared misc document; else of the
// built-in catalogue; else `Default`. Any thread.
QString StrTranslate(const QString& key, const QString& Default);
