// Graph-description files on any bytes: nothing but the conversion error of
// a malformed number or boolean leaves the reader, and whatever it read
// (also before such an error) is written and read back equal.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "grlib/graphdescription.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    VGraphDescription description;
    try {
        ReadGraphDescriptionBytes(description, bytes, L"fuzz.xml");
    } catch (const std::invalid_argument&) {
        // A malformed value: what was read before it stays and is checked too.
    }
    const std::string written = FormatGraphDescription(description);
    VGraphDescription back;
    try {
        ReadGraphDescriptionBytes(back, written, L"written.xml");
    } catch (const std::invalid_argument&) {
        Require(false, "what the writer writes reads without a conversion error");
    }
    Require(back == description, "written and read back equal");
    return 0;
}
