#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "calclib/detectors/level75.h"
#include "calclib/detectors/leveldetector.h"
#include "calclib/detectors/leveldetector436.h"
#include "calclib/detectors/levelonstraight.h"
#include "calclib/detectors/testing/leveltesting.h"

namespace leveldetector_test {

using namespace testing_support;

VOptionsSpec Spec(const std::wstring& instruction)
{
    VOptionsSpec spec;
    spec.instruction = instruction;
    return spec;
}

// The level `height` over [begin, end], 0 elsewhere.
VShape Box(double begin, double end, double height)
{
    return [=](double x) { return x >= begin && x <= end ? height : 0.0; };
}

std::vector<VOverstepPtr> FeedAndFlush(VDataProcessor<VFramePtr, VOverstepPtr>& stage,
                                       const std::vector<VFramePtr>& frames)
{
    auto out = Feed(stage, frames);
    for (const auto& o : DrainAfterFlush(stage))
        out.push_back(o);
    return out;
}

TEST(LevelOverstepDetector, ShortestRunByInstruction)
{
    struct Case {
        std::wstring instruction;
        double length;
        bool found;
    };
    const Case cases[] = {{L"ЦП-617", 0.5, false},      {L"ЦП-617", 0.75, false},  {L"ЦП-617", 0.995, false},
                          {L"ЦП-617", 1, true},         {L"ЦДИ-436/р", 9.75, false}, {L"ЦДИ-436/р", 9.95, false},
                          {L"ЦДИ-436/р", 10, true}};
    for (const Case& c : cases) {
        VLevelRide ride(Spec(c.instruction));
        VLevelOverstepDetector detector(ride.LevelContext());
        // Two frames of 15 mm (degree 2) the length apart.
        const std::vector<VFramePtr> frames = {MakeLevelFrame(990, 0), MakeLevelFrame(1000, 15),
                                               MakeLevelFrame(1000 + c.length, 15),
                                               MakeLevelFrame(1000 + c.length + 0.25, 0)};
        const auto out = FeedAndFlush(detector, frames);
        ASSERT_EQ(out.size(), c.found ? 1u : 0u) << c.length;
        if (c.found) {
            EXPECT_EQ(out.front()->GetDegree(), 2);
        }
    }
}

TEST(LevelOverstepDetector, DegreesFourToTwoButNotOne)
{
    struct Case {
        double level;
        int64_t degree;  // 0: none
    };
    for (const Case& c : {Case{28, 4}, Case{-28, 4}, Case{22, 3}, Case{15, 2}, Case{10, 0}}) {
        VLevelRide ride(Spec(L"ЦП-515"));
        VLevelOverstepDetector detector(ride.LevelContext());
        const auto out = FeedAndFlush(detector, MakeLevelFrames(990, 1030, 0.25, Box(1000, 1020, c.level)));
        ASSERT_EQ(out.size(), c.degree ? 1u : 0u) << c.level;
        if (c.degree) {
            EXPECT_EQ(out.front()->GetDegree(), c.degree);
        }
    }
}

TEST(LevelOverstepDetector, RunsEndAtTheirBandTheZeroLevelAndInvalidPoints)
{
    VLevelRide ride(Spec(L"ЦП-515"));
    // The zero level 5 from 1000: a level of 20 reads 15 there.
    ride.track.Set(&VTrackSituation::GetLevelZero, 5, 1000);
    VLevelOverstepDetector detector(ride.LevelContext());
    auto frames = MakeLevelFrames(990, 1060, 0.25, [](double x) {
        if (x >= 1000 && x < 1020)
            return 20.0;  // degree 2 (15)
        if (x >= 1020 && x < 1030)
            return 27.0;  // degree 3 (22)
        if (x >= 1030 && x <= 1050)
            return 20.0;
        return 0.0;
    });
    // A corrupt frame at 1040 and a side-track frame at 1045 end the run.
    frames[4 * 50]->level.corrupt = true;
    frames[4 * 55]->sideway = true;
    const auto out = Feed(detector, frames);
    // All closed during the data: the last by the first point back at 0.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_TRUE(DrainAfterFlush(detector).empty());
    struct Expected {
        int64_t degree;
        double begin;
        double end;
    };
    const Expected expected[] = {
        {2, 1000, 1019.75}, {3, 1020, 1029.75}, {2, 1030, 1039.75}, {2, 1040.25, 1044.75}, {2, 1045.25, 1050}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(out[i]->GetDegree(), expected[i].degree) << i;
        EXPECT_EQ(out[i]->GetData().begin, expected[i].begin) << i;
        EXPECT_EQ(out[i]->GetData().end, expected[i].end) << i;
        EXPECT_EQ(out[i]->GetValue(), expected[i].degree == 3 ? 22 : 15) << i;
    }
    // A record handed in leaves unchanged.
    const VOverstepPtr given = MakeOverstepAt(5);
    detector.PutRecord(given);
    EXPECT_EQ(TakeAll(detector), std::vector<VOverstepPtr>{given});
}

TEST(LevelOverstepDetector, ARunEndsAThousandMetresFromItsFirstPoint)
{
    VLevelRide ride(Spec(L"ЦП-515"));
    VLevelOverstepDetector detector(ride.LevelContext());
    const auto out = FeedAndFlush(detector, MakeLevelFrames(999, 2101, 0.25, Box(1000, 2100, 22)));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->GetData().begin, 1000);
    EXPECT_EQ(out[0]->GetData().end, 2000);
    // The point 1000.25 m from the first belongs to neither run.
    EXPECT_EQ(out[1]->GetData().begin, 2000.5);
    EXPECT_EQ(out[1]->GetData().end, 2100);
    EXPECT_EQ(out[1]->GetDegree(), 3);
}

