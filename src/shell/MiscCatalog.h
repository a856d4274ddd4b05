#pragma once

#include <QString>

// The shared message catalogue ("misc.ini" of the current language) that code
// outside the windows reads its texts from. Windows replace it when they run
// their creation steps; before any load every lookup answers its default.
namespace MiscCatalog {

// Replaces the shared document by the file given. A missing file reads as an
// empty document (every lookup then answers its default). Any thread.
void load(const QString& fileName);

// Forgets the shared document: lookups answer their defaults again.
void unload();

// Whether a document has been loaded (even an empty one).
bool isLoaded();

} // namespace MiscCatalog

// Text of `key` in section "MESSAGE" of the shared misc document; `Default` when
// the key is absent or no document has been loaded yet. Any thread.
QString StrTranslate(const QString& key, const QString& Default);
