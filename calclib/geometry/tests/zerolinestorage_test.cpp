/*
 * Checks how VZeroLine stores its break points in data-file blocks and in a flat point file. Each
 * block test saves a line, or writes a block by hand through WriteBlock, and then reads it back
 * two ways: raw through VDataBlock to check the header and payload bytes, and through
 * VZeroLine::Load to check the points and kind. Every record is two doubles, 16 bytes in all.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>

#include "baselib/log.h"
#include "baselib/testing/tempdir.h"
#include "calclib/geometry/zeroline.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/paramtypes.h"

namespace zerolinestorage_test {

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;

constexpr int ZEROLINE_PLAN = 223;
constexpr int ZEROLINE_LEVEL = 224;

// Builds one 16-byte record as the payloads lay it out: a, then b, each in host byte order. For
// example, Record(1, 2) gives the bytes of 1.0 followed by those of 2.0.
std::string Record(double a, double b)
{
    std::string bytes(16, '\0');
    std::memcpy(bytes.data(), &a, 8);
    std::memcpy(bytes.data() + 8, &b, 8);
    return bytes;
}

// Writes a block of the code with the given header values and payload.
void WriteBlock(VBaseDataFile& file, int code, const std::string& payload, uint64_t count, uint64_t recordSize,
                int tag)
{
    VDataBlock block;
    // The record count and record size are passed apart from the payload length, so a header can
    // disagree with its payload, as the damaged-block test needs.
    ASSERT_TRUE(block.Allocate(GetParameterBlockType(code), VDataElementType::Untyped, payload.size(), count,
                               recordSize, tag, false, false));
    uint64_t position = 0;
    ASSERT_TRUE(block.Write(payload.data(), payload.size(), position));
    ASSERT_TRUE(WriteDataBlock(block, file));
}

TEST(ZeroLineStorage, DefaultLineRoundTrip)
{
    TempDir dir;
    VBaseDataFile file;
    file.Open(dir.wfile(L"z.vzt"), VBaseDataFile::Create);
    ASSERT_TRUE(VZeroLine().Save(file, ZEROLINE_PLAN));

    VDataBlock block;
    ASSERT_TRUE(block.Load(file, GetParameterBlockType(ZEROLINE_PLAN), true));
    EXPECT_EQ(block.GetElementType(), 10);
    EXPECT_EQ(block.GetRecordCount(), 2u);
    EXPECT_EQ(block.GetRecordSize(), 16u);
    EXPECT_EQ(block.GetTag(), 2);
    ASSERT_EQ(block.GetSize(), 32u);
    // A default line is two points at -DBL_MAX and DBL_MAX, both with y 0, so it covers the whole
    // axis.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.GetPayload()), 32),
              Record(-1.7976931348623157e308, 0) + Record(1.7976931348623157e308, 0));

    // Built with an empty point list because a line that already has points leaves them as they
    // are on Load.
    VZeroLine loaded(VPointList{});
    ASSERT_TRUE(loaded.Load(file, ZEROLINE_PLAN));
    ASSERT_EQ(loaded.GetBreakPoints().size(), 2u);
    EXPECT_EQ(loaded.GetBreakPoints()[0].x, -DBL_MAX);
    EXPECT_EQ(loaded.GetBreakPoints()[1].x, DBL_MAX);
    EXPECT_EQ(loaded.GetKind(), 2);
}

TEST(ZeroLineStorage, CurveRoundTripAndLoadRules)
{
    TempDir dir;
    VBaseDataFile file;
    file.Open(dir.wfile(L"z.vzt"), VBaseDataFile::Create);
    VZeroLine line(VPointList{{100, 0}, {150, 60.25}, {400, 60.25}, {450, 0}});
    // Adds two points to the four given, as the size check of 6 below shows.
    line.AddSentinels();
    line.SetKind(7);
    ASSERT_TRUE(line.Save(file, ZEROLINE_LEVEL));
    VZeroLine fresh;
    ASSERT_TRUE(fresh.Load(file, ZEROLINE_LEVEL));
    ASSERT_EQ(fresh.GetBreakPoints().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(fresh.GetBreakPoints()[i].x, line.GetBreakPoints()[i].x) << i;
        EXPECT_EQ(fresh.GetBreakPoints()[i].y, line.GetBreakPoints()[i].y) << i;
    }
    EXPECT_EQ(fresh.GetKind(), 7);
    // 125 lies halfway between (100, 0) and (150, 60.25), so the linear value is 60.25 / 2 =
    // 30.125.
    EXPECT_DOUBLE_EQ(fresh.GetValue(125), 30.125);

    // A line with break points of its own reads nothing.
    VZeroLine busy(VPointList{{0, 0}, {1, 1}, {2, 0}});
    EXPECT_TRUE(busy.Load(file, ZEROLINE_LEVEL));
    EXPECT_EQ(busy.GetBreakPoints().size(), 3u);
    // Missing block, closed file.
    EXPECT_FALSE(VZeroLine().Load(file, ZEROLINE_PLAN));
    VBaseDataFile closed;
    EXPECT_FALSE(VZeroLine().Load(closed, ZEROLINE_LEVEL));
}

TEST(ZeroLineStorage, DamagedBlocksAreRefused)
{
    TempDir dir;
    VBaseDataFile file;
    file.Open(dir.wfile(L"z.vzt"), VBaseDataFile::Create);
    // Record size 8: refused, the kind taken all the same.
    WriteBlock(file, ZEROLINE_PLAN, Record(1, 2) + Record(3, 4), 4, 8, 5);
    VZeroLine eight;
    EXPECT_FALSE(eight.Load(file, ZEROLINE_PLAN));
    EXPECT_EQ(eight.GetKind(), 5);
    EXPECT_EQ(eight.GetBreakPoints().size(), 2u);
    // More records than the payload holds.
    WriteBlock(file, ZEROLINE_PLAN, Record(1, 2) + Record(3, 4), 3, 16, 2);
    VZeroLine shorter;
    EXPECT_FALSE(shorter.Load(file, ZEROLINE_PLAN));
    EXPECT_EQ(shorter.GetBreakPoints().size(), 2u);
    EXPECT_EQ(shorter.GetBreakPoints()[0].x, -DBL_MAX);
    // No record.
    WriteBlock(file, ZEROLINE_PLAN, Record(1, 2), 0, 16, 2);
    EXPECT_FALSE(VZeroLine().Load(file, ZEROLINE_PLAN));
}

TEST(ZeroLineStorage, PointFile)
{
    TempDir dir;
    VZeroLine line;
    // The file written below is 6 records. The first and last are (0, 0); the ones between pair
    // each x of the second list with the y of the first.
    line.ApplyVariant({{100, 0}, {150, 60}, {400, 60}, {450, 0}}, {{100, 400}, {150, 600}, {400, 1600}, {450, 1800}});
    const std::string path = dir.file("zeroLineLevel.tmp");
    ASSERT_TRUE(line.SaveBinary(path));
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 16u * 6);
    EXPECT_EQ(bytes.substr(0, 16), Record(0, 0));  // the sentinel: tag 0
    EXPECT_EQ(bytes.substr(16, 16), Record(400, 0));
    EXPECT_EQ(bytes.substr(32, 16), Record(600, 60));
    EXPECT_EQ(bytes.substr(80, 16), Record(0, 0));

    // A folder with a Cyrillic name works; a missing folder is reported.
    const std::filesystem::path cyrillic = std::filesystem::u8path(dir.file("Нулевые линии"));
    std::filesystem::create_directory(cyrillic);
    EXPECT_TRUE(line.SaveBinary(cyrillic / "zeroLinePlan.tmp"));
    EXPECT_EQ(std::filesystem::file_size(cyrillic / "zeroLinePlan.tmp"), 96u);
    const size_t before = VLog::Instance().GetCount();
    // A folder that does not exist makes SaveBinary fail and adds exactly one error record that
    // names the path.
    EXPECT_FALSE(line.SaveBinary(std::filesystem::u8path(dir.file("нет такой папки/zeroLinePlan.tmp"))));
    ASSERT_EQ(VLog::Instance().GetCount(), before + 1);
    const VLogRecord record = VLog::Instance().GetRecord(before);
    EXPECT_EQ(record.GetLevel(), VLOG_ERROR);
    EXPECT_NE(record.GetText().find(L"нет такой папки/zeroLinePlan.tmp"), std::wstring::npos);
}

}  // namespace

}  // namespace zerolinestorage_test
