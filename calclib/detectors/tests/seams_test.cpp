#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/combinations.h"
#include "calclib/detectors/geometrydetector.h"
#include "calclib/detectors/testing/geometrytesting.h"
#include "calclib/intake/mvparameter.h"

// The detectors of the geometry detector's stages as it assembles them, fed
// with generated frames: what the second stage and the level analyser see
// is what the first stage releases, in its order and at its time.
namespace seams_test {

using namespace testing_support;

// Every channel flat but for a slight trend (so the constant-value filter
// sees real data), the gauge at its norm; the test adds its defects.
struct Channels {
    std::vector<VShape> pitLeft{Trend(0.001)};
    std::vector<VShape> pitRight{Trend(0.001)};
    std::vector<VShape> richLeft{Trend(0.001)};
    std::vector<VShape> richRight{Trend(0.001)};
    std::vector<VShape> level{Trend(0.001)};
};

VFrameStream MakeStream(double start, const Channels& c)
{
    VFrameStream stream({.startCoord = start, .frameStep = 0.25});
    stream.Slot(&VMvImportedParameter::pitLeft, Sum(c.pitLeft))
        .Slot(&VMvImportedParameter::pitRight, Sum(c.pitRight))
        .Slot(&VMvImportedParameter::richLeft, Sum(c.richLeft))
        .Slot(&VMvImportedParameter::richRight, Sum(c.richRight))
        .Slot(&VMvImportedParameter::level, Sum(c.level))
        .Slot(&VMvImportedParameter::width, Constant(1520));
    return stream;
}

// Neither "ЦДИ-436/р" nor "ЦП-617": the two-rail pit group and the
// distortion group detector of their own.
VOptionsSpec Cp515()
{
    return VOptionsSpec{L"ЦП-515", {{L"WIDTH_SOURCE", L"стандарт"}}};
}

std::vector<VOverstepPtr> OfType(const std::vector<VOverstepPtr>& out, uint32_t type)
{
    std::vector<VOverstepPtr> found;
    for (const auto& o : out)
        if (o->GetType() == type)
            found.push_back(o);
    return found;
}

void ExpectRestrictedTo60(const VBasicOverstep& o)
{
    EXPECT_EQ(o.GetRestrictedSpeeds().GetSpeed(0), VSpeed(60));
    EXPECT_EQ(o.GetRestrictedSpeeds().GetSpeed(1), VSpeed(60));
}

// Three 20 mm pits 12 m apart on each rail: each pit is its selector's own
// group (4 m), so the first leaves when the second is found, the second
// when the third is, and the third only 300 m on. A window closed on the
// car's position would hold one pit per rail by then.
TEST(AssembledGroups, PitsHeldBackByTheirSelectorsStillFormTheTwoRailGroup)
{
    VGeometryRide ride(Cp515());
    VGeometryOverstepDetector detector(ride.GeometryContext());
    Channels c;
    for (double at : {1300.0, 1312.0, 1324.0}) {
        c.pitLeft.push_back(Dip(at, 1.5, 20));
        c.pitRight.push_back(Dip(at, 1.5, 20));
    }
    const auto out = FeedFrames(detector, MakeStream(1000, c).Frames(3600));
    EXPECT_EQ(OfType(out, 5).size(), 3u);
    EXPECT_EQ(OfType(out, 6).size(), 3u);
    const auto groups = OfType(out, 74);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->GetRange().begin, 1301);
    EXPECT_EQ(groups[0]->GetRange().end, 1325);
    // Six members above 15 mm.
    ExpectRestrictedTo60(*groups[0]);
}

// Three 18 mm distortions 12 m apart: the first two leave their selector
// together, the third some 300 m later, long after a window closed on the
// car's position (100 m) would have ended with two.
TEST(AssembledGroups, DistortionsReleasedApartStillFormTheirGroup)
{
    VGeometryRide ride(Cp515());
    VGeometryOverstepDetector detector(ride.GeometryContext());
    Channels c;
    for (double at : {1300.0, 1312.0, 1324.0})
        c.level.push_back(Dip(at, 4, 18));
    const auto out = FeedFrames(detector, MakeStream(1000, c).Frames(3600));
    EXPECT_EQ(OfType(out, 11).size(), 3u);
    const auto groups = OfType(out, 12);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->GetRange().begin, 1302);
    EXPECT_EQ(groups[0]->GetRange().end, 1326);
    // Three members above 16 mm.
    ExpectRestrictedTo60(*groups[0]);
}

