// The rail-profile data server's answer: a 4-byte byte count, then the
// values. Whatever the bytes, the count is either refused or within the
// limit, and the values are the whole 4-byte words that arrived, each equal
// bit for bit to its bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>

#include "calclib/chain/ppranswer.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    if (size < 4)
        return 0;
    const uint32_t announced = ReadPprAnswerSize(data);
    try {
        CheckPprAnswerSize(announced);
    } catch (const std::runtime_error&) {
        if (announced != 0 && announced <= kPprMaxAnswerBytes)
            std::abort();
        return 0;
    }
    if (announced == 0 || announced > kPprMaxAnswerBytes)
        std::abort();
    // What a connection delivers before it ends: at most the count.
    const size_t arrived = std::min<size_t>(announced, size - 4);
    const std::deque<float> floats = DecodePprValues<float>(data + 4, arrived);
    const std::deque<uint32_t> words = DecodePprValues<uint32_t>(data + 4, arrived);
    if (floats.size() != arrived / 4 || words.size() != floats.size())
        std::abort();
    for (size_t i = 0; i < words.size(); ++i) {
        uint32_t bits = 0;
        std::memcpy(&bits, &floats[i], 4);
        const uint8_t* w = data + 4 + 4 * i;
        const uint32_t expected = w[0] | w[1] << 8 | w[2] << 16 | static_cast<uint32_t>(w[3]) << 24;
        if (bits != expected || words[i] != expected)
            std::abort();
    }
    return 0;
}
