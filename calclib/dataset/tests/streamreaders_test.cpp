/*
 * Tests the readers that load per-frame records from .tmp files in a segment folder into a
 * VDataSet. Each case writes a stream into a fresh TempDir with WriteStream or WriteStreamBytes,
 * and describes the segment with Segment. It then calls LoadFloatStream, LoadDoubleStream or
 * LoadGapStream and checks three things: whether the dataset marked the code as changed, the
 * values in point order, and the lines a LogCapture caught. With direction -1 the expected values
 * come in reverse record order. VMemoryMappedContainer and ReadStreamRecords are also checked
 * directly for empty, missing and partial-record files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/dataset/streamreaders.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "vztlib/paramtypes.h"

namespace streamreaders_test {

namespace {

using namespace testing_support;

// Packs the folder of dir, the frame count N, the direction sign and writeZeros into the segment
// description the loaders read; ConstantStreams passes writeZeros = 1 to let an all-zero stream
// load.
VSegmentStreams Segment(const TempDir& dir, uint64_t n, int direction, int writeZeros = 0)
{
    VSegmentStreams s;
    s.folder = dir.wpath();
    s.frameCount = n;
    s.direction = direction;
    s.writeZeros = writeZeros;
    return s;
}

// Values 1..n, so a value is its record index plus one; reversed, point i of N should hold N - i.
std::vector<float> Ramp(size_t n)
{
    std::vector<float> v;
    for (size_t i = 0; i < n; ++i)
        v.push_back(static_cast<float>(i + 1));
    return v;
}

}  // namespace

// Record counts against N, both directions: shorter fails with the error,
// longer loads the first N with the warning.
TEST(StreamReaders, FloatStreamAgainstTheFrameCount)
{
    constexpr uint64_t N = 5;
    struct Case {
        size_t records;
        int direction;
        bool loaded;
        const wchar_t* line;  // the line logged, empty when none
        int level;
    };
    // Only the cases with fewer records than N expect no load and the error line; exactly N loads
    // without any line, and more than N loads with the warning.
    const Case cases[] = {
        {N - 1, 1, false, L" недоступен или поврежден - число записей 4 при ожидаемых 5", VLOG_ERROR},
        {N - 1, -1, false, L" недоступен или поврежден - число записей 4 при ожидаемых 5", VLOG_ERROR},
        {N, 1, true, L"", 0},
        {N, -1, true, L"", 0},
        {N + 3, 1, true, L" содержит записей 8 при ожидаемых 5", VLOG_WARN},
        {N + 3, -1, true, L" содержит записей 8 при ожидаемых 5", VLOG_WARN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " records, direction " + std::to_string(c.direction));
        TempDir dir;
        // For 8 records and N = 5 the file holds 1..8, but the loaded values must be 1..5 forward
        // or 5..1 reversed: the first N records are taken and only then reversed, never 8..4.
        WriteStream(dir.wpath(), L"width", Ramp(c.records));
        VDataSet ds;
        LogCapture log;
        // The final true asks for the constant test; a ramp is never constant, so it does not
        // affect these cases.
        LoadFloatStream(ds, Segment(dir, N, c.direction), L"width", WIDTH, true);
        EXPECT_EQ(ds.IsChanged(WIDTH), c.loaded);
        // This line is expected in every case, including the failing ones.
        EXPECT_TRUE(log.Has(L"Записывается параметр: width"));
        const std::wstring path = dir.wpath() + L"/width.tmp";
        // A non-empty suffix means the full line is expected; on a mismatch the last captured line
        // is printed as UTF-8 to show what was logged instead.
        if (*c.line)
            EXPECT_TRUE(log.Has(L"Файл " + path + c.line)) << WStringToUtf8(log.Texts().back());
        else
            EXPECT_EQ(log.Count(VLOG_WARN, L""), 0u);
        if (c.loaded) {
            const VParameter& p = ds.GetParameter(WIDTH);
            ASSERT_EQ(p.GetCount(), N);
            for (uint64_t i = 0; i < N; ++i)
                EXPECT_EQ(p.GetItem(i), c.direction > 0 ? i + 1 : N - i);
        }
    }
}

TEST(StreamReaders, ConstantStreams)
{
    struct Case {
        std::vector<float> values;
        int writeZeros;
        bool loaded;
    };
    // In the cases below, a NaN among equal values, or NaN everywhere, leaves the stream loaded,
    // so NaN records are not taken as a constant stream.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // All zeros load only with writeZeros = 1; a constant 2 is rejected too, and it logs the same
    // zeros line.
    const Case cases[] = {
        {{0, 0, 0}, 0, false},
        {{0, 0, 0}, 1, true},
        {{2, 2, 2}, 0, false},
        {{2, nan, 2}, 0, true},
        {{nan, nan, nan}, 0, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteStream(dir.wpath(), L"level", c.values);
        VDataSet ds;
        LogCapture log;
        LoadFloatStream(ds, Segment(dir, 3, 1, c.writeZeros), L"level", LEVEL, true);
        EXPECT_EQ(ds.IsChanged(LEVEL), c.loaded);
        // The zeros line must appear exactly when the stream was not loaded.
        EXPECT_EQ(log.Has(L"Файл " + dir.wpath() + L"/level.tmp содержит нули"), !c.loaded);
    }
    // One record is constant; asked without the test it loads.
    TempDir dir;
    WriteStream(dir.wpath(), L"level", std::vector<float>{7});
    VMemoryMappedContainer<float> one;
    ASSERT_TRUE(one.Open(VFileName(dir.wpath(), L"level.tmp")));
    // The test expects IsConstant(0) to be true and IsConstant(1) to be false for this one-record
    // file.
    EXPECT_TRUE(one.IsConstant(0));
    EXPECT_FALSE(one.IsConstant(1));
    VDataSet ds;
    // The final false skips the constant test, so the single record loads.
    LoadFloatStream(ds, Segment(dir, 1, 1), L"level", LEVEL, false);
    EXPECT_TRUE(ds.IsChanged(LEVEL));
    // A double stream of equal values is left out without a message.
    WriteStream(dir.wpath(), L"gpsTime", std::vector<double>{5, 5});
    LogCapture log;
    // With the test on, {5, 5} is not loaded, and no debug line containing the word is written.
    LoadDoubleStream(ds, Segment(dir, 2, 1), L"gpsTime", GPS_TIME, true);
    EXPECT_FALSE(ds.IsChanged(GPS_TIME));
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"содержит"), 0u);
    WriteStream(dir.wpath(), L"gpsTime", std::vector<double>{5, 6});
    // Overwritten with {5, 6} and read with direction -1, point 0 holds 6, the last record.
    LoadDoubleStream(ds, Segment(dir, 2, -1), L"gpsTime", GPS_TIME, true);
    ASSERT_TRUE(ds.IsChanged(GPS_TIME));
    EXPECT_EQ(ds.GetDoubleParameter(GPS_TIME).GetItem(0), 6);
}

TEST(StreamReaders, MissingAndEmptyFiles)
{
    TempDir dir;
    // A zero-byte file fails to open, just like a missing file or a folder, and the failed opens
    // leave the count at 0.
    WriteStream(dir.wpath(), L"empty", std::vector<float>{});
    VMemoryMappedContainer<float> c;
    EXPECT_FALSE(c.Open(VFileName(dir.wpath(), L"empty.tmp")));
    EXPECT_FALSE(c.Open(VFileName(dir.wpath(), L"missing.tmp")));
    std::filesystem::create_directory(dir.path() + "/sub.tmp");
    EXPECT_FALSE(c.Open(VFileName(dir.wpath(), L"sub.tmp")));  // a folder
    EXPECT_EQ(c.GetCount(), 0u);
    // A trailing part of a record is not a record.
    WriteStreamBytes(dir.wpath(), L"odd", std::string(9, '\0'));
    VMemoryMappedContainer<uint32_t> odd;
    ASSERT_TRUE(odd.Open(VFileName(dir.wpath(), L"odd.tmp")));
    EXPECT_EQ(odd.GetCount(), 2u);

    VDataSet ds;
    LogCapture log;
    // None of the three files exist. The float and double loaders log the error with 0 records
    // against 4, the gap loader logs its own warning with the path in parentheses, and nothing is
    // marked changed.
    LoadFloatStream(ds, Segment(dir, 4, 1), L"speed", SPEED, true);
    LoadDoubleStream(ds, Segment(dir, 4, 1), L"gpsLat", GPS_LATITUDE, true);
    // One fault flag per point, N of them.
    LoadGapStream(ds, Segment(dir, 4, 1), L"zazorLeft", ZAZOR_LEFT, std::vector<bool>(4));
    const std::wstring f = L"Файл " + dir.wpath();
    EXPECT_TRUE(log.Has(f + L"/speed.tmp недоступен или поврежден - число записей 0 при ожидаемых 4"));
    EXPECT_TRUE(log.Has(f + L"/gpsLat.tmp недоступен или поврежден - число записей 0 при ожидаемых 4"));
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Файл недоступен или поврежден (" + dir.wpath() +
                                             L"/zazorLeft.tmp) - число кадров 0"));
    EXPECT_FALSE(ds.IsChanged(SPEED));
    EXPECT_FALSE(ds.IsChanged(ZAZOR_LEFT));
}

TEST(StreamReaders, GradientIsNegatedWhenReversedLevelOnlyReversed)
{
    TempDir dir;
    WriteStream(dir.wpath(), L"gradient", Ramp(5));
    WriteStream(dir.wpath(), L"level", Ramp(5));
    VDataSet ds;
    // Reversed gradient is both reversed and negated: point 0 holds -5 and point 4 holds -1. Level
    // is only reversed, 5 down to 1.
    LoadFloatStream(ds, Segment(dir, 5, -1), L"gradient", GRADIENT, true);
    LoadFloatStream(ds, Segment(dir, 5, -1), L"level", LEVEL, true);
    for (uint64_t i = 0; i < 5; ++i) {
        EXPECT_EQ(ds.GetParameter(GRADIENT).GetItem(i), -static_cast<float>(5 - i));
        EXPECT_EQ(ds.GetParameter(LEVEL).GetItem(i), static_cast<float>(5 - i));
    }
    // Loading forward again replaces the reversed values, so point 0 is back to 1.
    LoadFloatStream(ds, Segment(dir, 5, 1), L"gradient", GRADIENT, true);
    EXPECT_EQ(ds.GetParameter(GRADIENT).GetItem(0), 1.0f);
}

// A gap stream longer than N loads its first N silently; the fault flags
// come from the bit vector, by point.
TEST(StreamReaders, GapStreamTakesItsFaultFlagsFromTheBits)
{
    TempDir dir;
    // Gaps at records 1 and 3, -1 elsewhere; two records more than N.
    WriteStream(dir.wpath(), L"zazorLeft", std::vector<float>{-1, 8, -1, 12, -1, 20, 21});
    for (const int direction : {1, -1}) {
        VDataSet ds;
        LogCapture log;
        // The flags are indexed by point, not by record: only point 1 is flagged.
        const std::vector<bool> bits{false, true, false, false, false};
        // With direction -1, point i takes record N - 1 - i of the first N records.
        LoadGapStream(ds, Segment(dir, 5, direction), L"zazorLeft", ZAZOR_LEFT, bits);
        EXPECT_EQ(log.Count(VLOG_WARN, L""), 0u);
        ASSERT_TRUE(ds.IsChanged(ZAZOR_LEFT));
        const VZazorList& list = ds.GetZazorList(ZAZOR_LEFT);
        ASSERT_EQ(list.GetCount(), 2u);
        if (direction > 0) {
            EXPECT_EQ(list.GetItem(0).index, 1u);
            EXPECT_EQ(list.GetItem(0).value, 8);
            // Forward, record 1 (value 8) sits at point 1, whose flag is set.
            EXPECT_TRUE(list.GetItem(0).corrupt);
            EXPECT_EQ(list.GetItem(1).index, 3u);
            EXPECT_FALSE(list.GetItem(1).corrupt);
        } else {
            // Record 3 at point 1 (its flag set), record 1 at point 3.
            EXPECT_EQ(list.GetItem(0).index, 1u);
            EXPECT_EQ(list.GetItem(0).value, 12);
            EXPECT_TRUE(list.GetItem(0).corrupt);
            EXPECT_EQ(list.GetItem(1).value, 8);
        }
    }
}

// Streams longer than the reader's run of 64 kB (16 384 floats), whole and
// cut to N, in both directions: every value in its place.
TEST(StreamReaders, LongStreamsArriveWholeAndInOrder)
{
    struct Case {
        size_t records;
        uint64_t n;
        bool cut;
    };
    // 16384 floats is exactly one 64 kB run, 16385 is one more, 40000 spans three runs, and 32769
    // = 2 × 16384 + 1 cuts the file just past the second run.
    const Case cases[] = {{16384, 16384, false}, {16385, 16385, false}, {40000, 40000, false}, {40000, 32769, true}};
    for (const Case& c : cases) {
        TempDir dir;
        WriteStream(dir.wpath(), L"width", Ramp(c.records));
        for (const int direction : {1, -1}) {
            SCOPED_TRACE(std::to_string(c.records) + " records, N " + std::to_string(c.n) + ", direction " +
                         std::to_string(direction));
            VSegmentStreams segment = Segment(dir, c.n, direction);
            segment.cutToFrameCount = c.cut;
            VDataSet ds;
            LoadFloatStream(ds, segment, L"width", WIDTH, true);
            ASSERT_TRUE(ds.IsChanged(WIDTH));
            const VParameter& p = ds.GetParameter(WIDTH);
            ASSERT_EQ(p.GetCount(), c.n);
            uint64_t wrong = 0;
            for (uint64_t i = 0; i < c.n; ++i)
                wrong += p.GetItem(i) != static_cast<float>(direction > 0 ? i + 1 : c.n - i);
            EXPECT_EQ(wrong, 0u);
        }
    }
    // The constant test covers every record of the segment, past the
    // reader's first run, and none of a cut recording's beyond N.
    struct Constant {
        size_t records;
        uint64_t n;
        bool cut;
        size_t differs;  // the record that differs
        bool loaded;
    };
    // All zeros except one 1.5. At 39999 with N = 40000 the last record differs, so the stream
    // loads. At 16384 the first record of the second run differs, and it loads. With cut N = 39999
    // the 1.5 lies just past N, so the segment is all zero and is not loaded.
    const Constant constants[] = {
        {40000, 40000, false, 39999, true},
        {40000, 40000, false, 16384, true},
        {40000, 39999, true, 39999, false},
        {40000, 40000, true, 39999, true},
    };
    for (const Constant& c : constants) {
        SCOPED_TRACE("differs at " + std::to_string(c.differs) + " of N " + std::to_string(c.n));
        TempDir dir;
        std::vector<double> values(c.records, 0.0);
        values[c.differs] = 1.5;
        WriteStream(dir.wpath(), L"gpsAlt", values);
        VSegmentStreams segment = Segment(dir, c.n, 1);
        segment.cutToFrameCount = c.cut;
        VDataSet ds;
        LoadDoubleStream(ds, segment, L"gpsAlt", GPS_ALTITUDE, true);
        ASSERT_EQ(ds.IsChanged(GPS_ALTITUDE), c.loaded);
        if (c.loaded) {
            // Forward direction, so the differing record keeps its index as a point.
            EXPECT_EQ(ds.GetDoubleParameter(GPS_ALTITUDE).GetItem(c.differs), 1.5);
        }
    }
    // The records read stop at the limit; the count is the file's, a
    // trailing part of a record left out.
    TempDir dir;
    // Nine bytes: two whole records, which the test expects as 1 and 2, plus one stray byte.
    WriteStreamBytes(dir.wpath(), L"odd", std::string("\x01\0\0\0\x02\0\0\0\x03", 9));
    std::vector<uint32_t> records;
    uint64_t count = 0;
    ASSERT_TRUE(ReadStreamRecords(dir.wpath() + L"/odd.tmp", records, count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(records, (std::vector<uint32_t>{1, 2}));
    // A limit of 1 reads only the first record, while count still reports the file's 2.
    ASSERT_TRUE(ReadStreamRecords(dir.wpath() + L"/odd.tmp", records, count, 1));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(records, std::vector<uint32_t>{1});
    // A missing file returns false, sets count to 0 and empties records that the previous call had
    // filled.
    EXPECT_FALSE(ReadStreamRecords(dir.wpath() + L"/none.tmp", records, count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(records.empty());
}

TEST(StreamReaders, ZeroLinePointsArePairsInFileOrder)
{
    TempDir dir;
    // Five doubles make the pairs (10, 1) and (20, 2); the fifth value has no partner and is
    // dropped.
    WriteStream(dir.wpath(), L"zeroLinePlan", std::vector<double>{10, 1, 20, 2, 30});
    const auto points = ReadZeroLinePoints(VFileName(dir.wpath(), L"zeroLinePlan.tmp"));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 10);
    EXPECT_EQ(points[0].y, 1);
    EXPECT_EQ(points[1].x, 20);
    EXPECT_EQ(points[1].y, 2);
    EXPECT_TRUE(ReadZeroLinePoints(VFileName(dir.wpath(), L"none.tmp")).empty());
}

}  // namespace streamreaders_test
