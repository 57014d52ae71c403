/*
 * Tests the detectors that pair an alignment deviation (types 13 and 14 here) with a pit (5 and 6)
 * or a distortion (11) into a combination record, and the makers of those records. A detector
 * keeps a history of deviations not yet paired. A newcomer looks for a partner from the newest
 * entry back; the pair is emitted only when its record restricts speed, and otherwise both
 * deviations stay in the history. The last test checks the detectors' quick search against
 * PairsUntrimmed, a full search, over reproducible pseudo-random input.
 */
#include <gtest/gtest.h>

#include "calclib/detectors/combinations.h"
#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/oversteps/overstep_analysis.h"

namespace combinations_test {

using namespace testing_support;

// A deviation of the type at x (range x - length / 2 to x + length / 2).
VOverstepPtr Dev(uint32_t type, double x, double value, int64_t degree, double length,
                 VSpeeds speeds = VSpeeds(120, 80))
{
    VOverstepData d;
    d.type = type;
    d.coord = x;
    // The range is centred on x, so coord, begin and end are consistent.
    d.begin = x - length / 2;
    d.end = x + length / 2;
    d.value = value;
    d.degree = degree;
    d.length = length;
    // Both speed sets get the same value, so a pair's restriction can be compared against them.
    d.prkSpeeds = speeds;
    d.restrictedSpeeds = speeds;
    return std::make_shared<VOverstepAnalysis>(std::move(d), 1, 1, 0);
}

TEST(RichAndPitCombination, PairingDistanceBySpeed)
{
    struct Case {
        int32_t speed;
        double apart;
        bool pair;
    };
    // The distance that still pairs grows with speed: below 20 m at 120, below 12 at 80, below 40
    // at 141. An unpaired pair leaves both deviations in the history, and a paired one leaves it
    // empty.
    for (const Case& c : {Case{120, 19, true}, Case{120, 20, false}, Case{80, 11, true}, Case{80, 12, false},
                          Case{141, 39, true}, Case{141, 40, false}}) {
        VWaveRide ride;
        ride.SetSpeeds(VSpeeds(c.speed, 80));
        VRichAndPitCombinationDetector detector(ride.Context());
        detector.Put(Dev(13, 1000, 30, 2, 10, VSpeeds(c.speed, 80)));
        detector.Put(Dev(5, 1000 + c.apart, 30, 2, 2, VSpeeds(c.speed, 80)));
        SCOPED_TRACE(testing::Message() << c.speed << " " << c.apart);
        const auto out = TakeAll(detector);
        EXPECT_EQ(out.size(), c.pair ? 1u : 0u);
        EXPECT_EQ(detector.GetHistory().size(), c.pair ? 0u : 2u);
    }
}

TEST(RichAndPitCombination, TheNewestPartnerAndTheRecord)
{
    VWaveRide ride;
    VRichAndPitCombinationDetector detector(ride.Context());
    const VOverstepPtr older = Dev(13, 1000, 30, 2, 10);
    const VOverstepPtr newer = Dev(14, 1004, 30, 2, 10);
    detector.Put(older);
    detector.Put(newer);
    // The pit is within reach of both alignments, and the newer one at 1004 wins. The older one
    // stays in the history.
    detector.Put(Dev(6, 1010, 30, 2, 2));
    const auto out = TakeAll(detector);
    ASSERT_EQ(out.size(), 1u);
    const auto& pair = *std::static_pointer_cast<VRichAndPitCombination>(out.front());
    EXPECT_EQ(pair.GetMembers().front(), newer);
    EXPECT_EQ(pair.GetType(), 10012u);
    EXPECT_EQ(pair.GetData().begin, 1004);
    EXPECT_EQ(pair.GetData().end, 1010);
    // The newer's range is 999 to 1009 and the pit's 1009 to 1011. When the ranges touch or
    // overlap the length is 0; otherwise it is the distance between the coordinates. For 1000 and
    // 1012 (ranges 995 to 1005 and 1011 to 1013) that gives 12.
    EXPECT_EQ(pair.GetLength(), 0);  // the ranges touch at 1009
    const auto apart = MakeRichAndPitCombination(Dev(13, 1000, 30, 2, 10), Dev(5, 1012, 30, 2, 2), ride.Context());
    EXPECT_EQ(apart->GetLength(), 12);
    EXPECT_EQ(pair.GetRestrictedSpeeds(), VSpeeds(60, 60));
    EXPECT_TRUE(pair.HasComment(L"[4-10]", false));
    ASSERT_EQ(detector.GetHistory().size(), 1u);
    EXPECT_EQ(detector.GetHistory().front(), older);
}

TEST(RichAndPitCombination, IgnoredDeviationsAndPairsWithoutRestriction)
{
    VWaveRide ride;
    VRichAndPitCombinationDetector detector(ride.Context());
    // These three are filtered out as PairsUntrimmed filters them: degree at most 1, a top speed
    // not above 60, or a type that is neither alignment, pit nor distortion.
    detector.Put(Dev(13, 1000, 30, 1, 10));                      // degree 1
    detector.Put(Dev(13, 1000, 30, 2, 10, VSpeeds(60, 60)));     // 60 km/h
    detector.Put(Dev(9, 1000, 30, 2, 10));                       // a level deviation
    EXPECT_TRUE(detector.GetHistory().empty());

    // Alignment extent 20: no restriction, the pair is dropped and both stay.
    detector.Put(Dev(13, 1000, 30, 2, 20));
    detector.Put(Dev(5, 1010, 30, 2, 2));
    EXPECT_TRUE(detector.Empty());
    EXPECT_EQ(detector.GetHistory().size(), 2u);
    // The alignment can pair again with a later one.
    VRichAndPitCombinationDetector again(ride.Context());
    again.Put(Dev(13, 1000, 30, 2, 10));
    // The pit of value 12 fails the condition and joins the history. The next pit, searching from
    // the newest entry back, still reaches the alignment.
    again.Put(Dev(5, 1010, 12, 2, 2));  // pit 12: no row holds
    EXPECT_TRUE(again.Empty());
    again.Put(Dev(5, 1012, 30, 2, 2));
    EXPECT_EQ(TakeAll(again).size(), 1u);
}

TEST(RichAndDistortionCombination, TableRowsInOrder)
{
    VWaveRide ride;
    ride.SetSpeeds(VSpeeds(140, 90));
    struct Case {
        double rich;
        double twist;
        double richExtent;
        double twistExtent;
        VSpeeds restriction;
    };
    // A restriction equal to the ride's 140/90 means no row applied. Here that happens for an
    // alignment extent of 20 or a distortion extent of 10.
    const Case cases[] = {
        {30, 18, 10, 5, VSpeeds(60, 60)},   {30, 16, 10, 5, VSpeeds(120, 90)}, {26, 21, 10, 5, VSpeeds(60, 60)},
        {36, 21, 10, 5, VSpeeds(40, 40)},   {41, 26, 10, 5, VSpeeds(15, 15)},  {30, 18, 20, 5, VSpeeds(140, 90)},
        {30, 18, 10, 10, VSpeeds(140, 90)},
    };
    for (const Case& c : cases) {
        const auto pair = MakeRichAndDistortionCombination(Dev(13, 1000, c.rich, 2, c.richExtent),
                                                           Dev(11, 1005, c.twist, 2, c.twistExtent), ride.Context());
        SCOPED_TRACE(testing::Message() << c.rich << " " << c.twist << " " << c.richExtent);
        EXPECT_EQ(pair->GetRestrictedSpeeds(), c.restriction);
        EXPECT_EQ(pair->GetType(), 18u);
        // Ranges 995 to 1005 and 1002.5 to 1007.5 overlap, so the length is 0.
        EXPECT_EQ(pair->GetLength(), 0);
    }
    // Either order: the alignment is the first member.
    const auto reversed =
        MakeRichAndDistortionCombination(Dev(11, 1000, 18, 2, 5), Dev(14, 1005, 30, 2, 10), ride.Context());
    EXPECT_EQ(reversed->GetType(), 10011u);
    // The record begins at the alignment's coordinate 1005, though the alignment was passed
    // second.
    EXPECT_EQ(reversed->GetData().begin, 1005);
}

TEST(CombinationHistory, KeepsWhatArrivesOutOfCoordinateOrder)
{
    VWaveRide ride;
    VRichAndPitCombinationDetector detector(ride.Context());
    // An alignment, deviations every 100 m along 100 km, then a pit beside
    // the alignment, released late by its selector: the pair is made.
    detector.Put(Dev(13, 1000, 30, 2, 10));
    for (int i = 1; i < 1000; ++i)
        detector.Put(Dev(i % 2 ? 13 : 5, 1000 + 100.0 * i, 12, 2, 10));
    EXPECT_TRUE(detector.Empty());
    // This pit arrives after 999 farther deviations and still finds the alignment at 1000.
    detector.Put(Dev(5, 1005, 30, 2, 2));
    EXPECT_EQ(TakeAll(detector).size(), 1u);
    // A long alignment still pairs with a pit at its far end.
    VRichAndPitCombinationDetector far(ride.Context());
    far.Put(Dev(13, 1000, 30, 2, 60));
    // The range 970 to 1030 reaches the pit's 1028 to 1030, although the coordinates are 29 m
    // apart.
    far.Put(Dev(5, 1029, 30, 2, 2));
    EXPECT_TRUE(far.Empty());  // an extent of 60 m restricts nothing
    EXPECT_EQ(far.GetHistory().size(), 2u);
}

// The detector's rule searched in full, as the model its quick search
// must agree with.
template <class Record, class Condition>
std::vector<std::pair<VOverstepPtr, VOverstepPtr>> PairsUntrimmed(const std::vector<VOverstepPtr>& input,
                                                                  const VWaveContext& context)
{
    const Condition condition(*context.options, *context.situation);
    std::vector<VOverstepPtr> history;
    std::vector<std::pair<VOverstepPtr, VOverstepPtr>> pairs;
    for (const VOverstepPtr& d : input) {
        // Same filter as the detectors: an excluded record, a top speed of 60 or less, degree 1 or
        // less, or another family is never stored.
        if (d->IsExcluded() || !(d->GetPrkSpeeds().GetMaxSpeed() > 60) || d->GetDegree() <= 1 ||
            !(IsPitOverstep(*d) || IsDistortionOverstep(*d) || IsRichOverstep(*d)))
            continue;
        bool paired = false;
        for (auto it = history.rbegin(); it != history.rend(); ++it) {
            // Entries the condition rejects are skipped, newest first.
            if (!condition.Check(d, *it))
                continue;
            const auto record = VCombinationRecordMaker<Record>::Make(*it, d, context);
            if (record->RestrictsSpeed()) {
                pairs.emplace_back(*it, d);
                // std::next(it).base() is the forward iterator to the element `it` points at.
                history.erase(std::next(it).base());
                paired = true;
            }
            // The first entry that meets the condition decides. If its record does not restrict
            // speed, no older entry is tried, and the newcomer is stored.
            break;
        }
        if (!paired)
            history.push_back(d);
    }
    return pairs;
}

TEST(CombinationHistory, SamePairsAsAFullSearch)
{
    for (const std::wstring instruction : {L"ЦДИ-436/р", L"ЦП-617"}) {
        VOptionsSpec spec;
        spec.instruction = instruction;
        VWaveRide ride(spec);
        ride.SetSpeeds(VSpeeds(160, 90));
        const VWaveContext context = ride.Context();
        // The fixed seed and this linear congruential step make the input the same on every run.
        // The step returns bits 16 to 30.
        uint32_t state = 7;
        auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return (state >> 16) & 0x7fff;
        };
        // Alignments, pits and distortions along 20 km, mostly far apart,
        // sometimes close, of many extents (some far longer than a wave, so
        // that overlapping reaches further than the pairing distance), values
        // and degrees, and not quite in coordinate order: some arrive up to
        // 20 deviations late, as the selectors release them.
        std::vector<VOverstepPtr> input;
        double x = 1000;
        const uint32_t types[] = {13, 14, 5, 6, 11};
        for (int i = 0; i < 2000; ++i) {
            // One step in four is 0 to 29 m, close enough to pair; the others are 5 to 64 m.
            x += next() % 4 == 0 ? next() % 30 : 5 + next() % 60;
            const uint32_t type = types[next() % 5];
            // Pits are 1 to 6 m long, alignments and distortions 2 to 151 m.
            const double length = type == 5 || type == 6 ? 1 + next() % 6 : 2 + next() % 150;
            input.push_back(Dev(type, x, 10 + next() % 35, 1 + next() % 4, length, VSpeeds(160, 90)));
        }
        // About one element in eight swaps with one of the 20 before it. A deviation arrives at
        // most that late.
        for (std::size_t i = 20; i < input.size(); ++i)
            if (next() % 8 == 0)
                std::swap(input[i], input[i - 1 - next() % 20]);
        VRichAndPitCombinationDetector pits(context);
        VRichAndDistortionCombinationDetector twists(context);
        std::vector<std::pair<VOverstepPtr, VOverstepPtr>> pitPairs;
        std::vector<std::pair<VOverstepPtr, VOverstepPtr>> twistPairs;
        for (const VOverstepPtr& d : input) {
            pits.Put(d);
            twists.Put(d);
            for (const auto& o : TakeAll(pits)) {
                const auto& m = std::static_pointer_cast<VRichAndPitCombination>(o)->GetMembers();
                // The partner is whichever member is not the newcomer, so each pair is stored as
                // (history entry, newcomer), like the model's.
                pitPairs.emplace_back(m[0] == d ? m[1] : m[0], d);
            }
            for (const auto& o : TakeAll(twists)) {
                const auto& m = std::static_pointer_cast<VRichAndDistortionCombination>(o)->GetMembers();
                twistPairs.emplace_back(m[0] == d ? m[1] : m[0], d);
            }
        }
        SCOPED_TRACE(testing::Message() << pitPairs.size() << " " << twistPairs.size());
        EXPECT_EQ(pitPairs, (PairsUntrimmed<VRichAndPitCombination, VRichAndPitCondition>(input, context)));
        EXPECT_EQ(twistPairs,
                  (PairsUntrimmed<VRichAndDistortionCombination, VRichAndDistortionCondition>(input, context)));
        // The input must give at least one pit pair, or the comparison would prove nothing.
        EXPECT_FALSE(pitPairs.empty());
    }
}

}  // namespace combinations_test
