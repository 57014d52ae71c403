// The answer of a picture server on any bytes: the reader takes nothing
// past the bytes it was given, a count above the cap is refused before
// anything is read or allocated for it, and a picture that comes back is
// exactly the bytes after the count.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "calclib/ridecontrol/imagetransfer.h"
#include "fuzz_support.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    VMemoryByteSource source(bytes);
    uint32_t count = 0;
    if (size >= 4)
        std::memcpy(&count, data, 4);  // little-endian hosts only, as the program
    try {
        const std::string picture = ReadImageAnswer(source);
        Require(size >= 4 && count <= kImageMaxAnswerBytes, "a picture only under the cap");
        Require(picture.size() == count, "the picture has the count's size");
        Require(picture == bytes.substr(4, count), "the picture is the bytes after the count");
        Require(source.GetPosition() == 4 + count, "nothing read past the picture");
    } catch (const std::runtime_error&) {
        Require(size < 4 || count > kImageMaxAnswerBytes || size - 4 < count, "only a bad answer fails");
        if (size >= 4 && count > kImageMaxAnswerBytes)
            Require(source.GetPosition() == 4, "nothing read after a count above the cap");
    }
    Require(source.GetPosition() <= size, "nothing read past the bytes");
    return 0;
}