// An alignment of the right rail (in a right-hand curve, so type 13) and a
// distortion 5 m from it. A weak alignment 100 m on lets the first leave
// its selector early; a pit 150 m on, let out by a weak pit after it, comes
// next; the distortion leaves last, 300 m on. The pair must still be made.
TEST(AssembledCombinations, APitReleasedBetweenTheMembersKeepsThePair)
{
    VGeometryRide ride(Cp515());
    ride.track.Set(&VTrackSituation::GetCurveSide, 1, 0);
    VGeometryOverstepDetector detector(ride.GeometryContext());
    Channels c;
    c.richRight.push_back(STurn(1300, 8, 20));
    c.richRight.push_back(STurn(1400, 8, 6));
    c.level.push_back(Dip(1301, 4, 18));
    c.pitRight.push_back(Dip(1450, 1.5, 20));
    c.pitRight.push_back(Dip(1480, 1.5, 10));
    const auto out = FeedFrames(detector, MakeStream(1000, c).Frames(3000));
    ASSERT_EQ(OfType(out, 6).size(), 2u);
    ASSERT_EQ(OfType(out, 11).size(), 1u);
    const auto pairs = OfType(out, 18);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_TRUE(pairs[0]->GetRange().Contains(1303));
    EXPECT_TRUE(pairs[0]->GetRange().Contains(1308));
    // Alignment 45 mm, distortion 18 mm: 60 km/h.
    ExpectRestrictedTo60(*pairs[0]);
}

// The quick search of the combination history passes over what lies at
// its bound or beyond: no speed may give a longer pairing distance.
TEST(AssembledCombinations, NoPairingDistanceReachesTheSearchBound)
{
    const double bound = VRichAndPitCombinationDetector::kLongestPairingDistance;
    EXPECT_EQ(bound, VRichAndDistortionCombinationDetector::kLongestPairingDistance);
    double longest = CombinationDistanceForSpeed(VSpeed());
    for (int32_t speed = 0; speed <= 1000; ++speed)
        longest = std::max(longest, CombinationDistanceForSpeed(VSpeed(speed)));
    EXPECT_EQ(longest, bound);
}

// A degree-2 level run over [1000, 1100] m through a degree-2 distortion
// at [1046, 1050] m (the zero level follows the dip, so the level run goes
// on through it); the kilometre edge at 2000 m assesses the stretch. One
// frame stepping back half a metre, as the odometer does at a stop, must
// not turn the direction of travel and drop the distortion. One stepping
// back into the distortion just after the car left it lies in it: it ends
// the run there, and the 0.5 m behind it are too short for a record.
TEST(AssembledLevel, AFrameSteppingBackKeepsTheDistortionSplit)
{
    struct Case {
        double from;
        double to;
        double secondBegins;
    };
    for (const Case step : {Case{1020, 1020, 1050}, Case{1020, 1019.5, 1050}, Case{1051, 1049.5, 1051}}) {
        SCOPED_TRACE(step.to);
        VGeometryRide ride(Cp515());
        const VShape dip = Dip(1046, 4, 13);
        ride.track.Set(&VTrackSituation::GetLevelZero, -15, 1000);
        for (double x = 1045; x <= 1055; x += 0.25)
            ride.track.Set(&VTrackSituation::GetLevelZero, dip(x) - 15, x);
        ride.track.Set(&VTrackSituation::GetLevelZero, 0, 1100.1);
        VGeometryOverstepDetector detector(ride.GeometryContext());
        Channels c;
        c.level.push_back(dip);
        c.level.push_back(Dip(1200, 4, 9.4));
        VFrameStream stream = MakeStream(700, c);
        stream.Tweak([step](std::size_t, VMvParameter& f) {
            if (f.correctedAbsCoord == step.from)
                f.absCoord = f.correctedAbsCoord = step.to;
        });
        const auto out = FeedFrames(detector, stream.Frames(5600));
        const auto distortions = OfType(out, 11);
        ASSERT_EQ(distortions.size(), 2u);
        EXPECT_EQ(distortions[0]->GetDegree(), 2);
        const auto levels = OfType(out, 9);
        ASSERT_EQ(levels.size(), 2u);
        EXPECT_EQ(levels[0]->GetRange().begin, 1000);
        EXPECT_EQ(levels[0]->GetRange().end, 1046);
        EXPECT_EQ(levels[1]->GetRange().begin, step.secondBegins);
        EXPECT_EQ(levels[1]->GetRange().end, 1100);
    }
}

}  // namespace seams_test
