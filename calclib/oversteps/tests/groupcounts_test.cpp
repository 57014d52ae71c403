#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/testing/fakes.h"

namespace groupcounts_test {

// With the fake conditions of testing/fakes.h a member passes degree d when
// its measure lies in [10 d, 10 d + 10) and the speeds hold some speed: 35
// passes degree 3, 45 only degree 4, 25 neither.

namespace {

using testing_support::FakeTrackSituation;

template <class T = VBasicOverstep>
VOverstepPtr Member(uint32_t type, double value, double x = 1000, double length = 4)
{
    VOverstepData data;
    data.type = type;
    data.value = value;
    data.length = length;
    data.begin = x;
    data.end = x + length;
    data.coord = x;
    auto options = std::make_shared<VDetectOptions>();
    options->GetOption(L"INSTRUCTION").SetValue(L"ЦП-617");
    data.options = options;
    return std::make_shared<T>(data);
}

VOverstepData Group(const VSpeeds& restricted = VSpeeds(60, 60))
{
    VOverstepData data;
    data.restrictedSpeeds = restricted;
    return data;
}

}  // namespace

TEST(GroupCounts, ThirdDegreeGroup)
{
    const FakeTrackSituation situation;
    const VSpeeds speeds(100, 80);
    EXPECT_EQ(VD3Overstep(Group()).CountHighDegrees(speeds, situation), 0);

    const struct {
        uint32_t type;
        double value;
        double count;
    } cases[] = {
        {13, 35, 1}, {13, 45, 1}, {13, 25, 0}, {11, 35, 1}, {11, 45, 1}, {9, 35, 1}, {5, 45, 1}, {6, 35, 1},
        {6, 55, 0},  {14, 35, 0}, {4, 35, 0},  {1, 35, 0},  {92, 45, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VD3Overstep(Group(), {Member(c.type, c.value)}).CountHighDegrees(speeds, situation), c.count)
            << c.type << " " << c.value;

    // Members count by their elementary deviations: a level deviation of 25 m
    // under "ЦП-617" is three.
    const std::deque<VOverstepPtr> members = {Member<VLevelOverstep>(9, 35, 1000, 25), Member(13, 45), Member(5, 25)};
    EXPECT_EQ(VD3Overstep(Group(), members).CountHighDegrees(speeds, situation), 4);
    // Under speeds that hold none, nothing passes.
    EXPECT_EQ(VD3Overstep(Group(), members).CountHighDegrees(VSpeeds(), situation), 0);
}

TEST(GroupCounts, AlignmentOrDistortionGroupUsesItsOwnSpeeds)
{
    const FakeTrackSituation situation;
    const std::deque<VOverstepPtr> members = {Member(13, 35), Member(0x01000000 | 13, 45), Member(11, 45),
                                              Member(11, 25), Member(5, 35), Member(92, 35)};
    // 13, 13 with the first flag, 11 at degree 4 and 92 (a straight-track
    // alignment) count; the pit and the weak distortion do not.
    EXPECT_EQ(VRichOrDistortionGroupOverstep(Group(), members).CountHighDegrees(situation), 4);
    EXPECT_EQ(VRichOrDistortionGroupOverstep(Group(VSpeeds()), members).CountHighDegrees(situation), 0);
    EXPECT_EQ(VRichOrDistortionGroupOverstep(Group()).CountHighDegrees(situation), 0);
}

// Gauge members are judged against the norms of the situation at their own
// coordinate and add their units of high degree (length / 4 in the fake).
TEST(GroupCounts, GaugeGroupTakesTheNormsAtEachMember)
{
    FakeTrackSituation situation;
    situation.Set(&VTrackSituation::GetMaxNormWidth, 1520, 0);
    situation.Set(&VTrackSituation::GetMinNormWidth, 1520, 0);
    situation.Set(&VTrackSituation::GetMaxNormWidth, 1535, 2000);
    situation.Set(&VTrackSituation::GetMinNormWidth, 1510, 2000);

    const struct {
        uint32_t type;
        double value;
        double x;
        double count;
    } cases[] = {
        {1, 1555, 1000, 2},  // widening by 35 over 1520
        {1, 1565, 1000, 2},  // by 45: degree 4 only
        {1, 1555, 2500, 0},  // by 20 over 1535
        {2, 1485, 1000, 2},  // narrowing by 35 under 1520
        {2, 1475, 2500, 2},  // by 35 under 1510
        {2, 1495, 1000, 0},
        {9, 1555, 1000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VW10Overstep(Group(), {Member(c.type, c.value, c.x, 8)}).CountHighDegrees(situation), c.count)
            << c.type << " " << c.value << " " << c.x;
    EXPECT_EQ(VW10Overstep(Group(VSpeeds()), {Member(1, 1555, 1000, 8)}).CountHighDegrees(situation), 0);
    EXPECT_EQ(VW10Overstep(Group()).CountHighDegrees(situation), 0);
    // A widening deviation answers its own count the same way.
    EXPECT_EQ(static_cast<const VWidenOverstep&>(*Member<VWidenOverstep>(1, 1555, 1000, 12)).CountHighDegreeUnits(VSpeeds()),
              3);
}

}  // namespace groupcounts_test
