// Reads the input as an INI document (as the settings store and the language
// files do) and checks what must hold for any text: saving and reading again
// gives the same document, and every value reads back through the "***"
// wrapping unchanged.
#include "IniDocument.h"
#include "Settings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TIniDocument ini;
    ini.parse(TIniDocument::decode(bytes));

    const QString text = ini.toText();
    TIniDocument again;
    again.parse(text);
    if (again.toText() != text)
        std::abort();

    for (const QString& section : ini.sections()) {
        if (!again.hasSection(section))
            std::abort();
        for (const QString& key : ini.keys(section)) {
            const QString value = ini.value(section, key);
            // What the store writes it must read back, blanks included.
            const QString wrapped = QStringLiteral("***") + value + QStringLiteral("***");
            if (TCustomMemIniFile::Unwrap(wrapped) != value)
                std::abort();
            if (again.value(section, key) != value)
                std::abort();
        }
    }
    return 0;
}