// A degree-2 level of 15 mm over [1000, 1100]: the zero level follows a
// distortion dip of the measured level at 1046 to 1054, so the level less
// the zero level stays 15 through it.
void PrepareLevelThroughDistortion(VLevelRide& ride, double depth)
{
    const VShape dip = Dip(1046, 4, depth);
    ride.track.Set(&VTrackSituation::GetLevelZero, -15, 1000);
    for (double x = 1045; x <= 1055; x += 0.25)
        ride.track.Set(&VTrackSituation::GetLevelZero, dip(x) - 15, x);
    ride.track.Set(&VTrackSituation::GetLevelZero, 0, 1100.1);
}

// Shallow distortions (degree 1, levels too small for a level record) on
// both sides push the distortions before them out of the detector's chain,
// whichever way the ride runs.
VShape LaterDistortions()
{
    return Sum({Dip(800, 4, 9.4), Dip(860, 4, 9.4), Dip(1200, 4, 9.4), Dip(1260, 4, 9.4)});
}

std::vector<VFramePtr> LevelThroughDistortionFrames(double depth)
{
    return MakeLevelFrames(400, 1700, 0.25, Sum({Trend(0.001), Dip(1046, 4, depth), LaterDistortions()}));
}

std::vector<VOverstepPtr> LevelRecords(const std::vector<VOverstepPtr>& records)
{
    std::vector<VOverstepPtr> levels;
    for (const auto& r : records)
        if (r->GetType() == 9)
            levels.push_back(r);
    return levels;
}

