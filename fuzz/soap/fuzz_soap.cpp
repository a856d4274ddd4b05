// SOAP response reading: any bytes give a value tree or a TSoapError, never a
// crash, a hang or unbounded memory.
#include "SoapCodec.h"
#include "kelmorWS.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const Soap::TSoapValue response = Soap::parseResponse(body);
        const Soap::TSoapValue& result = Soap::resultOf(response);
        // The contract's decoders on whatever came back.
        try {
            kelmorWS::decodeGetAllUser(result);
        } catch (const Soap::TSoapError&) {
        }
        try {
            kelmorWS::decodeGetUser(result);
        } catch (const Soap::TSoapError&) {
        }
        try {
            kelmorWS::decodeGetReport(result);
        } catch (const Soap::TSoapError&) {
        }
    } catch (const Soap::TSoapError&) {
    }
    return 0;
}
