#include <gtest/gtest.h>

#include <vector>

#include "calclib/detection/testing/framestream.h"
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

}  // namespace seams_test