TEST(LevelAnalyser, DistortionsOfDegree2AndMoreSplitLevelRuns)
{
    struct Case {
        double depth;
        bool backward;
        size_t levels;
    };
    // 13 mm is a degree-2 distortion at 120/80, 9.4 mm one of degree 1.
    for (const Case& c : {Case{13, false, 2}, Case{9.4, false, 1}, Case{13, true, 2}}) {
        VLevelRide ride(Spec(L"ЦП-515"));
        PrepareLevelThroughDistortion(ride, c.depth);
        // The ride's direction of travel, as the geometry detector sets it.
        ride.track.Set(&VTrackSituation::GetMoveDirection, c.backward ? -1 : 1);
        VLevelAnalyser analyser(ride.LevelContext());
        auto frames = LevelThroughDistortionFrames(c.depth);
        if (c.backward)
            std::reverse(frames.begin(), frames.end());
        // A frame without a place, well away from the level run, neither
        // assesses nor sets the direction.
        frames[40]->absCoord = frames[40]->correctedAbsCoord = std::numeric_limits<double>::quiet_NaN();
        const auto during = Feed(analyser, frames);
        // Only distortions leave during the data.
        ASSERT_FALSE(during.empty());
        EXPECT_TRUE(LevelRecords(during).empty());
        for (const auto& d : during)
            EXPECT_EQ(d->GetType(), 11u);
        const auto levels = LevelRecords(DrainAfterFlush(analyser));
        ASSERT_EQ(levels.size(), c.levels) << c.depth << " " << c.backward;
        for (const auto& r : levels) {
            EXPECT_EQ(r->GetDegree(), 2);
            EXPECT_EQ(r->GetRange().begin == 1000 || r->GetRange().end == 1100, true);
        }
        if (c.levels == 2) {
            // The frames of the kept distortion belong to neither record: each
            // record stops at the frame next to it.
            std::vector<VInterval> kept;
            for (const auto& d : during)
                if (d->GetDegree() >= 2)
                    kept.push_back(d->GetRange());
            ASSERT_EQ(kept.size(), 1u);
            const double before = c.backward ? kept[0].end + 0.25 : kept[0].begin - 0.25;
            const double after = c.backward ? kept[0].begin - 0.25 : kept[0].end + 0.25;
            EXPECT_EQ(levels[0]->GetData().end, before);
            EXPECT_EQ(levels[1]->GetData().begin, after);
        }
    }
}

TEST(LevelAnalyser, LevelRecordsOnlyAtFlushAndFinish)
{
    struct Case {
        double to;        // the last frame
        bool finishFirst;
        size_t afterFinish;
        size_t afterFlush;
    };
    // A degree-2 run over [1000, 1100].
    // The run is closed by the frame at 1100.25, released once the newest
    // frame lies more than 250 m beyond it.
    const Case cases[] = {
        {1200, true, 0, 1},      // the run lies in the last 250 m: held back at Finish
        {1350.25, true, 0, 1},   // 250 m: not yet
        {1350.5, true, 1, 0},    // 250.25 m: released and closed before Finish
        {1200, false, 0, 1},     // Flush alone
    };
    for (const Case& c : cases) {
        VLevelRide ride(Spec(L"ЦП-515"));
        ride.track.Set(&VTrackSituation::GetLevelZero, -15, 1000);
        ride.track.Set(&VTrackSituation::GetLevelZero, 0, 1100.1);
        VLevelAnalyser analyser(ride.LevelContext());
        const auto frames = MakeLevelFrames(900, c.to, 0.25, Trend(0.001));
        const auto during = Feed(analyser, frames);
        EXPECT_TRUE(LevelRecords(during).empty());
        EXPECT_EQ(analyser.GetHeldFrameCount(), frames.size());
        if (c.finishFirst) {
            EXPECT_EQ(LevelRecords(DrainAfterFinish(analyser)).size(), c.afterFinish) << c.to;
            EXPECT_GT(analyser.GetHeldFrameCount(), 900u);
        }
        EXPECT_EQ(LevelRecords(DrainAfterFlush(analyser)).size(), c.afterFlush) << c.to;
        EXPECT_EQ(analyser.GetHeldFrameCount(), 0u);
    }
}

