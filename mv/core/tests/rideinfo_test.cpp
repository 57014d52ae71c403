/*
 * Checks the ride info panel helpers. MakeRideInfo copies a measured frame into a record.
 * MakeRideInfoTexts turns that record into coordinate, norm and speed strings. MakePositionTexts
 * formats the place of the ride. GetRideInfoCells places six boxes in a grid for each layout mode.
 * FormatFixed writes a number in fixed notation. Record supplies one base record, and each text
 * case edits only the fields it checks.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>

#include "calclib/intake/mvparameter.h"
#include "calclib/ridecontrol/positionanalyser.h"
#include "mv/core/rideinfo.h"

namespace rideinfo_test {

namespace {

// A record of a bound coordinate at 12 km 345 m, running 61.25 km/h.
VMvRideInfo Record()
{
    VMvRideInfo info;
    info.wayCoord = VWayCoord(12, 345.0f);
    info.speed = 61.25f;
    info.corrected = true;
    // These norms are rounded to whole units in the norms texts (1520.4 to "1520", 5.6 to "6"),
    // and spalaType 2 gives "дерево".
    info.widthNorm = 1520.4f;
    info.levelNorm = 5.6f;
    info.spalaType = 2;
    return info;
}

}  // namespace

TEST(RideInfoTest, TheRecordIsTheLastFrameAndAnUnmeasuredGapStaysUnmeasured)
{
    // Every field gets a distinct value, so a field copied into the wrong member of the record
    // would show.
    VMvParameter frame;
    frame.wayCoord = VWayCoord(7, 120.5f);
    frame.speed = 80.0f;
    frame.corrected = true;
    frame.orderSpeeds.SetSpeed(0, 120);
    frame.tempSpeeds.SetSpeed(1, 40);
    frame.testRunSpeeds.SetSpeed(0, 25);
    frame.spalaType = 1;
    frame.normWidth = 1524.0f;
    // 4000000000 does not fit a signed 32-bit int, so this checks that the value comes through
    // unsigned.
    frame.dpp = 4000000000u;
    frame.zazorLeft.value = 14.0f;
    frame.zazorRight.value = -1.0f;
    frame.railLenLeft.value = 0.0f;
    // Some names differ between frame and record: kren becomes gyrKren, testRunSpeeds becomes
    // thirdSpeeds, normWidth becomes widthNorm.
    frame.kren.value = 0.125f;
    frame.raSysCoord = 77;

    const VMvRideInfo info = MakeRideInfo(frame);
    EXPECT_EQ(info.wayCoord.km, 7);
    EXPECT_EQ(info.wayCoord.m, 120.5f);
    EXPECT_EQ(info.speed, 80.0f);
    EXPECT_TRUE(info.corrected);
    EXPECT_TRUE(info.orderSpeeds == frame.orderSpeeds);
    EXPECT_TRUE(info.tempSpeeds == frame.tempSpeeds);
    EXPECT_TRUE(info.thirdSpeeds == frame.testRunSpeeds);
    EXPECT_EQ(info.spalaType, 1);
    EXPECT_EQ(info.widthNorm, 1524.0f);
    EXPECT_EQ(info.dpp, 4000000000u);
    EXPECT_EQ(info.zazorLeft, 14.0f);
    // Not measured at this frame: the panel, not the record, keeps the
    // value shown before.
    EXPECT_EQ(info.zazorRight, -1.0f);
    EXPECT_EQ(info.railLenLeft, 0.0f);
    EXPECT_EQ(info.gyrKren, 0.125f);
    EXPECT_EQ(info.raSysCoord, 77u);
}

TEST(RideInfoTest, CoordinateSpeedAndNorms)
{
    // km and m gain a trailing star when the coordinate is not bound. The speed text has one
    // decimal.
    struct Case {
        const char* name;
        bool bound;
        float metres;
        float speed;
        std::wstring km, m, speedText;
    };
    // 345.6 m is written 346 and 345.4 is written 345. 61.25 km/h is written "61.2", so an exact
    // half is not rounded up here.
    const Case cases[] = {
        {"bound", true, 345.0f, 61.25f, L"12", L"345", L"61.2"},
        {"not bound", false, 345.0f, 61.25f, L"12*", L"345*", L"61.2"},
        {"metres rounded", true, 345.6f, 0.05f, L"12", L"346", L"0.1"},
        {"metres below the half", true, 345.4f, -3.0f, L"12", L"345", L"-3.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only bound, metres and speed change; the km stays 12 from Record.
        VMvRideInfo info = Record();
        info.corrected = c.bound;
        info.wayCoord.m = c.metres;
        info.speed = c.speed;
        const VRideInfoTexts texts = MakeRideInfoTexts(info);
        EXPECT_EQ(texts.coordinate[0], c.km);
        EXPECT_EQ(texts.coordinate[1], c.m);
        EXPECT_EQ(texts.coordinate[2], c.speedText);
    }
    const VRideInfoTexts texts = MakeRideInfoTexts(Record());
    EXPECT_EQ(texts.norms[0], L"1520");
    EXPECT_EQ(texts.norms[1], L"6");
    EXPECT_EQ(texts.norms[2], L"дерево");
    VMvRideInfo none = Record();
    // A spalaType of -1 gives the "не указано" text instead of a material.
    none.spalaType = -1;
    EXPECT_EQ(MakeRideInfoTexts(none).norms[2], L"не указано");
}

// The temporary speeds show when passenger, freight or empty train have a
// speed (the first three categories), the run-in speeds when passenger or
// freight have one.
TEST(RideInfoTest, TemporaryAndRunInSpeedsOnlyForTheirCategories)
{
    struct Case {
        int category;
        bool tempShown;
        bool runInShown;
    };
    const Case cases[] = {
        {0, true, true}, {1, true, true}, {2, true, false}, {3, false, false}, {4, false, false}, {11, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        VMvRideInfo info = Record();
        info.orderSpeeds.SetSpeed(0, 120);
        info.orderSpeeds.SetSpeed(1, 80);
        // The temporary and run-in speeds are set only in the case's category, so whether they
        // show depends on that category alone. When shown, the text is the compact form of the
        // whole set.
        info.tempSpeeds.SetSpeed(static_cast<VTrainCategory>(c.category), 40);
        info.thirdSpeeds.SetSpeed(static_cast<VTrainCategory>(c.category), 25);
        const VRideInfoTexts texts = MakeRideInfoTexts(info);
        // The order speeds of categories 0 and 1 join as "120/80", whatever the case's category
        // is.
        EXPECT_EQ(texts.speeds[0], L"120/80");
        EXPECT_EQ(texts.speeds[1], c.tempShown ? info.tempSpeeds.ToCompactString() : L"");
        EXPECT_EQ(texts.speeds[2], c.runInShown ? info.thirdSpeeds.ToCompactString() : L"");
        if (c.tempShown) {
            EXPECT_NE(texts.speeds[1].find(L"40"), std::wstring::npos);
        }
    }
    // Nothing set anywhere: the order speeds still show their form.
    const VRideInfoTexts empty = MakeRideInfoTexts(Record());
    EXPECT_EQ(empty.speeds[0], VSpeeds().ToCompactString());
    EXPECT_EQ(empty.speeds[1], L"");
    EXPECT_EQ(empty.speeds[2], L"");
}

TEST(RideInfoTest, PositionTexts)
{
    // The first text joins the direction code and the way name with a hyphen and puts the
    // direction name in brackets. The third text puts the name after the text in brackets.
    VPositionInfo position;
    position.dirCode = L"27001";
    position.wayName = L"1";
    position.dirName = L"Москва - Тверь";
    position.stationText = L"Химки - Сходня";
    position.pchText = L"ПЧ-3";
    position.pchName = L"Московская";
    const std::array<std::wstring, 3> texts = MakePositionTexts(position);
    EXPECT_EQ(texts[0], L"27001-1 (Москва - Тверь)");
    EXPECT_EQ(texts[1], L"Химки - Сходня");
    EXPECT_EQ(texts[2], L"ПЧ-3 (Московская)");
    position.Clear();
    // After Clear the separators remain, giving "- ()" and " ()", so empty fields do not drop
    // them.
    EXPECT_EQ(MakePositionTexts(position), (std::array<std::wstring, 3>{L"- ()", L"", L" ()"}));
}

// The expanded layout puts every box in the first row, the others in
// three rows; no two boxes share a cell in any layout.
TEST(RideInfoTest, BoxesStandInOneRowOnlyInTheExpandedLayout)
{
    // Each mode is checked for spans of at least one and for no grid cell being claimed twice.
    // Only mode 2 uses a single row.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        const VRideInfoCells cells = GetRideInfoCells(mode);
        const VGridCell all[] = {cells.position, cells.coordinate, cells.norms,
                                 cells.speeds,   cells.printing,   cells.decoding};
        std::set<int> rows;
        std::set<std::pair<int, int>> taken;
        for (const VGridCell& cell : all) {
            EXPECT_GE(cell.rowSpan, 1);
            EXPECT_GE(cell.columnSpan, 1);
            // Every grid cell a box covers is marked; insert returns false on a second claim,
            // which fails the check.
            for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
                for (int c = cell.column; c < cell.column + cell.columnSpan; ++c)
                    EXPECT_TRUE(taken.insert({r, c}).second) << r << "," << c;
            rows.insert(cell.row);
        }
        EXPECT_EQ(rows.size(), mode == 2 ? 1u : 3u);
        EXPECT_EQ(cells.position.columnSpan, 3);
        EXPECT_EQ(cells.printing.columnSpan, 2);
    }
    // Every cell as the layouts place it: row, column, rows, columns.
    using Cell = std::array<int, 4>;
    auto all = [](const VRideInfoCells& c) {
        auto cell = [](const VGridCell& g) { return Cell{g.row, g.column, g.rowSpan, g.columnSpan}; };
        return std::array<Cell, 6>{cell(c.position), cell(c.coordinate), cell(c.norms),
                                   cell(c.speeds),   cell(c.printing),   cell(c.decoding)};
    };
    // In the expanded layout, column 6 stays free between the speeds box and the printing box.
    const std::array<Cell, 6> expanded = {Cell{0, 0, 1, 3}, Cell{0, 3, 1, 1}, Cell{0, 4, 1, 1},
                                          Cell{0, 5, 1, 1}, Cell{0, 7, 1, 2}, Cell{0, 9, 1, 1}};
    // In the row layouts, position fills the first row's three columns. Coordinate, norms and
    // speeds share the second row. Printing takes two columns of the third row and decoding takes
    // the last one.
    const std::array<Cell, 6> rows = {Cell{0, 0, 1, 3}, Cell{1, 0, 1, 1}, Cell{1, 1, 1, 1},
                                      Cell{1, 2, 1, 1}, Cell{2, 0, 1, 2}, Cell{2, 2, 1, 1}};
    EXPECT_EQ(all(GetRideInfoCells(2)), expanded);
    EXPECT_EQ(all(GetRideInfoCells(1)), rows);
    EXPECT_EQ(all(GetRideInfoCells(0)), rows);
}

TEST(RideInfoTest, FixedNotation)
{
    // Halves round to even: -1.5 gives "-2" and 2.5 gives "2". 4294967295 is written whole with no
    // exponent, and 55.75 is padded to four decimals.
    EXPECT_EQ(FormatFixed(0.1234, 3), L"0.123");
    EXPECT_EQ(FormatFixed(-1.5, 0), L"-2");
    EXPECT_EQ(FormatFixed(2.5, 0), L"2");
    EXPECT_EQ(FormatFixed(4294967295.0, 0), L"4294967295");
    EXPECT_EQ(FormatFixed(55.75, 4), L"55.7500");
    // The widest value at the most decimals a row shows is written whole,
    // never blanked: 309 digits before the point.
    struct Case {
        // length counts the 309 integer digits, the point and four decimals, which makes 314.
        // lowest adds a minus sign, which makes 315.
        double value;
        std::size_t length;
        const wchar_t* head;
        const wchar_t* tail;
    };
    const Case cases[] = {
        {std::numeric_limits<double>::max(), 314, L"17976931348623157", L"858368.0000"},
        {std::numeric_limits<double>::lowest(), 315, L"-17976931348623157", L"858368.0000"},
    };
    for (const Case& c : cases) {
        const std::wstring text = FormatFixed(c.value, 4);
        EXPECT_EQ(text.size(), c.length);
        EXPECT_TRUE(text.starts_with(c.head)) << c.length;
        EXPECT_TRUE(text.ends_with(c.tail)) << c.length;
    }
}

}  // namespace rideinfo_test
