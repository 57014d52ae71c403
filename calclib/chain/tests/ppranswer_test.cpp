/*
 * Checks the PPR wire helpers: how a query is laid out in bytes, which answer sizes pass, and how
 * answer payloads become values.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "calclib/chain/ppranswer.h"
#include "calclib/chain/testing/fakepprserver.h"

namespace ppranswer_test {

namespace {

const unsigned char* Bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(PprWire, QueryIsFileValueCodeLittleEndian)
{
    const auto q = EncodePprQuery(0x0403, 0x11223344u, 0x0506);
    // Eight bytes: the second argument, low byte first, then the third and the first as 16-bit
    // little-endian words.
    EXPECT_EQ(std::vector<unsigned char>(q.begin(), q.end()),
              (std::vector<unsigned char>{0x44, 0x33, 0x22, 0x11, 0x06, 0x05, 0x03, 0x04}));
}

TEST(PprWire, AnswerSizeLimits)
{
    // The upper limit is 16777216 bytes, as the message for one byte more shows; a 1-byte answer
    // passes even though it holds no whole value.
    const struct {
        uint32_t size;
        bool ok;
        const char* text;
    } cases[] = {
        {0, false, "Нет данных ППР "},
        {1, true, ""},
        {kPprMaxAnswerBytes, true, ""},
        {kPprMaxAnswerBytes + 1, false, "Слишком большой ответ сервера ППР: 16777217 байт"},
        {0xFFFFFFFFu, false, "Слишком большой ответ сервера ППР: 4294967295 байт"},
    };
    for (const auto& c : cases) {
        if (c.ok) {
            EXPECT_NO_THROW(CheckPprAnswerSize(c.size));
            continue;
        }
        try {
            CheckPprAnswerSize(c.size);
            ADD_FAILURE() << c.size;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.text, 0), 0u) << e.what();
        }
    }
}

TEST(PprWire, ValuesAreWholeWordsCopiedBitForBit)
{
    // Compared by bits because a NaN never equals itself; matching payload bits show the value was
    // not converted.
    const float nan = std::bit_cast<float>(0x7fc01234u);
    const std::string answer = testing_support::EncodePprAnswer(
        {std::bit_cast<uint32_t>(1.5f), std::bit_cast<uint32_t>(nan), 0x80000000u, 0xdeadbeefu});
    ASSERT_EQ(ReadPprAnswerSize(Bytes(answer)), 16u);
    const unsigned char* payload = Bytes(answer) + 4;

    const std::deque<float> floats = DecodePprValues<float>(payload, 16);
    ASSERT_EQ(floats.size(), 4u);
    EXPECT_EQ(floats[0], 1.5f);
    EXPECT_EQ(std::bit_cast<uint32_t>(floats[1]), 0x7fc01234u);
    EXPECT_EQ(std::bit_cast<uint32_t>(floats[2]), 0x80000000u);  // -0.0 kept as it is
    EXPECT_EQ(DecodePprValues<uint32_t>(payload, 16).back(), 0xdeadbeefu);

    // A trailing part of a word is dropped: 7 bytes give one value, 3 give none.
    for (size_t size : {0, 3, 4, 6, 7, 8})
        EXPECT_EQ(DecodePprValues<uint32_t>(payload, size).size(), size / 4) << size;
}

}  // namespace

}  // namespace ppranswer_test
