/*
 * Tests DIFF_WIDTH, NSHAB_SDMI, ZSHP_SDMI and the DIFF_WIDTH_OVERSTEP list on small rides built in
 * memory. The fixture fills channels point by point through FillParameter and adds curve marking
 * by hand. Each test then loads a code through the data set and reads back values, corrupt flags,
 * or the begin and end of each overstep. Every case builds a new ride, so the channels and data
 * set options of one case never reach the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/log.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/smallride.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace diffwidth_test {

using namespace testing_support;

class DiffWidth : public ::testing::Test {
protected:
    // scoped_ is a member, so it is built before SetUp runs, and the options set here are made
    // within its scope.
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        VSingleton<VCalcOptions>::SetInitialized();
    }

    static void Constant(VDataSet& ds, int32_t code, double value)
    {
        FillParameter(ds, code, [value](uint64_t) { return value; });
    }

    // A curve of the radius between its second and third plan marks, the
    // model rising from 0 over the first ten points (a transition) unless
    // the curve starts at full curvature.
    static void AddCurve(VDataSet& ds, uint64_t from, uint64_t to, double radius, bool fullAtEnds = false)
    {
        // v is 50000 / radius: 600 m gives about 83.33, and 2000 m gives 25.
        const double v = 50000 / radius;
        VCurve curve;
        curve.AddPlanMark(from, fullAtEnds ? v : 0);
        curve.AddPlanMark(from + 10, v);
        curve.AddPlanMark(to - 10, v);
        curve.AddPlanMark(to, fullAtEnds ? v : 0);
        // The list is marked loaded and changed; ListNeedsItsInputs shows that a
        // DIFF_WIDTH_OVERSTEP load needs a loaded curve list.
        VCurveList& list = ds.GetCurveList(CURVE_MARKS);
        list.Add(curve);
        list.SetLoaded(std::wstring());
        ds.MarkChanged(CURVE_MARKS);
    }

    // An empty curve marking that is still loaded, which is enough for DIFF_WIDTH_OVERSTEP to
    // load.
    static void NoCurves(VDataSet& ds)
    {
        ds.GetCurveList(CURVE_MARKS).SetLoaded(std::wstring());
        ds.MarkChanged(CURVE_MARKS);
    }

    // DIFF_WIDTH as given, value at the points of [from, to], base elsewhere.
    static void SetDiff(VDataSet& ds, uint64_t from, uint64_t to, double value, double base = 0)
    {
        // Both ends are included: SetDiff(ds, 100, 106, 7) sets the seven points 100 to 106.
        FillParameter(ds, DIFF_WIDTH, [=](uint64_t i) { return i >= from && i <= to ? value : base; });
    }

    // The begin and end of each DIFF_WIDTH_OVERSTEP item, in list order, compared by the tests as
    // point indices.
    static std::vector<std::pair<double, double>> Spans(VDataSet& ds)
    {
        std::vector<std::pair<double, double>> spans;
        for (const VOverstepPtr& o : ds.GetDerivedOversteps(DIFF_WIDTH_OVERSTEP).oversteps)
            spans.emplace_back(o->GetData().begin, o->GetData().end);
        return spans;
    }

    ScopedOptions scoped_;
};

TEST_F(DiffWidth, SpreadAndDeviationOfTheUsableChannels)
{
    struct Channel {
        int32_t code;
        double value;
    };
    const struct {
        const char* what;
        std::vector<Channel> channels;
        const wchar_t* usePpr;
        double diff;    // -1: 0 and corrupt
        double nshab;   // -1: 0 and corrupt
    } cases[] = {
        {"only WIDTH", {{WIDTH, 1520}}, L"Да", -1, -1},
        {"two means", {{WIDTH, 1520}, {WIDTH_FRONT, 1526}}, L"Да", 6, 3},
        {"three equal means", {{WIDTH, 1520}, {WIDTH_FRONT, 1520}, {WIDTH_BACK, 1520}}, L"Да", 0, 0},
        {"PPR_WIDTH counts", {{WIDTH, 1520}, {PPR_WIDTH, 1530}}, L"Да", 10, 5},
        {"PPR_WIDTH left out", {{WIDTH, 1520}, {PPR_WIDTH, 1530}}, L"Нет", -1, -1},
    };
    // DIFF_WIDTH is the largest usable channel minus the smallest, and NSHAB_SDMI is half of it in
    // every case: 1526 - 1520 = 6, and half is 3. One usable channel gives no spread, so both come
    // out corrupt; with DIFF_WIDTH_USE_PPR set to "Нет", PPR_WIDTH is dropped and WIDTH stands
    // alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto ds = MakeSmallRide(100);
        SetDataSetCalcOption(*ds, L"DIFF_WIDTH_USE_PPR", c.usePpr);
        for (const Channel& channel : c.channels)
            Constant(*ds, channel.code, channel.value);
        ASSERT_TRUE(ds->Load(DIFF_WIDTH)) << ds->GetLastMessage();
        ASSERT_TRUE(ds->Load(NSHAB_SDMI)) << ds->GetLastMessage();
        for (const int32_t code : {DIFF_WIDTH, NSHAB_SDMI}) {
            const double expected = code == DIFF_WIDTH ? c.diff : c.nshab;
            const VParameter& p = ds->GetParameter(code);
            ASSERT_EQ(p.GetCount(), 100u);
            // Points 10, 50 and 89 lie more than five points from both ends, where the next test
            // shows the results change.
            for (const uint64_t i : {10u, 50u, 89u}) {
                EXPECT_EQ(p.GetCorrupt(i), expected < 0) << code << " at " << i;
                EXPECT_NEAR(p.GetItem(i), expected < 0 ? 0 : expected, 1e-4) << code << " at " << i;
            }
        }
    }
}

// A corrupt point removes its channel from every window over it; a window
// that leaves the ride: NSHAB_SDMI has no value, DIFF_WIDTH holds it at the ends.
TEST_F(DiffWidth, CorruptPointsAndTheEndsOfTheRide)
{
    auto ds = MakeSmallRide(100);
    Constant(*ds, WIDTH, 1520);
    Constant(*ds, WIDTH_FRONT, 1520);
    // WIDTH_BACK is 6 above the others everywhere, but corrupt at point 50.
    FillParameter(*ds, WIDTH_BACK, [](uint64_t) { return 1526.0; }, [](uint64_t i) { return i == 50; });
    ASSERT_TRUE(ds->Load(DIFF_WIDTH));
    ASSERT_TRUE(ds->Load(NSHAB_SDMI));
    const VParameter& diff = ds->GetParameter(DIFF_WIDTH);
    const VParameter& nshab = ds->GetParameter(NSHAB_SDMI);
    const struct {
        uint64_t at;
        double diff;
    } points[] = {{44, 6}, {45, 0}, {50, 0}, {55, 0}, {56, 6}};
    for (const auto& p : points) {
        EXPECT_FLOAT_EQ(diff.GetItem(p.at), p.diff) << p.at;
        EXPECT_FALSE(diff.GetCorrupt(p.at)) << p.at;
    }
    // Point 2's window would start at -3, yet DIFF_WIDTH still gives 6 and is not corrupt.
    EXPECT_FLOAT_EQ(diff.GetItem(2), 6);
    EXPECT_FALSE(diff.GetCorrupt(2));
    // NSHAB_SDMI needs its whole window: point 4 would need -1 and point 96 would need 101, while
    // point 5 (0 to 10) is complete.
    for (const uint64_t i : {2u, 4u, 96u}) {
        EXPECT_TRUE(nshab.GetCorrupt(i)) << i;
        EXPECT_EQ(nshab.GetItem(i), 0) << i;
    }
    EXPECT_FALSE(nshab.GetCorrupt(5));
}

TEST_F(DiffWidth, ZshpNeedsAllItsInputsAndIsCentred)
{
    auto ds = MakeSmallRide(200);
    for (const int32_t code : {RKV_RIGHT, BK_LEFT, BK_RIGHT, RICH_LEFT, RICH_RIGHT, PIT_RIGHT})
        Constant(*ds, code, 1);
    FillParameter(*ds, PIT_LEFT, [](uint64_t) { return 1.0; }, [](uint64_t i) { return i == 150; });
    // RKV_LEFT is not filled yet, so the load fails, and the message carries that reason.
    EXPECT_FALSE(ds->Load(ZSHP_SDMI));
    EXPECT_EQ(ds->GetLastMessage(),
              VDataSet::MakeNotLoadedMessage(ZSHP_SDMI, L"Необходимый параметр не загружен"));

    // A bump of 10 on one input over points 95 to 105.
    FillParameter(*ds, RKV_LEFT, [](uint64_t i) { return i >= 95 && i <= 105 ? 11.0 : 1.0; });
    ASSERT_TRUE(ds->Load(ZSHP_SDMI)) << ds->GetLastMessage();
    const VParameter& z = ds->GetParameter(ZSHP_SDMI);
    // Centred means the mean over the defined points is about zero; points 20 and 180, far from
    // the bump, agree with each other.
    EXPECT_NEAR(z.GetMeanOfDefined(), 0, 1e-4);
    EXPECT_GT(z.GetItem(100), z.GetItem(20) + 1) << "the rail head rises there";
    EXPECT_NEAR(z.GetItem(20), z.GetItem(180), 1e-4);
    // PIT_LEFT's corrupt point 150 spoils points 145 to 155, five on each side, and no further.
    EXPECT_TRUE(z.GetCorrupt(145));
    EXPECT_TRUE(z.GetCorrupt(155));
    EXPECT_FALSE(z.GetCorrupt(144));
    EXPECT_FALSE(z.GetCorrupt(156));
}

TEST_F(DiffWidth, RunsInCurvesUnderTheInstruction)
{
    const struct {
        const char* what;
        const wchar_t* limit;
        double radius;
        uint64_t to;    // the run of 7 mm from point 100
        double value;
        size_t found;
    } cases[] = {
        {"4 m in 600 m", L"ЦДИ-436/р", 600, 104, 7, 0},
        {"6 m in 600 m", L"ЦДИ-436/р", 600, 106, 7, 1},
        {"6 m in 700 m", L"ЦДИ-436/р", 700, 106, 7, 0},
        {"exactly 5 m", L"ЦДИ-436/р", 600, 105, 7, 0},
        {"6 m in 648 m", L"ЦДИ-436/р", 648, 106, 7, 1},
        {"6 m in 652 m", L"ЦДИ-436/р", 652, 106, 7, 0},
        {"6 m in 649.5 m", L"ЦДИ-436/р", 649.5, 106, 7, 1},
        {"6 m in 650.5 m", L"ЦДИ-436/р", 650.5, 106, 7, 0},
        {"6 m of 5 mm", L"ЦДИ-436/р", 600, 106, 5, 0},
        {"6 m of 5.5 mm rounds up", L"ЦДИ-436/р", 600, 106, 5.5, 1},
        {"\"-\" as the instruction", L"-", 600, 106, 7, 1},
        {"1 m of 4 mm in 2000 m under 3", L"3", 2000, 101, 4, 1},
        {"3 mm under 3", L"3", 2000, 101, 3, 0},
    };
    // Under the default instruction, a run over points 100 to 106 is found but 100 to 105 is not.
    // The radius limit lies between 649.5 and 650.5. A value of 5 is not enough, while 5.5 is
    // found. "-" behaves like the default here; under "3", a run over 100 to 101 of 4 in a 2000 m
    // curve is found, but 3 is not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto ds = MakeSmallRide(400);
        SetDataSetCalcOption(*ds, L"MAX_DIFF_WIDTH", c.limit);
        AddCurve(*ds, 50, 350, c.radius);
        SetDiff(*ds, 100, c.to, c.value);
        ASSERT_TRUE(ds->Load(DIFF_WIDTH_OVERSTEP)) << ds->GetLastMessage();
        const auto spans = Spans(*ds);
        ASSERT_EQ(spans.size(), c.found);
        if (c.found == 1) {
            // The overstep spans exactly the filled points, from 100 to c.to.
            EXPECT_EQ(spans[0], std::make_pair(100.0, static_cast<double>(c.to)));
        }
    }
}

TEST_F(DiffWidth, RunGoesOnAcrossStraightsAndToTheEndOfTheRide)
{
    auto ds = MakeSmallRide(400);
    // A 10-point straight between 120 and 130 parts the first two curves; the third curve runs at
    // full value to the last point, 399.
    AddCurve(*ds, 50, 120, 600);
    AddCurve(*ds, 130, 200, 600);
    AddCurve(*ds, 300, 399, 600, true);
    FillParameter(*ds, DIFF_WIDTH, [](uint64_t i) { return (i >= 105 && i <= 150) || i >= 380 ? 7.0 : 0.0; });
    ASSERT_TRUE(ds->Load(DIFF_WIDTH_OVERSTEP)) << ds->GetLastMessage();
    const auto spans = Spans(*ds);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0], std::make_pair(105.0, 150.0)) << "measured from its first point";
    EXPECT_EQ(spans[1], std::make_pair(380.0, 399.0)) << "the run open at the last point";
}

TEST_F(DiffWidth, MeanOnStraights)
{
    const struct {
        const char* what;
        double straight;
        bool curveEverywhere;
        bool inNorm;
        const wchar_t* message;
    } cases[] = {
        {"exactly 2.0", 2.0, false, true, L""},
        {"above 2.0", 2.1, false, false,
         L"Средние отжатия на прямых участках больше порога. Требуется проверка аппаратуры. [2.1 мм]"},
        {"no straights", 0, true, false,
         L"Средние отжатия на прямых участках не проверены: на прямых нет ни одной точки"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto ds = MakeSmallRide(400);
        // With the curve over 100 to 300, the straights are the points outside it. A curve over
        // the whole ride leaves none, so the mean goes unchecked and the list is not in norm.
        if (c.curveEverywhere)
            AddCurve(*ds, 0, 399, 600, true);
        else
            AddCurve(*ds, 100, 300, 600);
        // The same value in the curve, too small for a run there.
        FillParameter(*ds, DIFF_WIDTH, [&](uint64_t) { return c.straight; });
        ASSERT_TRUE(ds->Load(DIFF_WIDTH_OVERSTEP)) << ds->GetLastMessage();
        const VDiffWidthOverstepList& list = ds->GetDiffWidthOverstepList();
        // 2.0 is in norm and 2.1 is not, so the limit of 2.0 is included; the message carries the
        // mean in brackets.
        EXPECT_EQ(list.IsStraightsInNorm(), c.inNorm);
        EXPECT_EQ(list.GetMessage(), c.message);
        if (c.inNorm)
            EXPECT_TRUE(log.Contains(VLOG_DEBUG, L"Средние отжатия на прямых участках [2.0 мм]"));
        else
            EXPECT_TRUE(log.Contains(VLOG_WARN, c.message));
    }
}

TEST_F(DiffWidth, ListNeedsItsInputs)
{
    auto ds = MakeSmallRide(100);
    SetDiff(*ds, 0, 0, 0);
    // Without any curve marking the load fails and the list stays unloaded.
    EXPECT_FALSE(ds->Load(DIFF_WIDTH_OVERSTEP)) << "no curve marking";
    EXPECT_FALSE(ds->GetDerivedOversteps(DIFF_WIDTH_OVERSTEP).loaded);
    NoCurves(*ds);
    EXPECT_TRUE(ds->Load(DIFF_WIDTH_OVERSTEP)) << ds->GetLastMessage();
    EXPECT_TRUE(ds->GetDerivedOversteps(DIFF_WIDTH_OVERSTEP).loaded);
}

}  // namespace diffwidth_test
