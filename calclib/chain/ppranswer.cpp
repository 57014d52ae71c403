/*
 * Builds the 8-byte query to the rail-profile data server and reads its answer, with every number
 * little-endian. A caller encodes a query with EncodePprQuery, reads the 4-byte count with
 * ReadPprAnswerSize, and passes it to CheckPprAnswerSize before allocating anything. It then
 * decodes the body with DecodePprValues.
 */
#include "calclib/chain/ppranswer.h"

#include <bit>
#include <stdexcept>
#include <string>

#include "baselib/exception.h"

std::array<unsigned char, 8> EncodePprQuery(uint16_t code, uint32_t fileCode, uint16_t value)
{
    // The wire order differs from the parameter order: file code, value, query code. For example,
    // code 0x0102, file 5 and value 3 give 05 00 00 00 03 00 02 01.
    return {
        static_cast<unsigned char>(fileCode),       static_cast<unsigned char>(fileCode >> 8),
        static_cast<unsigned char>(fileCode >> 16), static_cast<unsigned char>(fileCode >> 24),
        static_cast<unsigned char>(value),          static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(code),           static_cast<unsigned char>(code >> 8),
    };
}

namespace {

uint32_t Le32(const unsigned char* p)
{
    // Builds the word from its bytes rather than by a cast, so the result does not depend on host
    // byte order: 01 00 00 00 gives 1.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t ReadPprAnswerSize(const unsigned char* header)
{
    return Le32(header);
}

void CheckPprAnswerSize(uint32_t size)
{
    if (size == 0)
        throw MakeRuntimeError("Нет данных ППР", __FILE__, __LINE__);
    // The limit is 16 << 20 = 16777216 bytes, and a count equal to it passes.
    if (size > kPprMaxAnswerBytes)
        throw std::runtime_error("Слишком большой ответ сервера ППР: " + std::to_string(size) + " байт");
}

template <class T>
std::deque<T> DecodePprValues(const unsigned char* data, size_t size)
{
    static_assert(sizeof(T) == 4);
    std::deque<T> values;
    // Written as i + 4 <= size so a trailing partial word is never read: size 10 gives two values
    // and drops bytes 8 and 9.
    for (size_t i = 0; i + 4 <= size; i += 4)
        values.push_back(std::bit_cast<T>(Le32(data + i)));
    return values;
}

// These match the extern declarations in the header, so other files link to these two instances
// instead of instantiating their own.
template std::deque<float> DecodePprValues<float>(const unsigned char*, size_t);
template std::deque<uint32_t> DecodePprValues<uint32_t>(const unsigned char*, size_t);
