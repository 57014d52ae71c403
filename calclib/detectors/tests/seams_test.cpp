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

}  // namespace seams_test
