// Control packets of the registration system in JSON, on any bytes (see
// controlpacket_fuzz.h).
#include "controlpacket_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    controlpacket_fuzz::Run(data, size, false);
    return 0;
}
