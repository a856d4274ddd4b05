// Parses the input as a parameter file of both natures; a parse either
// succeeds with at least the checksum entry and a matching checksum, or raises
// the file error, never anything else.
#include "ParamFile.h"
#include "TextCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = TextCodec::splitLines(TParamFile::decode(bytes));
    for (const eNature nature : {eCompresseur, eSupport}) {
        TParamFile file(nature);
        try {
            file.ParseParamFile(lines);
        } catch (const TParamFileError& error) {
            if (!error.message().startsWith(QStringLiteral("Le fichier n'est pas valide.")))
                std::abort();
            continue;
        }
        const int position = TParamFile::checksumPosition(nature);
        if (file.Params().size() <= position ||
            file.Params()[position].Default !=
                TParamFile::crc_Table(file.Params(), TParamFile::fileChecksumStart(nature), position))
            std::abort();
        file.RecalcCRC();
        const int crc = file.Params()[position].Default;
        if (crc < 0 || crc > 255)
            std::abort();
    }
    return 0;
}
