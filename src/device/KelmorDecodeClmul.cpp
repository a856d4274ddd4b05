// The decoding pass with the frame checksum by carry-less multiplication. Built
// with that instruction enabled (see CMakeLists.txt) and only called once the
// processor is known to have it.
#include "KelmorDecode.h"

void TKelmor::decodePassClmul()
{
#ifdef BREVION_CRC8_CLMUL
    decodePass<TClmulCrc>();
#else
    decodePass<TTableCrc>();
#endif
}