TEST(LevelAnalyser, APassedDistortionDoesNotCutTheReturn)
{
    VLevelRide ride(Spec(L"ЦП-515"));
    const double depth = 13;
    const VShape dip = Dip(1046, 4, depth);
    for (double x = 1045; x <= 1055; x += 0.25)
        ride.track.Set(&VTrackSituation::GetLevelZero, dip(x), x);
    ride.track.Set(&VTrackSituation::GetLevelZero, 0, 1055.1);
    VLevelAnalyser analyser(ride.LevelContext());
    // Forward over the distortion; the level less the zero level stays 0.
    Feed(analyser, MakeLevelFrames(900, 1700, 0.25, Sum({Trend(0.001), dip, LaterDistortions()})));
    auto first = DrainAfterFlush(analyser);
    EXPECT_TRUE(LevelRecords(first).empty());
    EXPECT_EQ(analyser.GetKeptDistortionCount(), 0u);
    // Back over the same place with a degree-2 level whose ramps are too
    // long for a distortion, on a plain zero level.
    for (double x = 1045; x <= 1055; x += 0.25)
        ride.track.Set(&VTrackSituation::GetLevelZero, 0.0, x);
    auto back = Feed(analyser, MakeLevelFrames(1699.75, 800, 0.25, Sum({Trend(0.001), Plateau(1000, 1100, 15, 40)})));
    auto levels = LevelRecords(DrainAfterFlush(analyser));
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_TRUE(levels.front()->GetRange().Contains(1050));
    EXPECT_EQ(levels.front()->GetDegree(), 2);
}

TEST(LevelAnalyser, KeptDistortionsStayFewOnALongRide)
{
    VLevelRide ride(Spec(L"ЦП-515"));
    VLevelAnalyser analyser(ride.LevelContext());
    // A degree-2 distortion every 400 m over 6 km, flushed every kilometre.
    auto shape = [](double x) {
        const double at = std::fmod(x, 400.0);
        return 0.001 * x + Dip(100, 4, 13)(at);
    };
    size_t distortions = 0;
    size_t most = 0;
    for (int km = 0; km < 6; ++km) {
        distortions += Feed(analyser, MakeLevelFrames(km * 1000.0, km * 1000.0 + 999.75, 0.25, shape)).size();
        distortions += DrainAfterFlush(analyser).size();
        most = std::max(most, analyser.GetKeptDistortionCount());
    }
    EXPECT_GE(distortions, 10u);
    EXPECT_LE(most, 4u);
}

TEST(LevelOverstepDetector436, ShortHigherDegreesJoinTheirNeighbours)
{
    struct Case {
        double highFrom;
        double highTo;
        std::vector<double> lengths;
        std::vector<int64_t> degrees;
    };
    const Case cases[] = {
        {1028, 1031.75, {60}, {2}},
        {1024, 1035.75, {24, 12, 24}, {2, 3, 2}},
    };
    for (const Case& c : cases) {
        VLevelRide ride;
        VLevelOverstepDetector436 detector(ride.LevelContext());
        const auto out = FeedAndFlush(detector, MakeLevelFrames(990, 1070, 0.25, [&](double x) {
            if (x >= c.highFrom && x <= c.highTo)
                return 22.0;
            return x >= 1000 && x <= 1060 ? 15.0 : 0.0;
        }));
        ASSERT_EQ(out.size(), c.lengths.size()) << c.highTo - c.highFrom;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i]->GetLength(), c.lengths[i]) << i;
            EXPECT_EQ(out[i]->GetDegree(), c.degrees[i]) << i;
        }
        // The joined record's value comes from its own points only.
        if (out.size() == 1) {
            EXPECT_EQ(out[0]->GetValue(), 15);
            EXPECT_EQ(out[0]->GetData().begin, 1000);
            EXPECT_EQ(out[0]->GetData().end, 1060);
        }
    }
}

