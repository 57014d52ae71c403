#pragma once

// Curve-list blocks of the older binary form, built byte by byte for tests
// and fuzz seeds: a 32-byte curve header (mark groups at offset 8), the model
// part of type 154, groups of a 32-byte header (marks at offset 12) and
// 28-byte marks (kind at 4, float value at 16, double coordinate at 20), and
// the 260-byte comment.

#include <cstdint>
#include <string>
#include <vector>

class VDataBlock;

namespace testing_support {

struct VOlderMark {
    int32_t kind = 0;  // 0 plan, 1 level
    float value = 0;
    double coordinate = 0;
};

// Little-endian numbers appended to a byte string.
template <class T>
void AppendNumber(std::string& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

void AppendCurveHeader(std::string& bytes, uint32_t groups);
void AppendMarkGroup(std::string& bytes, const std::vector<VOlderMark>& marks);
// The group header alone, claiming the count.
void AppendGroupHeader(std::string& bytes, uint32_t marks);
// The text's bytes, zero-filled to 260 (cut at 260, so without a terminator
// when it is that long).
void AppendComment(std::string& bytes, const std::string& text);
// A simple curve of 4 plan and 4 level marks in one group, at the
// coordinates of x with the values of plan and level.
void AppendSimpleMarks(std::string& bytes, const std::vector<double>& x, const std::vector<float>& plan,
                       const std::vector<float>& level);

// A block of the type holding the payload; the version goes into the
// header's value when it is not negative.
void MakeOlderBlock(VDataBlock& block, int32_t type, int64_t version, uint64_t curves, const std::string& payload);

}  // namespace testing_support
