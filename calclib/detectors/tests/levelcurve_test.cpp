/*
 * Tests the level detectors that turn a stream of frames into records: the level-150 detector, the
 * reverse level detector on switches and the passport level detector, each checked for its
 * expected type code, extent, value and speed restriction. Each test sets the fake track and level
 * facts on a VLevelRide, builds the detector from ride.LevelContext() and feeds frames every 0.25
 * m whose level is shaped by Pieces. FeedAndFlush collects what a detector emits while it is fed
 * and then whatever flushing releases. Side-track frames, switch bounds, plan sign and the level
 * source decide where runs start, end or join.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/levelcurve.h"
#include "calclib/detectors/testing/leveltesting.h"
#include "calclib/intake/mvparameter.h"

namespace levelcurve_test {

using namespace testing_support;

// Records emitted during feeding come first, then those left until the flush, in their emitted
// order.
std::vector<VOverstepPtr> FeedAndFlush(VDataProcessor<VFramePtr, VOverstepPtr>& stage,
                                       const std::vector<VFramePtr>& frames)
{
    auto out = Feed(stage, frames);
    for (const auto& o : DrainAfterFlush(stage))
        out.push_back(o);
    return out;
}

// Pieces of the level: from each key on, the value, up to the next key.
VShape Pieces(std::map<double, double> pieces)
{
    // A step function: upper_bound finds the first key above x and the value of the key before it
    // applies, with 0 before the first key. For {1000: 149, 1010: 0}, x = 1005 gives 149, and x =
    // 990 or 1010 gives 0.
    return [pieces](double x) {
        auto it = pieces.upper_bound(x);
        return it == pieces.begin() ? 0.0 : std::prev(it)->second;
    };
}

struct Level150Case {
    std::map<double, double> pieces;
    // The expected RestrictsSpeed of each emitted record, in order.
    std::vector<bool> restricts;  // of the records in order
};

std::vector<VOverstepPtr> RunLevel150(VLevelRide& ride, const std::map<double, double>& pieces)
{
    // Detector condition makers built from this ride's context, kept for the duration of the run.
    VScopedConditionMakers makers(std::make_shared<VDetectorConditionMakers>(ride.Context()));
    VLevel150OverstepDetector detector(ride.LevelContext());
    return FeedAndFlush(detector, MakeLevelFrames(990, 1050, 0.25, Pieces(pieces)));
}

TEST(Level150OverstepDetector, NearAndHighRunsJoinedAroundShortHighPieces)
{
    // At 149 and at 150 the record does not restrict, and at 151 it does.
    const Level150Case cases[] = {
        {{{1000, 149}, {1010, 0}}, {false}},
        {{{1000, 150}, {1010, 0}}, {false}},
        {{{1000, 151}, {1010, 0}}, {true}},
        // 147 ends the near run (3 m, dropped), 148 does not (13 m).
        {{{1000, 149}, {1003, 147}, {1013, 151}, {1023, 0}}, {true}},
        {{{1000, 149}, {1003, 148}, {1013, 151}, {1023, 0}}, {false, true}},
        // 3 m above 150 inside 20 m of 149: one joined near record; 6 m: three.
        {{{1000, 149}, {1008.5, 152}, {1011.75, 149}, {1020.25, 0}}, {false}},
        {{{1000, 149}, {1007, 152}, {1013.25, 149}, {1020.25, 0}}, {false, true, false}},
    };
    {
        // A frame on a side track ends both runs.
        VLevelRide ride;
        VScopedConditionMakers makers(std::make_shared<VDetectorConditionMakers>(ride.Context()));
        VLevel150OverstepDetector detector(ride.LevelContext());
        auto frames = MakeLevelFrames(990, 1030, 0.25, Pieces({{1000, 151}, {1020.25, 0}}));
        // Frame 60 lies at 990 + 60 × 0.25 = 1005, so the first record ends at the frame before it
        // (1004.75) and the second begins at the frame after it (1005.25).
        frames[4 * 15]->sideway = true;
        const auto out = FeedAndFlush(detector, frames);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0]->GetData().end, 1004.75);
        EXPECT_EQ(out[1]->GetData().begin, 1005.25);
    }
    for (const Level150Case& c : cases) {
        VLevelRide ride;
        const auto out = RunLevel150(ride, c.pieces);
        std::vector<bool> restricts;
        for (const auto& o : out) {
            EXPECT_EQ(o->GetType(), 84u);
            restricts.push_back(o->RestrictsSpeed());
        }
        // The piece count and the second key identify the case in a failure.
        EXPECT_EQ(restricts, c.restricts) << c.pieces.size() << " " << std::next(c.pieces.begin())->first;
        // Only the joined 3 m case matches, and its single record covers the whole 149 stretch
        // from 1000 to 1020.
        if (c.restricts == std::vector<bool>{false} && c.pieces.size() == 4) {
            EXPECT_EQ(out[0]->GetData().begin, 1000);
            EXPECT_EQ(out[0]->GetData().end, 1020);
        }
    }
}

TEST(Level150OverstepDetector, NotWhereThePassportLevelReaches150)
{
    for (double passport : {149.0, -150.0, 150.0}) {
        VLevelRide ride;
        // Set from 900, so it covers the whole run; a passport of 149 still allows the record,
        // while -150 and 150 suppress it.
        ride.track.Set(&VTrackSituation::GetPassportLevelZero, passport, 900);
        const auto out = RunLevel150(ride, {{1000, 151}, {1010, 0}});
        EXPECT_EQ(out.size(), passport == 149 ? 1u : 0u) << passport;
    }
}

TEST(ReverseLevelOverstepDetector, OnSwitchesOfSharpCurvesAgainstTheirSign)
{
    struct Case {
        double radius;
        bool onSwitch;
        bool corrected;
        int planSign;
        double level;
        size_t records;
    };
    // Records appear only on a switch with a radius below 450 in magnitude and a level whose sign
    // is opposite to the plan sign; -449 on a switch flagged as corrected also gives one, and plan
    // sign 0 gives none.
    const Case cases[] = {
        {449, true, false, 1, -25, 1},  {-449, true, true, 1, -25, 1}, {450, true, false, 1, -25, 0},
        {449, false, false, 1, -25, 0}, {449, true, false, -1, -25, 0}, {449, true, false, 0, -25, 0},
        {449, true, false, -1, 25, 1},  {449, true, false, 1, 25, 0},
    };
    for (const Case& c : cases) {
        VLevelRide ride;
        ride.SetSpeeds(VSpeeds(60, 60));
        ride.track.Set(&VTrackSituation::GetZeroLineRadius, c.radius, 900);
        ride.levels.From(900).planSign = c.planSign;
        if (c.onSwitch)
            ride.levels.switches.push_back({VInterval(995, 1020, true, true), c.corrected});
        VReverseLevelOverstepDetector detector(ride.LevelContext());
        auto frames = MakeLevelFrames(990, 1030, 0.25, Pieces({{1000, c.level}, {1010, 0}}));
        // An invalid point and one of no sign are skipped: they neither end
        // nor join the run.
        frames[4 * 15]->sideway = true;
        // Frames 60 and 64 lie at 1005 and 1006, inside the run, and the record still spans the
        // full 10 m.
        frames[4 * 16]->computed[VMvParameter::kMidLevel].value = 0;
        const auto out = FeedAndFlush(detector, frames);
        ASSERT_EQ(out.size(), c.records) << c.radius << " " << c.planSign << " " << c.level;
        if (c.records) {
            EXPECT_EQ(out[0]->GetType(), 77u);
            EXPECT_EQ(out[0]->GetValue(), c.level);
            EXPECT_EQ(out[0]->GetLength(), 10);
            EXPECT_EQ(out[0]->GetRestrictedSpeeds(), VSpeeds(15, 15));
        }
    }
}

TEST(ReverseLevelOverstepDetector, LeavingTheSwitchEndsTheRuns)
{
    VLevelRide ride;
    ride.SetSpeeds(VSpeeds(60, 60));
    ride.track.Set(&VTrackSituation::GetZeroLineRadius, 300.0, 900);
    ride.levels.From(900).planSign = 1;
    // The 2 m gap between the switches splits the 1000 to 1010 run at 1004 and 1006.
    ride.levels.switches.push_back({VInterval(995, 1004, true, true), false});
    ride.levels.switches.push_back({VInterval(1006, 1020, true, true), false});
    VReverseLevelOverstepDetector detector(ride.LevelContext());
    const auto out = FeedAndFlush(detector, MakeLevelFrames(990, 1030, 0.25, Pieces({{1000, -25}, {1010, 0}})));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->GetData().end, 1004);
    EXPECT_EQ(out[1]->GetData().begin, 1006);
}

TEST(ReverseLevelOverstepDetector, NearAndHighRunsAndTheLevelSource)
{
    struct Case {
        int source;
        double meanLevel;
        double measured;
        std::vector<double> values;
    };
    // At 60 km/h: near 16 to 20, high above 20; the mean level by default.
    const Case cases[] = {{1, -18, 0, {-18}}, {1, -25, 0, {-25}}, {2, -25, -18, {-18}}, {2, -25, 0, {}}};
    for (const Case& c : cases) {
        VLevelRide ride;
        ride.SetSpeeds(VSpeeds(60, 60));
        ride.track.Set(&VTrackSituation::GetZeroLineRadius, 300, 900);
        ride.levels.From(900).planSign = 1;
        ride.levels.switches.push_back({VInterval(995, 1020, true, true), false});
        ride.levelTuning.reverseLevelSource = c.source;
        VReverseLevelOverstepDetector detector(ride.LevelContext());
        auto frames = MakeLevelFrames(990, 1030, 0.25, Pieces({{1000, c.meanLevel}, {1010, 0}}));
        // Only frames in [1000, 1010) get the measured value, matching the span of the mean-level
        // piece.
        for (auto& f : frames)
            if (f->correctedAbsCoord >= 1000 && f->correctedAbsCoord < 1010)
                f->level.value = static_cast<float>(c.measured);
        const auto out = FeedAndFlush(detector, frames);
        std::vector<double> values;
        for (const auto& o : out)
            values.push_back(o->GetValue());
        EXPECT_EQ(values, c.values) << c.source << " " << c.meanLevel;
    }
}

TEST(PassportLevelOverstepDetector, WorkingAgainstPassportZeroLine)
{
    struct Case {
        double difference;
        int levelKind;
        int passportKind;
        bool sideTrack;
        size_t records;
    };
    // At 120 km/h: 13 + 3 > 15 holds, 12 + 3 does not; transitions (2, 4)
    // of either line are not assessed.
    const Case cases[] = {{13, 1, 1, false, 1}, {12, 1, 1, false, 0}, {-13, 3, 3, false, 1}, {13, 2, 1, false, 0},
                          {13, 1, 4, false, 0}, {13, 1, 1, true, 0}};
    for (const Case& c : cases) {
        VLevelRide ride;
        ride.track.Set(&VTrackSituation::GetLevelZero, c.difference + 5, 1000);
        ride.track.Set(&VTrackSituation::GetPassportLevelZero, 5.0, 1000);
        ride.track.Set(&VTrackSituation::GetLevelZero, 5, 1030.1);
        FakeLevelSituation::Facts& levels = ride.levels.From(900);
        levels.levelKind = c.levelKind;
        levels.passportLevelKind = c.passportKind;
        VPassportLevelOverstepDetector detector(ride.LevelContext());
        auto frames = MakeLevelFrames(990, 1050, 0.25, Constant(0));
        // Frame 80 lies at 990 + 80 × 0.25 = 1010, inside the run, and marking it as a side track
        // leaves no record at all.
        frames[4 * 20]->sideway = c.sideTrack;
        // The run ends at 1030.25: its record leaves at once.
        const auto out = Feed(detector, frames);
        // The record already left during feeding, so the flush has nothing more to give.
        EXPECT_TRUE(DrainAfterFlush(detector).empty());
        ASSERT_EQ(out.size(), c.records) << c.difference << " " << c.levelKind << " " << c.passportKind;
        if (c.records) {
            EXPECT_EQ(out[0]->GetType(), 76u);
            EXPECT_EQ(out[0]->GetValue(), 13);
            EXPECT_EQ(out[0]->GetData().begin, 1000);
            EXPECT_EQ(out[0]->GetData().end, 1030);
        }
    }
}

}  // namespace levelcurve_test