TEST(LevelOverstepDetector436, EdgesOfTheJoins)
{
    struct Case {
        double base;    // over [1000, 1060]
        double middle;  // over [1020, 1020 + length)
        double length;
        bool sideTrack;  // a frame on a side track at 1030
        std::vector<int64_t> degrees;
    };
    // A piece of d metres holds points over d - 0.25 m: 9.5 m has the
    // extent 9, 10 m the extent 10, 19.5 m 19 and 20 m 20.
    const Case cases[] = {
        {22, 28, 9.5, false, {3}},         {22, 28, 10, false, {3, 4, 3}},
        {15, 22, 9.5, false, {2}},         {15, 22, 10, false, {2, 3, 2}},
        {10, 15, 19.5, false, {1}},        {10, 15, 20, false, {1, 2, 1}},
        // Below the degree-1 band the episode ends: two episodes.
        {15, 5, 2, false, {2, 2}},
        // So does a frame on a side track.
        {15, 15, 2, true, {2, 2}},
    };
    for (const Case& c : cases) {
        VLevelRide ride;
        VLevelOverstepDetector436 detector(ride.LevelContext());
        auto frames = MakeLevelFrames(990, 1070, 0.25, [&](double x) {
            if (x >= 1020 && x < 1020 + c.length)
                return c.middle;
            return x >= 1000 && x <= 1060 ? c.base : 0.0;
        });
        if (c.sideTrack)
            frames[4 * 40]->sideway = true;
        std::vector<int64_t> degrees;
        for (const auto& o : FeedAndFlush(detector, frames))
            degrees.push_back(o->GetDegree());
        EXPECT_EQ(degrees, c.degrees) << c.base << " " << c.middle << " " << c.length;
    }
}

TEST(LevelOverstepDetector436, ShortDegree1EndsAreDropped)
{
    struct Case {
        double lead;   // degree-1 metres before the degree-2 stretch
        double trail;  // and after it
        std::vector<int64_t> degrees;
    };
    // A piece of d metres holds points over d - 0.25 m, its extent rounded:
    // 19.5 m gives 19, 20 m gives 20.
    const Case cases[] = {{10, 25, {2, 1}}, {19.5, 20, {2, 1}}, {20, 19.5, {1, 2}}, {0, 0, {2}}};
    for (const Case& c : cases) {
        VLevelRide ride;
        VLevelOverstepDetector436 detector(ride.LevelContext());
        const double start = 1000 - c.lead;
        const double stop = 1040 + c.trail;
        const auto out = FeedAndFlush(detector, MakeLevelFrames(950, 1100, 0.25, [&](double x) {
            if (x >= 1000 && x <= 1040)
                return 15.0;
            return x >= start && x <= stop ? 10.0 : 0.0;
        }));
        std::vector<int64_t> degrees;
        for (const auto& o : out)
            degrees.push_back(o->GetDegree());
        EXPECT_EQ(degrees, c.degrees) << c.lead << " " << c.trail;
    }
    // An episode that never leaves degree 1 gives something only from 20 m.
    for (double length : {19.25, 19.5}) {
        VLevelRide ride;
        VLevelOverstepDetector436 detector(ride.LevelContext());
        const auto out = FeedAndFlush(detector, MakeLevelFrames(990, 1050, 0.25, Box(1000, 1000 + length, 10)));
        EXPECT_EQ(out.size(), length > 19.25 ? 1u : 0u) << length;
    }
}

