#pragma once

// The wire form of the rail-profile unit's data server (ППР), reached over
// TCP. A query is 8 bytes: the file code (32-bit), a value (16-bit) and the
// query code (16-bit). The answer is a 32-bit byte count followed by that
// many bytes of 4-byte values. Every number is little-endian.
//
// The answer comes from outside the program: its byte count is checked
// before anything is allocated for it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

// Far above the nineteen arrays of one file of the unit; a larger count is a
// protocol error, never an allocation.
inline constexpr uint32_t kPprMaxAnswerBytes = 16u << 20;

std::array<unsigned char, 8> EncodePprQuery(uint16_t code, uint32_t fileCode, uint16_t value);

// The byte count of an answer's 4-byte header.
uint32_t ReadPprAnswerSize(const unsigned char* header);

// Throws std::runtime_error for a count that announces no usable answer:
// "Нет данных ППР" (with the source location) for 0, and "Слишком большой
// ответ сервера ППР: <count> байт" above kPprMaxAnswerBytes.
void CheckPprAnswerSize(uint32_t size);

// The values of an answer's bytes: size / 4 elements (an incomplete last
// word is ignored), element i copied bit for bit from the i-th 4-byte word.
// T is float or uint32_t.
template <class T>
std::deque<T> DecodePprValues(const unsigned char* data, size_t size);

extern template std::deque<float> DecodePprValues<float>(const unsigned char*, size_t);
extern template std::deque<uint32_t> DecodePprValues<uint32_t>(const unsigned char*, size_t);
