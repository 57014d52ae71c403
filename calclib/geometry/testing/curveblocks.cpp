/*
 * Builds curve-list blocks in the older byte layout for tests. The curve header and group headers
 * are filled with a fixed byte except for their count field, and mark records are built the same
 * way. AppendSimpleMarks and AppendMarkGroup stack a group header and its records. MakeOlderBlock
 * then copies the whole payload into a data block. Numbers are copied in the host's byte order.
 */
#include "calclib/geometry/testing/curveblocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "vztlib/datablock.h"

namespace testing_support {

void AppendCurveHeader(std::string& bytes, uint32_t groups)
{
    std::string header(32, '\x5A');
    // Only bytes 8 to 11 carry data; every other byte keeps the fill.
    std::memcpy(header.data() + 8, &groups, 4);
    bytes += header;
}

void AppendGroupHeader(std::string& bytes, uint32_t marks)
{
    std::string header(32, '\x33');
    std::memcpy(header.data() + 12, &marks, 4);
    bytes += header;
}

void AppendMarkGroup(std::string& bytes, const std::vector<VOlderMark>& marks)
{
    AppendGroupHeader(bytes, static_cast<uint32_t>(marks.size()));
    for (const VOlderMark& m : marks) {
        std::string record(28, '\x77');
        std::memcpy(record.data() + 4, &m.kind, 4);
        std::memcpy(record.data() + 16, &m.value, 4);
        std::memcpy(record.data() + 20, &m.coordinate, 8);
        bytes += record;
    }
}

// Always appends exactly 260 bytes: shorter text is followed by zeros, and longer text loses
// everything past byte 260.
void AppendComment(std::string& bytes, const std::string& text)
{
    std::string field(260, '\0');
    field.replace(0, std::min<size_t>(text.size(), 260), text.substr(0, 260));
    bytes += field;
}

void AppendSimpleMarks(std::string& bytes, const std::vector<double>& x, const std::vector<float>& plan,
                       const std::vector<float>& level)
{
    std::vector<VOlderMark> marks;
    for (size_t i = 0; i < x.size(); ++i) {
        // Marks alternate plan, level per coordinate, so four coordinates give eight marks; at()
        // throws when plan or level is shorter than x.
        marks.push_back(VOlderMark{0, plan.at(i), x[i]});
        marks.push_back(VOlderMark{1, level.at(i), x[i]});
    }
    AppendMarkGroup(bytes, marks);
}

void MakeOlderBlock(VDataBlock& block, int32_t type, int64_t version, uint64_t curves, const std::string& payload)
{
    // On failure the gtest assertion returns from this function, leaving the block unwritten. A
    // non-negative version turns on the header value that is set below.
    ASSERT_TRUE(block.Allocate(type, VDataElementType::Untyped, payload.size(), curves, 0, 0, version >= 0, false));
    uint64_t position = 0;
    ASSERT_TRUE(block.Write(payload.data(), payload.size(), position));
    if (version >= 0)
        block.SetValue(static_cast<uint64_t>(version));
}

}  // namespace testing_support