TEST(LevelOverstepDetector436, WithoutADegree1BandOnlyInvalidZeroOrFlushEnd)
{
    // At 10 km/h there is no degree-1 row: the episode holds for any level
    // that differs from the zero level at all.
    enum class End { Zero, Invalid, Small };
    for (End end : {End::Zero, End::Invalid, End::Small}) {
        VLevelRide ride;
        ride.SetSpeeds(VSpeeds(10, 10));
        VLevelOverstepDetector436 detector(ride.LevelContext());
        // 40 mm (degree 3) for 10 m, 1 mm for 30 m, 40 mm for 10 m.
        auto frames = MakeLevelFrames(1000, 1050, 0.25, [](double x) { return x < 1010 || x >= 1040 ? 40.0 : 1.0; });
        EXPECT_TRUE(Feed(detector, frames).empty());
        auto last = MakeLevelFrame(1050.25, end == End::Small ? 0.5 : 0.0);
        if (end == End::Invalid) {
            last->level.corrupt = true;
            last->computed[VMvParameter::kMidLevel].corrupt = true;
        }
        detector.Put(last);
        auto out = TakeReady(detector);
        if (end == End::Small) {
            EXPECT_TRUE(out.empty());
            out = DrainAfterFlush(detector);
        }
        // The two degree-3 runs with nothing between them become one.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]->GetDegree(), 3);
        EXPECT_EQ(out[0]->GetData().begin, 1000);
        EXPECT_EQ(out[0]->GetData().end, 1050);
    }
}

TEST(Level75OverstepDetector, RunsOnUncorrectedSwitches)
{
    struct Case {
        double between;  // the level between two stretches of 80 mm
        bool corrected;
        size_t records;
    };
    const Case cases[] = {{74.9, false, 1}, {75.2, false, 2}, {0, false, 1}, {80, true, 0}};
    for (const Case& c : cases) {
        VLevelRide ride;
        ride.levels.switches.push_back({VInterval(990, 1040, true, true), c.corrected});
        VLevel75OverstepDetector detector(ride.LevelContext());
        const auto frames = MakeLevelFrames(990, 1040, 0.25, [&](double x) {
            if (x >= 1000 && x < 1010)
                return 80.0;
            if (x >= 1010 && x < 1020)
                return c.between;
            return x >= 1020 && x < 1030 ? -80.0 : 0.0;
        });
        const auto out = FeedAndFlush(detector, frames);
        ASSERT_EQ(out.size(), c.records) << c.between;
        for (const auto& o : out) {
            EXPECT_EQ(o->GetType(), 85u);
            EXPECT_EQ(o->GetRestrictedSpeeds(), VSpeeds(0, 0));
        }
        if (c.records == 1) {
            EXPECT_EQ(out[0]->GetData().begin, 1000);
            EXPECT_EQ(out[0]->GetData().end, 1029.75);
        }
    }
    // Only runs longer than 5 m.
    for (double length : {5.0, 5.25}) {
        VLevelRide ride;
        ride.levels.switches.push_back({VInterval(990, 1040, true, true), false});
        VLevel75OverstepDetector detector(ride.LevelContext());
        const auto out = FeedAndFlush(detector, MakeLevelFrames(990, 1040, 0.25, Box(1000, 1000 + length, 80)));
        EXPECT_EQ(out.size(), length > 5 ? 1u : 0u) << length;
    }
}

TEST(LevelOnStraightOverstepDetector, ZeroLevelAboveThePassportNorm)
{
    struct Case {
        double zeroLevel;
        int planKind;
        size_t records;
    };
    // At 120 km/h: 13 + 3 > 15 holds, 12 + 3 does not.
    for (const Case& c : {Case{13, 1, 1}, Case{12, 1, 0}, Case{-13, 1, 1}, Case{13, 3, 0}}) {
        VLevelRide ride;
        ride.track.Set(&VTrackSituation::GetLevelZero, c.zeroLevel, 1000);
        ride.track.Set(&VTrackSituation::GetLevelZero, 0, 1030.1);
        ride.levels.From(900).planKind = c.planKind;
        VLevelOnStraightOverstepDetector detector(ride.LevelContext());
        const auto out = FeedAndFlush(detector, MakeLevelFrames(990, 1050, 0.25, Constant(0)));
        ASSERT_EQ(out.size(), c.records) << c.zeroLevel;
        if (c.records) {
            EXPECT_EQ(out[0]->GetType(), 10082u);
            EXPECT_EQ(out[0]->GetValue(), std::fabs(c.zeroLevel));
            EXPECT_EQ(out[0]->GetLength(), 30);
        }
    }
}

}  // namespace leveldetector_test
