/*
 * Checks the semicolon-separated text dump of measurement frames and the number writer behind it.
 * It compares a full version-9 line with a fixed expected text, checks header and line column
 * counts for each version, and checks the corrupt-word texts and the GPS and ride-time columns.
 * The fixture pins LC_ALL to C and TZ to UTC through ScopedEnv so the expected texts hold. The
 * VCsvLineWriter tests build their own locales from TestPunct, some installed process-wide through
 * ScopedGlobalLocale, and compare the writer with a wide stream. Fields splits each dumped line
 * back into columns so single positions can be checked.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <locale>
#include <iomanip>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "calclib/intake/csvlinewriter.h"
#include "calclib/intake/inmcsv.h"
#include "calclib/intake/measurementframe.h"
#include "calclib/intake/testing/framebuilder.h"
#include "baselib/testing/scopedenv.h"

namespace inmcsv_test {

namespace {

using testing_support::VFrameBuilder;

using testing_support::ScopedEnv;

// The fields of a line, split at "; "; the text after the last one (the line
// feed) is not a field.
std::vector<std::wstring> Fields(const std::wstring& line)
{
    std::vector<std::wstring> fields;
    std::size_t start = 0;
    // Each separator found ends a field, and the search resumes two characters on. For L"a; b; \n"
    // it finds "; " at 1 and 4 and gives {a, b}; the line feed after the last separator is
    // dropped.
    for (std::size_t p; (p = line.find(L"; ", start)) != std::wstring::npos; start = p + 2)
        fields.push_back(line.substr(start, p - start));
    return fields;
}

// A version-9 frame with a value of its own in every field, so that a column
// reading its neighbour (the packed fields at odd offsets above all) shows.
VMeasurementFrame GoldenFrame()
{
    VFrameBuilder b;
    b.Set(L"absCoord", 123456.789).Set(L"width", 1521.25).Set(L"level", -3.5).Set(L"distShort", 16.125);
    b.Set(L"distLong", 20.375).Set(L"grad", 0.0625).Set(L"pitLeft", -7.75).Set(L"pitRight", 8.875);
    b.Set(L"corrupt", 0x2008).Set(L"corrPPR", 0x0805).Set(L"widthBack", 1519.5).Set(L"height", 44.25);
    b.Set(L"richLeft", 48.5).Set(L"richRight", -52.25).Set(L"curv", 56.75).Set(L"buttons", 0xAB);
    b.Set(L"speed", -61.5).Set(L"kurs", 65.125).Set(L"widthFront", 1518.75).Set(L"tempLeft", 73.5);
    b.Set(L"zazorLeft", 77.25).Set(L"wear", 81.5).Set(L"wearLeft", 85.75).Set(L"knLeft", 89.125);
    b.Set(L"tempRight", 93.5).Set(L"zazorRight", 97.25).Set(L"ugonRight", 101.5).Set(L"wearRight", 105.75);
    b.Set(L"knRight", 109.125).Set(L"uskVert", 113.5).Set(L"uskHor", 117.25).Set(L"ugonLeft", 121.5);
    b.Set(L"corrupt2", 0xBEEF).Set(L"buttons2", 0x7F).Set(L"wayPassed", 128128.0625).Set(L"wayStep", 0.25);
    b.Set(L"gyrKren", 236.5).Set(L"gyrTangage", 240.25).Set(L"gyrKurs", 244.5).Set(L"gyrLat", 248.75);
    b.Set(L"gyrLong", 252.125).Set(L"gyrSpeed", 256.5).Set(L"accXLeft", 260.25).Set(L"accYLeft", 264.5);
    b.Set(L"wearVertRight", 272.75).Set(L"wearVertLeft", 276.125).Set(L"accZLeft", 280.5);
    b.Set(L"accXRight", 284.25).Set(L"accYRight", 288.5).Set(L"pprDpp", -292).Set(L"fileCode", 0x1F2E3D4C);
    b.Set(L"kadrCode", 0xFFFFFFFF).Set(L"notUsed1", 0x130).Set(L"notUsed2", 0).Set(L"accZRight", 312.5);
    b.Set(L"uskLinear", 316.25).Set(L"shnl02", 320.5).Set(L"shnr02", 324.25).Set(L"shnl07", 328.5);
    b.Set(L"shnr07", 332.75).Set(L"shnl15", 336.125).Set(L"shnr15", 340.5).Set(L"xml", 344.25).Set(L"yml", 348.5);
    b.Set(L"zml", 352.75).Set(L"xmr", 356.125).Set(L"ymr", 360.5).Set(L"zmr", 364.25);
    b.Set(L"accXRightMax", 368.5).Set(L"accYRightMax", 372.25).Set(L"accZRightMax", 376.5);
    b.Set(L"railLenRight", 380.25).Set(L"railLenLeft", 384.5).Set(L"accXLeftMax", 388.75);
    b.Set(L"accYLeftMax", 392.125).Set(L"accZLeftMax", 396.5).Set(L"gpsStat", 400).Set(L"gpsLat", 402.5);
    b.Set(L"gpsLong", 410.25).Set(L"gpsAlt", 418.125).Set(L"gpsTime", 45296.75).Set(L"mzRight", 434.5);
    b.Set(L"mzLeft", 438.25).Set(L"rfid", 442442442).Set(L"zalvirTime", 1700000000).Set(L"pprWaypass", 450.5);
    b.Set(L"pprWidth", 454.25).Set(L"pprNakRight", 458.5).Set(L"pprNakLeft", 462.75).Set(L"pprPodRight", 466.125);
    b.Set(L"pprPodLeft", 470.5).Set(L"pprWearRight", 474.25).Set(L"pprWearLeft", 478.5);
    b.Set(L"raSysCoord", 3000000000.0).Set(L"dpp", -486).Set(L"pprWearIntLeft", 490.5);
    b.Set(L"pprWearIntRight", 494.25).Set(L"pprWearExtLeft", 498.75).Set(L"timeLow", 0x1234);
    // The golden line shows the version word as 32777, which is 9 plus 0x8000 for the flag bit.
    b.Set(L"pprWearExtRight", 506.125).Set(L"timeHigh", 0x6553).Version(9, true);
    return b.Frame();
}

// The first field is the frame number passed in, not a frame field. Reals carry six decimals and
// the packed words appear as lower-case 0x text. gpsTime 45296.75 is cut to 45296 and also written
// as 12:34:56 (12·3600 + 34·60 + 56). timeHigh 0x6553 and timeLow 0x1234 give the ride time
// 1699942964, that is 25939·65536 + 4660. mzLeft comes before mzRight, and railLenLeft before
// railLenRight.
const wchar_t* const kGoldenLine =
    L"4000000000; 123456.789000; 1521.250000; -3.500000; 16.125000; 20.375000; 0.062500; -7.750000; 8.875000; "
    L"DSh K StL ; W WrExL WrVL ; 1519.500000; 44.250000; 48.500000; -52.250000; 56.750000; 0xab; "
    L"-61.500000; 65.125000; 1518.750000; 73.500000; 77.250000; 81.500000; 85.750000; 89.125000; "
    L"93.500000; 97.250000; 101.500000; 105.750000; 109.125000; 113.500000; 117.250000; 121.500000; "
    L"0xbeef; 0x7f; 128128.062500; 0.250000; "
    L"236.500000; 240.250000; 244.500000; 248.750000; 252.125000; 256.500000; 316.250000; "
    L"400; 402.500000; 410.250000; 418.125000; 45296; 438.250000; 434.500000; "
    L"450.500000; 454.250000; 458.500000; 462.750000; 466.125000; 470.500000; 474.250000; 478.500000; -486; "
    L"490.500000; 494.250000; 498.750000; 506.125000; 32777; 4660; 25939; "
    L"272.750000; 276.125000; -292; 0x1f2e3d4c; 0xffffffff; 0x130; 0x0; "
    L"320.500000; 324.250000; 328.500000; 332.750000; 336.125000; 340.500000; "
    L"344.250000; 348.500000; 352.750000; 356.125000; 360.500000; 364.250000; "
    L"384.500000; 380.250000; "
    L"260.250000; 264.500000; 280.500000; 284.250000; 288.500000; 312.500000; "
    L"388.750000; 392.125000; 396.500000; 368.500000; 372.250000; 376.500000; "
    L"3000000000; 442442442; 1700000000; 2023-11-14 22:13:20; 1699942964; 2023-11-14 06:22:44; 12:34:56; \n";

// The tests run in the classic locale and in UTC unless they say otherwise.
class InmCsvTest : public ::testing::Test {
protected:
    // While the fixture lives, every TEST_F formats with a dot decimal point and UTC clock texts.
    ScopedEnv locale_{"LC_ALL", "C"};
    ScopedEnv zone_{"TZ", "UTC"};
};

TEST_F(InmCsvTest, GoldenLineOfAVersion9Frame)
{
    // 4000000000 is above the signed 32-bit range and still comes out whole.
    EXPECT_EQ(FormatInmCsvLine(GoldenFrame(), 4000000000u), kGoldenLine);
}

TEST_F(InmCsvTest, ColumnsByVersion)
{
    struct Case {
        int version;
        int columns;
        const wchar_t* last;
    };
    // Versions 0 and 3 share one column set, as do 6 and 7, and 12 gets the same 107 columns as 9.
    for (const Case c : {Case{0, 60, L"dpp"}, Case{3, 60, L"dpp"}, Case{4, 67, L"timeHigh"}, Case{5, 74, L"notUsed2"},
                         Case{6, 86, L"zmr"}, Case{7, 86, L"zmr"}, Case{8, 88, L"railLenRight"},
                         Case{9, 107, L"gpsTime (dec)"}, Case{12, 107, L"gpsTime (dec)"}}) {
        const std::wstring header = FormatInmCsvHeader(c.version);
        ASSERT_FALSE(header.empty());
        EXPECT_EQ(header.back(), L'\n');
        const auto names = Fields(header);
        EXPECT_EQ(static_cast<int>(names.size()), c.columns) << c.version;
        EXPECT_EQ(GetInmCsvColumnCount(c.version), c.columns) << c.version;
        EXPECT_EQ(names.front(), L"kadrNum");
        EXPECT_EQ(names.back(), c.last) << c.version;
        // Nothing after the last separator but the line feed.
        EXPECT_EQ(header.substr(header.size() - 3), L"; \n");

        // A default frame of each version must give as many fields as its header has names.
        const std::wstring line = FormatInmCsvLine(VFrameBuilder().Version(c.version).Frame(), 0);
        EXPECT_EQ(static_cast<int>(Fields(line).size()), c.columns) << c.version;
        EXPECT_EQ(line.substr(line.size() - 3), L"; \n");
    }
    // The flag bit of the version word does not choose the columns.
    EXPECT_EQ(Fields(FormatInmCsvLine(VFrameBuilder().Version(4, true).Frame(), 0)).size(), 67u);
}

TEST_F(InmCsvTest, HeaderNamesEveryDumpedFieldOnce)
{
    const auto names = Fields(FormatInmCsvHeader(9));
    const std::set<std::wstring> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    // Beyond the frame fields marked as columns, the header adds five names of its own: the frame
    // number and the derived time columns.
    std::set<std::wstring> expected{L"kadrNum", L"zalvirTime (dec)", L"rideTime", L"rideTime (dec)", L"gpsTime (dec)"};
    for (const VFrameField& f : GetFrameFields())
        if (f.column)
            expected.insert(std::wstring(f.name));
    EXPECT_EQ(unique, expected);
    // A few places pinned.
    EXPECT_EQ(names[9], L"corrupt");
    EXPECT_EQ(names[43], L"uskLinear");
    EXPECT_EQ(names[49], L"mzLeft");
    EXPECT_EQ(names[50], L"mzRight");
    EXPECT_EQ(names[64], L"version");
    EXPECT_EQ(names[86], L"railLenLeft");
    EXPECT_EQ(names[103], L"zalvirTime (dec)");
}

TEST_F(InmCsvTest, CorruptWordTexts)
{
    // Each word ends in a space and a clear word gives the empty text; a single bit such as 0x4000
    // can carry more than one word.
    EXPECT_EQ(CorruptFlagsText(0x2008), L"DSh K StL ");
    EXPECT_EQ(CorruptFlagsText(0), L"");
    EXPECT_EQ(CorruptFlagsText(0x4000), L"WF StR ");
    EXPECT_EQ(CorruptFlagsText(0x1), L"");  // bit 0 has no text
    EXPECT_EQ(CorruptFlagsText(0xC0000000u), L"MZL MZR RLL RLR ");
    EXPECT_EQ(CorruptFlagsText(0x100), L"WB ");
    EXPECT_EQ(PprCorruptFlagsText(0), L"");
    // All thirteen low bits give thirteen words; the three bits above them, 0xE000, give none.
    EXPECT_EQ(PprCorruptFlagsText(0x1FFF), L"W NkL NkR PdL PdR WrL WrR WrInL WrInR WrExL WrExR WrVL WrVR ");
    EXPECT_EQ(PprCorruptFlagsText(0xE000), L"");

    // An empty corrupt text leaves two separators side by side.
    const auto fields = Fields(FormatInmCsvLine(VFrameBuilder().Set(L"corrupt", 0).Set(L"corrPPR", 0).Frame(), 0));
    // Fields 9 and 10 are the corrupt and corrPPR texts, after the frame number and eight reals.
    EXPECT_EQ(fields[9], L"");
    EXPECT_EQ(fields[10], L"");
    EXPECT_NE(FormatInmCsvLine(VFrameBuilder().Set(L"corrupt", 0).Frame(), 0).find(L"; ; "), std::wstring::npos);
}

TEST_F(InmCsvTest, GpsTimeColumns)
{
    // Column 48 is gpsTime as a whole number and column 106, the last, is its clock text, which is
    // empty for a time of 0.
    auto line = Fields(FormatInmCsvLine(VFrameBuilder().Set(L"gpsTime", 0).Frame(), 0));
    EXPECT_EQ(line[48], L"0");
    EXPECT_EQ(line[106], L"");

    line = Fields(FormatInmCsvLine(VFrameBuilder().Set(L"gpsTime", -2.9).Frame(), 0));
    EXPECT_EQ(line[48], L"-2");  // truncated toward zero
    // Beyond 32 bits and no number at all: the smallest 32-bit number, and
    // the all-zero time where no local time can be made.
    for (double v : {1e12, std::nan("")}) {
        line = Fields(FormatInmCsvLine(VFrameBuilder().Set(L"gpsTime", v).Frame(), 0));
        EXPECT_EQ(line[48], L"-2147483648");
        EXPECT_EQ(line[106], L"00:00:00");
    }
}

TEST_F(InmCsvTest, RideTimeIsUnsigned)
{
    // The halves combine as high·65536 + low, so two 0xFFFF halves give 4294967295 and not a
    // negative number.
    const auto line = Fields(FormatInmCsvLine(VFrameBuilder().Set(L"timeHigh", 0xFFFF).Set(L"timeLow", 0xFFFF).Frame(), 0));
    EXPECT_EQ(line[104], L"4294967295");
    EXPECT_EQ(line[105], L"2106-02-07 06:28:15");
}

TEST(CsvLineWriterTest, MissingLocaleWritesClassic)
{
    // This locale name is not installed, so the writer must fall back to the classic form: dot
    // decimal point and no grouping.
    ScopedEnv all("LC_ALL", "xx_XX.UTF-8");
    std::optional<VCsvLineWriter> line;
    ASSERT_NO_THROW(line.emplace());
    line->WriteFixed(1520.5);
    line->WriteDecimal(1234567);
    line->WriteText(L"x");
    // Each value, the last one too, is followed by the default separator "; ".
    EXPECT_EQ(line->GetText(), L"1520.500000; 1234567; x; ");
    // The dump itself goes on too.
    EXPECT_NO_THROW(FormatInmCsvLine(VFrameBuilder().Frame(), 0));
}

// A locale's way of writing numbers: its decimal point, thousands separator
// and grouping rule.
class TestPunct : public std::numpunct<wchar_t> {
public:
    // Overrides the three numpunct hooks a stream reads when writing numbers, so one class covers
    // every point, separator and grouping the test needs.
    TestPunct(wchar_t point, wchar_t separator, std::string grouping)
        : point_(point), separator_(separator), grouping_(std::move(grouping))
    {
    }

protected:
    wchar_t do_decimal_point() const override { return point_; }
    wchar_t do_thousands_sep() const override { return separator_; }
    std::string do_grouping() const override { return grouping_; }

private:
    wchar_t point_;
    wchar_t separator_;
    std::string grouping_;
};

// The process's global locale for the time of the object.
class ScopedGlobalLocale {
public:
    // std::locale::global returns the previous global locale, which the destructor puts back;
    // copying is deleted so that happens once.
    explicit ScopedGlobalLocale(const std::locale& locale) : saved_(std::locale::global(locale)) {}
    ~ScopedGlobalLocale() { std::locale::global(saved_); }
    ScopedGlobalLocale(const ScopedGlobalLocale&) = delete;
    ScopedGlobalLocale& operator=(const ScopedGlobalLocale&) = delete;

private:
    std::locale saved_;
};

// The writer builds its numbers without a stream; each must read as a wide
// stream in the same locale writes it: decimal point, separator and every
// grouping rule (sizes that repeat, change, stop at 0 or CHAR_MAX).
TEST(CsvLineWriterTest, NumbersAsAStreamWritesThem)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Ties of the sixth decimal (0.0078125) round to the even digit, as
    // printf does; the numbers from 2^31 on, the tiny and the ones that are
    // none take the general conversion.
    std::vector<double> reals = {0.0,        -0.0,          0.5,          1520.5,      -1520.25,    999.9999995,
                                 1000.0,     123456.789,    -98765.4321,  0.0078125,   -0.0234375,  2147483647.9999995,
                                 2147483648.0, -2147483648.5, 1e20,       -1e20,       1e300,       -1e-7,
                                 2.5e-7,     4e-300,        4294967295.0, nan,         -nan,        inf,
                                 -inf,       1.7976931348623157e308};
    // A fixed seed gives the same values, and so the same failures, on every run.
    std::mt19937_64 random(4711);
    for (int i = 0; i < 200; ++i) {
        const uint64_t bits = random();
        // Each round adds a double from arbitrary bits (NaNs, infinities and subnormals included),
        // a float from the low 32 bits, and a value with ten binary fraction digits within about
        // ±1953125 (2000000000 / 1024).
        reals.push_back(std::bit_cast<double>(bits));
        reals.push_back(std::bit_cast<float>(static_cast<uint32_t>(bits)));
        reals.push_back(static_cast<double>(static_cast<int64_t>(bits % 4000000000u) - 2000000000) / 1024.0);
    }
    // The int32_t cast below keeps the low 32 bits, so INT64_MIN becomes 0 and INT64_MAX becomes
    // -1.
    const int64_t integers[] = {0, 7, -7, 999, 1000, -1000, 1234567, -1234567, INT64_MIN, INT64_MAX};
    const uint32_t unsigneds[] = {0, 12, 65535, 65536, 4294967295u};
    // An empty rule or a lone 0 means no grouping; "\3\2" is one group of 3, then 2s; in
    // "\4\3\2\1" the last size, 1, repeats. "\xff" is -1 or CHAR_MAX depending on whether char is
    // signed, and both end grouping.
    const std::string rules[] = {"",         "\3",          "\3\2", std::string("\1\0", 2), std::string("\1\2\0\3", 4),
                                 "\2\x7f\1", "\2\xff",      std::string(1, '\0'), "\4\3\2\1"};
    for (const std::string& rule : rules) {
        // The first separator is a dot beside a comma decimal point; the second is a narrow
        // no-break space, a non-ASCII separator.
        for (wchar_t separator : {L'.', L'\u202f'}) {
            // The locale owns the facet and deletes it, since numpunct is built here with a
            // reference count of 0.
            const std::locale locale(std::locale::classic(), new TestPunct(L',', separator, rule));
            // Set globally too, because a writer built with an empty separator takes the global
            // locale.
            ScopedGlobalLocale global(locale);
            // With an empty separator nothing goes between values, so the text can equal the
            // stream's, which has none either.
            VCsvLineWriter line(L"");
            std::wostringstream stream;
            stream.imbue(locale);
            for (double v : reals) {
                line.WriteFixed(v);
                stream << std::fixed << std::setprecision(6) << v;
            }
            for (int64_t v : integers) {
                line.WriteDecimal(v);
                line.WriteDecimal(static_cast<int32_t>(v));
                stream << std::dec << v << static_cast<int32_t>(v);
            }
            for (uint32_t v : unsigneds) {
                line.WriteDecimal(v);
                // In hex the stream writes an int32_t through its unsigned 32-bit value, so
                // 4294967295 cast to -1 comes out as ffffffff.
                line.WriteHex(v);
                line.WriteHex(static_cast<int32_t>(v));
                // std::dec is restored so the next value's decimal form is written in base 10.
                stream << v << L"0x" << std::hex << v << L"0x" << static_cast<int32_t>(v) << std::dec;
            }
            // The rule is named by its length because it holds unprintable bytes.
            EXPECT_EQ(line.GetText(), stream.str()) << static_cast<int>(separator) << " rule of " << rule.size();
        }
    }
}

TEST(CsvLineWriterTest, EmptySeparatorKeepsTheGlobalLocale)
{
    ScopedEnv all("LC_ALL", "xx_XX.UTF-8");
    VCsvLineWriter value(L"");
    // The writer keeps the global C++ locale, which an LC_ALL name does not change, and a lone
    // value gets no separator after it.
    EXPECT_EQ(value.GetLocale(), std::locale());
    value.WriteFixed(2.0);
    EXPECT_EQ(value.GetText(), L"2.000000");
}

TEST(InmCsvLocaleTest, RussianDecimalComma)
{
    const char* name = "ru_RU.UTF-8";
    // std::locale throws std::runtime_error for a name the system lacks, and the test is then
    // skipped rather than failed.
    try {
        std::locale probe(name);
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no Russian locale installed";
    }
    ScopedEnv all("LC_ALL", name);
    ScopedEnv zone("TZ", "UTC");
    const auto fields = Fields(FormatInmCsvLine(VFrameBuilder().Set(L"absCoord", 1520.5).Set(L"zalvirTime", 1700000000).Frame(), 0));
    const std::wstring& coord = fields[1];
    // Field 1 is absCoord: in this locale 1520.5 ends in a decimal comma and six digits, and no
    // dot appears.
    EXPECT_EQ(coord.substr(coord.size() - 7), L",500000");
    EXPECT_EQ(coord.front(), L'1');
    EXPECT_EQ(coord.find(L'.'), std::wstring::npos);
    // Field 103, the zalvirTime text, reads as it does under the classic locale.
    EXPECT_EQ(fields[103], L"2023-11-14 22:13:20");
}

}  // namespace

}  // namespace inmcsv_test
