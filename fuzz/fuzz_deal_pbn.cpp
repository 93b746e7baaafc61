// Feeds arbitrary bytes to the PBN deal reader (see DealFuzz.h for what must hold).
#include "DealFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrova::fuzz::checkDealReader(kestrova::deals::readPbn, data, size);
    return 0;
}
