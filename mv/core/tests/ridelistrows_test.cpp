/*
 * Checks the helpers that build rows of the ride lists. These cover the deviation rank and whether
 * a rank is listed, text kinds, striped backgrounds, the choice to scroll to a new row, and the
 * cells of deviation, kilometre, control area and gap rows. They also cover VZazorPairing, which
 * joins left and right rail gaps into rows. Instruction, Deviation and Gap build the inputs.
 * Several tests feed real VOverstepAnalysis, VMVKmData and VMvZazorExtractor objects, so the
 * expected texts come from those objects' own getters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "calclib/chain/testing/chaintesting.h"
#include "calclib/chain/zazorextractor.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/situation/ridestart.h"
#include "mv/core/ridelistrows.h"

namespace ridelistrows_test {

namespace {

std::shared_ptr<const VDetectOptions> Instruction(const wchar_t* instruction)
{
    // Only the INSTRUCTION option is set; a deviation reads it through its data's options.
    auto options = std::make_shared<VDetectOptions>();
    options->GetOption(L"INSTRUCTION").SetValue(instruction);
    return options;
}

// A deviation as the ride recorder keeps it: its members, group, points.
std::shared_ptr<VBasicOverstep> Deviation(uint32_t type, int64_t degree, int group, int64_t points,
                                          bool restricts = false)
{
    VOverstepData data;
    // Value 12 and norm 10 are what the control area test reads back: absValue 12, norm 10 and a
    // difference cell of "2.00".
    data.begin = data.end = data.coord = 1050;
    data.wayCoord = VWayCoord(17, 50.4f);
    data.type = type;
    data.degree = degree;
    data.value = 12;
    data.length = 5;
    data.norm = 10;
    data.prkSpeeds = VSpeeds(120, 80);
    // restrictedSpeeds is set only for a restricting deviation, which is what makes MakeRankInput
    // report restrictsSpeed.
    if (restricts)
        data.restrictedSpeeds = VSpeeds(60, 80);
    return std::make_shared<VOverstepAnalysis>(data, group, points, 0);
}

}  // namespace

TEST(RideListRowsTest, RankOfDeviationAgainstTheIndicatedRanks)
{
    // Rank 0 is the most severe. Degree 4, any restricting deviation, or types 29, 30, 44 and 45
    // give 0. Degree 3 close to the upper limit, or types 21 and 22, give 1. Degree 3 gives 2,
    // degree 2 close gives 3, degree 2 gives 4, and everything else gives 5. The type cases use
    // degree 1, which alone would rank 5.
    struct Case {
        const char* name;
        VOverstepRankInput in;
        int rank;
    };
    const Case cases[] = {
        {"degree 4", {4, false, false, 5}, 0},
        {"degree 2 restricting", {2, true, false, 5}, 0},
        {"type 29", {1, false, false, 29}, 0},
        {"type 30", {1, false, false, 30}, 0},
        {"type 44", {1, false, false, 44}, 0},
        {"type 45", {1, false, false, 45}, 0},
        {"type 28 is not", {1, false, false, 28}, 5},
        {"type 46 is not", {1, false, false, 46}, 5},
        {"degree 3 close", {3, false, true, 5}, 1},
        {"type 21 degree 1", {1, false, false, 21}, 1},
        {"type 22 degree 1", {1, false, false, 22}, 1},
        {"type 23 is not", {1, false, false, 23}, 5},
        {"degree 3", {3, false, false, 5}, 2},
        {"degree 2 close", {2, false, true, 5}, 3},
        {"degree 2", {2, false, false, 5}, 4},
        {"degree 1", {1, false, false, 5}, 5},
        {"degree 1 close", {1, false, true, 5}, 5},
        {"degree 0", {0, false, false, 5}, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RankOverstep(c.in), c.rank) << c.name;

    // A rank is listed when it is not above the second argument: rank 5 is listed at 5 but not at
    // 4, and rank 1 is not listed at 0.
    EXPECT_FALSE(IsRankListed(5, 4));
    EXPECT_TRUE(IsRankListed(5, 5));
    EXPECT_TRUE(IsRankListed(0, 0));
    EXPECT_FALSE(IsRankListed(1, 0));
}

TEST(RideListRowsTest, TextKindsOfDeviationAndKilometreRows)
{
    // A true first argument gives the alarm kind even at degree 1. Otherwise, degrees 3 and 4 are
    // notable and degree 2 is normal.
    EXPECT_EQ(OverstepTextKind(true, 1), kRowTextAlarm);
    EXPECT_EQ(OverstepTextKind(false, 4), kRowTextNotable);
    EXPECT_EQ(OverstepTextKind(false, 3), kRowTextNotable);
    EXPECT_EQ(OverstepTextKind(false, 2), kRowTextNormal);

    // Marks 0 and 5 both give kind 3, while marks 2, 3 and 4 give 0, 1 and 4.
    const std::pair<int, int> marks[] = {{0, 3}, {2, 0}, {3, 1}, {4, 4}, {5, 3}};
    for (const auto& [mark, kind] : marks)
        EXPECT_EQ(KmTextKind(mark), kind) << mark;
}

TEST(RideListRowsTest, RowsOfOneItemShareTheBackgroundAndTheNextChangesIt)
{
    // The first row gets 5. A row of the same item as the one above keeps its kind, and a new item
    // switches between 5 and 6. Trace: 12, 12, 12 give 5; 13 gives 6; 14 gives 5, and the second
    // 14 stays 5.
    const int64_t items[] = {12, 12, 12, 13, 14, 14};
    const int expected[] = {5, 5, 5, 6, 5, 5};
    int above = -1;
    for (std::size_t i = 0; i < std::size(items); ++i) {
        const int kind = StripeBackground(i == 0, i > 0 && items[i] == items[i - 1], above);
        EXPECT_EQ(kind, expected[i]) << i;
        above = kind;
    }
}

TEST(RideListRowsTest, NewRowIsShownUnlessASelectedRowIsWatched)
{
    // An empty list never scrolls. Otherwise the list scrolls unless it has focus and the
    // selection is a valid row index; with 10 rows, index 10 is outside 0 to 9, so it scrolls.
    struct Case {
        const char* name;
        std::size_t rows;
        bool focus;
        long selected;
        bool scroll;
    };
    const Case cases[] = {
        {"empty list", 0, false, -1, false},
        {"no focus", 10, false, 3, true},
        {"focus, nothing selected", 10, true, -1, true},
        {"focus and a selected row", 10, true, 3, false},
        {"focus, the first row selected", 10, true, 0, false},
        {"focus, the last row selected", 10, true, 9, false},
        {"focus, selection beyond the rows", 10, true, 10, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShouldScrollToNew(c.rows, c.focus, c.selected), c.scroll) << c.name;
}

TEST(RideListRowsTest, SeparatorIsFiveHyphensInEveryColumn)
{
    EXPECT_EQ(MakeSeparatorCells(3), (std::vector<std::wstring>{L"-----", L"-----", L"-----"}));
}

TEST(RideListRowsTest, DeviationCells)
{
    // The cells run in this order: km, metres, type, value, length with the extra count in
    // brackets, degree, penalty, permitted speeds, restriction and comment. 456.6 m is written
    // 457.
    VOverstepTexts t;
    t.wayCoord = VWayCoord(123, 456.6f);
    t.typeCode = 1;
    t.typeText = L"Уш";
    t.valueText = L"14";
    t.lengthText = L"12";
    t.extraText = L"3";
    t.degreeText = L"3";
    t.penaltyText = L"40";
    t.permittedSpeeds = L"80/60";
    t.restrictionText = L"60/40";
    t.commentText = L"мост";

    const std::vector<std::wstring> cells = MakeOverstepCells(t, false);
    EXPECT_EQ(cells, (std::vector<std::wstring>{L"123", L"457", L"Уш", L"14", L"12 (3)", L"3", L"40", L"80/60",
                                                L"60/40", L"мост"}));
    // A true second argument replaces the penalty cell with a hyphen.
    EXPECT_EQ(MakeOverstepCells(t, true)[6], L"-");

    // The extra count follows the length of widening, narrowing and level
    // only.
    const std::pair<uint32_t, const wchar_t*> lengths[] = {
        {9, L"12 (3)"}, {1, L"12 (3)"}, {2, L"12 (3)"}, {3, L"12"}, {8, L"12"}, {10, L"12"}};
    for (const auto& [type, text] : lengths) {
        t.typeCode = type;
        EXPECT_EQ(MakeOverstepCells(t, false)[4], text) << type;
    }

    // An excluded deviation's restriction cell is empty even though restrictionText is set.
    t.excluded = true;
    EXPECT_EQ(MakeOverstepCells(t, false)[8], L"");
}

TEST(RideListRowsTest, RecordTextsOfADeviationAndAControlArea)
{
    // Type 1, degree 3, group 1, 40 points, restricting. It ranks 0 because it restricts, although
    // degree 3 alone would rank 2.
    const std::shared_ptr<VBasicOverstep> d = Deviation(1, 3, 1, 40, true);
    d->AddComment(L"мост");
    const VOverstepRankInput in = MakeRankInput(*d);
    EXPECT_EQ(in.degree, 3);
    EXPECT_TRUE(in.restrictsSpeed);
    EXPECT_FALSE(in.closeToUpper);
    EXPECT_EQ(in.typeCode, 1u);
    EXPECT_EQ(RankOverstep(in), 0);

    // The texts are taken from the deviation's own getters; the permitted speeds come from its
    // prkSpeeds of 120/80.
    const VOverstepTexts t = MakeOverstepTexts(*d);
    EXPECT_EQ(t.wayCoord.km, 17);
    EXPECT_EQ(t.typeCode, 1u);
    EXPECT_EQ(t.typeText, d->GetTypeText());
    EXPECT_EQ(t.valueText, d->GetValueText());
    EXPECT_EQ(t.lengthText, d->GetLengthText());
    EXPECT_EQ(t.extraText, d->GetExtraText());
    EXPECT_EQ(t.degreeText, L"3");
    EXPECT_EQ(t.penaltyText, d->GetPenaltyText());
    EXPECT_EQ(t.permittedSpeeds, VSpeeds(120, 80).ToCompactString());
    EXPECT_FALSE(t.restrictionText.empty());
    EXPECT_EQ(t.restrictionText, d->GetRestrictionText());
    EXPECT_FALSE(t.excluded);
    EXPECT_EQ(t.commentText, L"мост");
    // The metre cell of 50.4 m is "50".
    EXPECT_EQ(MakeOverstepCells(t, false)[1], L"50");

    // An excluded restricting deviation: its restriction cell stays empty.
    d->Exclude(L"причина");
    EXPECT_TRUE(MakeOverstepTexts(*d).excluded);
    EXPECT_EQ(MakeOverstepCells(MakeOverstepTexts(*d), false)[8], L"");

    // A type 44 deviation of group 8 is read as a control area. Its value 12 and norm 10 come from
    // Deviation.
    const VAreaTexts a = MakeAreaTexts(*Deviation(44, 0, 8, 0));
    EXPECT_EQ(a.shortName, L"СКО шаблон");
    EXPECT_EQ(a.absValue, 12.0);
    EXPECT_EQ(a.norm, 10.0);
    EXPECT_EQ(MakeAreaCells(a)[5], L"2.00");
    EXPECT_EQ(AreaTextKind(4), kRowTextAlarm);
    EXPECT_EQ(AreaTextKind(3), kRowTextNormal);
    EXPECT_EQ(AreaTextKind(0), kRowTextNormal);
}

TEST(RideListRowsTest, PointsCellFollowsTheInstructionOfTheDeviationsRide)
{
    // The check reads the instruction from the deviation's own options. Without options, it gives
    // the same answer as a default VDetectOptions.
    VOverstepData data;
    data.options = Instruction(L"ЦП-617");
    EXPECT_TRUE(IsOverstepInstructionCP617(VOverstepAnalysis(data, 1, 0, 0)));
    data.options = Instruction(L"ЦДИ-436/р");
    EXPECT_FALSE(IsOverstepInstructionCP617(VOverstepAnalysis(data, 1, 0, 0)));
    data.options.reset();
    EXPECT_EQ(IsOverstepInstructionCP617(VOverstepAnalysis(data, 1, 0, 0)), VDetectOptions().IsInstructionCP617());
}

TEST(RideListRowsTest, KilometreTextsOfAKilometreRecord)
{
    // The kilometre runs from base 1000 to end 2000. The frames span 999.25, which the last cell
    // shows as "999".
    VMVKmPlace place;
    place.km.km = 17;
    place.km.base = 1000;
    place.km.end = 2000;
    place.pchText = L"ПЧ-3";
    place.pchuText = L"ПЧУ-1";
    VMVKmData km(place);
    for (double x : {1000.25, 1500.0, 1999.5}) {
        auto frame = std::make_shared<VMvParameter>();
        frame->absCoord = frame->correctedAbsCoord = x;
        km.AddFrame(frame);
    }
    // Group 1 points are summed by degree: degree 2 gives 5 + 7 = 12, degree 3 gives 20, degree 4
    // gives 100. The group 2 deviation of degree 4 with 1000 points is not counted. Types 53 and
    // 55 count only at degree 0, so the degree 1 type 54 deviation leaves points54 at 0.
    km.AddOverstep(Deviation(1, 2, 1, 5));
    km.AddOverstep(Deviation(1, 2, 1, 7));
    km.AddOverstep(Deviation(1, 3, 1, 20));
    km.AddOverstep(Deviation(1, 4, 1, 100, true));
    km.AddOverstep(Deviation(1, 4, 2, 1000));  // another group
    km.AddOverstep(Deviation(53, 0, 2, 1));
    km.AddOverstep(Deviation(55, 0, 2, 2));
    km.AddOverstep(Deviation(54, 1, 2, 3));  // not of degree 0

    const VKmTexts t = MakeKmTexts(km);
    EXPECT_EQ(t.km, 17);
    EXPECT_EQ(t.points2, 12);
    EXPECT_EQ(t.points3, 20);
    EXPECT_EQ(t.points4, 100);
    EXPECT_EQ(t.restrictionCount, static_cast<int64_t>(km.CountAllRestrictions()));
    EXPECT_GE(t.restrictionCount, 1);
    EXPECT_EQ(t.scoreText, std::to_wstring(km.GetScore()));
    EXPECT_EQ(t.totalPoints, km.GetTotalScore());
    EXPECT_EQ(t.geometryPoints, km.GetMainScore());
    EXPECT_EQ(t.curvePoints, km.GetCurveScore());
    EXPECT_EQ(t.extraPoints, km.GetExtraScore());
    EXPECT_EQ(t.restrictionText, km.GetAllRestrictionText());
    EXPECT_EQ(t.markText, km.GetMarkText());
    EXPECT_EQ(t.points53, 1);
    EXPECT_EQ(t.points55, 2);
    EXPECT_EQ(t.points54, 0);
    const std::vector<std::wstring> cells = MakeKmCells(t, false);
    // Nonzero points53 and points55 give "Ш10 К60".
    EXPECT_EQ(cells[8], L"Ш10 К60");
    EXPECT_EQ(cells[9], L"ПЧ-3/ПЧУ-1 (999)");

    // Without frames the length is 0.
    EXPECT_EQ(MakeKmTexts(VMVKmData(place)).measuredLength, 0.0);
    EXPECT_EQ(MakeKmRowFailedText(17), L"Не удалось добавить запись для км 17");
}

TEST(RideListRowsTest, KilometreCells)
{
    VKmTexts t;
    t.km = 17;
    t.points2 = 4;
    t.points3 = 10;
    t.points4 = 0;
    t.restrictionCount = 1;
    t.scoreText = L"12.5";
    t.totalPoints = 60;
    t.geometryPoints = 40;
    t.curvePoints = 15;
    t.extraPoints = 5;
    t.restrictionText = L"60/60";
    t.markText = L"неуд";
    t.points53 = 1;
    t.points55 = 2;
    t.pchText = L"ПЧ-3";
    t.pchuText = L"ПЧУ-1";
    t.measuredLength = 999.6;

    // Cell 5 writes the total with geometry, curve and extra points in brackets. The last cell
    // joins pch and pchu with a slash and rounds 999.6 to 1000. A true second argument puts the
    // score text in cell 5 instead.
    EXPECT_EQ(MakeKmCells(t, false), (std::vector<std::wstring>{L"17", L"4", L"10", L"0", L"1", L"60 (40/15/5)",
                                                                L"60/60", L"неуд", L"Ш10 К60",
                                                                L"ПЧ-3/ПЧУ-1 (1000)"}));
    EXPECT_EQ(MakeKmCells(t, true)[5], L"12.5");
    // The item value hashes pch and pchu joined by a hyphen.
    EXPECT_EQ(KmItemValue(L"ПЧ-3", L"ПЧУ-1"), HashName(L"ПЧ-3-ПЧУ-1"));

    struct Special {
        int64_t p53, p55, p54;
        const wchar_t* text;
    };
    // "Ш10", "К60" and "К100" follow nonzero points53, points55 and points54, in that order and
    // joined by spaces. -1 counts as set, so the test is nonzero rather than positive.
    const Special specials[] = {
        {0, 0, 0, L""}, {0, 0, 3, L"К100"}, {1, 0, 1, L"Ш10 К100"}, {-1, 1, 1, L"Ш10 К60 К100"}};
    for (const Special& s : specials) {
        t.points53 = s.p53;
        t.points55 = s.p55;
        t.points54 = s.p54;
        EXPECT_EQ(MakeKmCells(t, false)[8], s.text);
    }
}

TEST(RideListRowsTest, ControlAreaCells)
{
    // Values are written with two decimals: 3.456 becomes "3.46", the norm becomes "2.00", and
    // their difference of 1.456 becomes "1.46". 10.4 m becomes "10".
    VAreaTexts t{VWayCoord(5, 10.4f), L"СКО шаблон", 3.456, 2.0, L"к"};
    EXPECT_EQ(MakeAreaCells(t),
              (std::vector<std::wstring>{L"5", L"10", L"СКО шаблон", L"3.46", L"2.00", L"1.46", L"к"}));
}

VZazorRecord Gap(int side, float gap, double coordinate)
{
    // The counter is four times the coordinate, so 1234.25 gives 4937. The way coordinate is km 1
    // at the coordinate in metres.
    VZazorRecord r;
    r.side = side;
    r.gap = gap;
    r.coordinate = coordinate;
    r.counter = static_cast<uint32_t>(coordinate * 4);
    r.wayCoord = VWayCoord(1, static_cast<float>(coordinate));
    return r;
}

TEST(RideListRowsTest, GapsOfBothRailsWithinOneMetreMakeOneRow)
{
    // Side -1 is the left rail and 1 the right; a missing side stays -1 in the row. The first
    // record waits pending. A record of the other rail within 1.0 m, in either order, joins it
    // into one row at the first record's coordinate. Anything else closes the pending record as a
    // row alone and waits in its place. 1.01 m is too far, while exactly 1.0 m still pairs.
    struct Case {
        const char* name;
        VZazorRecord first;
        VZazorRecord second;
        // The row finished by the second, and what stays pending.
        float rowLeft;
        float rowRight;
        bool secondPending;
    };
    const Case cases[] = {
        {"two left 0.5 m apart", Gap(-1, 5, 100), Gap(-1, 6, 100.5), 5, -1, true},
        {"left, right 1.0 m", Gap(-1, 5, 100), Gap(1, 7, 101.0), 5, 7, false},
        {"right, left 1.0 m back", Gap(1, 7, 101.0), Gap(-1, 5, 100), 5, 7, false},
        {"left, right 1.01 m", Gap(-1, 5, 100), Gap(1, 7, 101.01), 5, -1, true},
        {"two right at one place", Gap(1, 7, 100), Gap(1, 8, 100), -1, 7, true},
        {"a left gap of 0 mm, left again", Gap(-1, 0, 100), Gap(-1, 6, 100.5), 0, -1, true},
    };
    for (const Case& c : cases) {
        VZazorPairing pairing;
        EXPECT_TRUE(pairing.Add(c.first).empty()) << c.name;
        ASSERT_TRUE(pairing.Pending()) << c.name;
        const std::vector<VZazorRow> rows = pairing.Add(c.second);
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows[0].leftGap, c.rowLeft) << c.name;
        EXPECT_EQ(rows[0].rightGap, c.rowRight) << c.name;
        EXPECT_EQ(rows[0].coordinate, c.first.coordinate) << c.name;
        EXPECT_EQ(pairing.Pending().has_value(), c.secondPending) << c.name;
        if (c.secondPending) {
            EXPECT_EQ(pairing.Pending()->coordinate, c.second.coordinate) << c.name;
        }
    }

    VZazorPairing pairing;
    // Sides 0 and 2 neither make rows nor wait.
    EXPECT_TRUE(pairing.Add(Gap(0, 5, 100)).empty());
    EXPECT_TRUE(pairing.Add(Gap(2, 5, 100)).empty());
    EXPECT_FALSE(pairing.Pending());
}

// The rows of what the ride's extractor makes of its frames: both gaps of
// one frame come left first and make one row, a gap of the other rail
// within a metre of the one before joins its row, one further away starts
// the next; each row keeps the ride values its pictures are asked with.
TEST(RideListRowsTest, GapsFromTheRideExtractorPairIntoRows)
{
    testing_support::ScopedSituation situation(1, -1);
    VMvZazorExtractor extractor(MakeProcessRideContext());
    struct Frame {
        float left, right;
        double coord;
    };
    // A gap of -1 means that frame measured none on that rail. The left gap at 1100 and the right
    // at 1100.75 pair because they are 0.75 m apart. The left at 1200 and the right at 1201.25 are
    // 1.25 m apart, so the left closes alone and the right waits.
    const Frame frames[] = {
        {3, 4, 1000.0}, {5, -1, 1100.0}, {-1, 6, 1100.75}, {7, -1, 1200.0}, {-1, 8, 1201.25},
    };
    VZazorPairing pairing;
    std::vector<VZazorRow> rows;
    int32_t number = 0;
    for (const Frame& f : frames) {
        auto frame = testing_support::MakeFrame(++number, f.coord);
        frame->zazorLeft.value = f.left;
        frame->zazorRight.value = f.right;
        extractor.Put(frame);
        // Records are taken after each Put and fed to the pairing in order. A row appears only
        // when a later record closes it.
        for (const VZazorRecord& record : extractor.TakeRecords())
            for (const VZazorRow& row : pairing.Add(record))
                rows.push_back(row);
    }
    struct Expected {
        float left, right;
        double coord;
    };
    const Expected expected[] = {{3, 4, 1000.0}, {5, 6, 1100.0}, {7, -1, 1200.0}};
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].leftGap, expected[i].left) << i;
        EXPECT_EQ(rows[i].rightGap, expected[i].right) << i;
        EXPECT_EQ(rows[i].coordinate, expected[i].coord) << i;
        // Every row is expected to carry direction 1 and orientation -1, matching the two
        // arguments given to ScopedSituation.
        EXPECT_EQ(rows[i].direction, 1) << i;
        EXPECT_EQ(rows[i].orientation, -1) << i;
    }
    // The end of the part gives up the gap still waiting; the next part
    // pairs afresh.
    const std::optional<VZazorRow> last = pairing.Flush();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->rightGap, 8.0f);
    EXPECT_EQ(last->leftGap, -1.0f);
    EXPECT_FALSE(pairing.Pending());
    EXPECT_FALSE(pairing.Flush());
}

TEST(RideListRowsTest, GapCellsAndTitle)
{
    VZazorRow first = *VZazorRow::FromRecord(Gap(-1, 2.7f, 1234.25));
    // A row built straight from a record has direction 0, unlike the rows from the extractor.
    EXPECT_EQ(first.direction, 0);
    // The cells are km, metres, left gap, right gap, distance to the previous row (empty without
    // one) and counter. The cell rounds 2.7 mm to "3".
    EXPECT_EQ(MakeZazorCells(first, nullptr),
              (std::vector<std::wstring>{L"1", L"1234", L"3", L"", L"", L"4937"}));
    // The title cuts the fraction: 2.7 mm is written "2 мм" and 3.9 mm "3 мм".
    EXPECT_EQ(first.GetTitle(), FormatWayCoord(first.wayCoord) + L": левый 2 мм");

    first.rightGap = 3.9f;
    EXPECT_EQ(first.GetTitle(), FormatWayCoord(first.wayCoord) + L": левый 2 мм; правый 3 мм");
    const VZazorRow right = *VZazorRow::FromRecord(Gap(1, 0.0f, 1200.2));
    EXPECT_EQ(right.GetTitle(), FormatWayCoord(right.wayCoord) + L": правый 0 мм");

    // With the previous row at 1234.25, the distance cell gives 1234.25 - 1200.2 = 34.05, written
    // "34".
    const std::vector<std::wstring> second = MakeZazorCells(right, &first);
    EXPECT_EQ(second[2], L"");
    EXPECT_EQ(second[3], L"0");
    EXPECT_EQ(second[4], L"34");

    // A gap of 0 mm is a gap measured, on either rail.
    const VZazorRow left = *VZazorRow::FromRecord(Gap(-1, 0.0f, 1200.2));
    EXPECT_EQ(left.GetTitle(), FormatWayCoord(left.wayCoord) + L": левый 0 мм");
    EXPECT_EQ(MakeZazorCells(left, nullptr)[2], L"0");
    EXPECT_EQ(MakeZazorCells(left, nullptr)[3], L"");
}

}  // namespace ridelistrows_test
