#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/pit.h"
#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/detectors/wavedetector.h"
#include "calclib/detectors/wavesituation.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/situation/situation.h"

namespace wavedetector_test {

using namespace testing_support;

// The members' parameters of each family, the lengths of the tuning file
// taken from the ride's values (changed here from their defaults so that a
// constant in their place shows).
TEST(WaveDetector, ChainParametersOfEachFamily)
{
    VWaveRide ride;
    ride.waveTuning.maxPitConstantLength = 15.5;
    ride.waveTuning.maxRichConstantLength = 31;
    ride.waveTuning.maxDistortionConstantLength = 32;
    ride.tuning.waveSelectorDistance = 4.5;
    const VWaveContext context = ride.Context();

    struct Row {
        VWaveFamily family;
        const wchar_t* name;
        VPointExtractors::Extractor maker;
        VWaveChainParameters expected;
    };
    const Row rows[] = {
        {VWaveFamily::Pit, L"VPitOverstepDetector", &VPointExtractors::MakePitPoint,
         {.constantLength = 15.5, .extremumNeighbourhood = 1, .extremumWindow = 10, .waveMaxLength = 10,
          .waveMinAmplitude = 0, .waveFlags = 1, .filterMinAmplitude = 1, .filterMinLength = 3,
          .selectorDistance = 4.5}},
        {VWaveFamily::Rich, L"VRichOverstepDetector", &VPointExtractors::MakeRichPoint,
         {.constantLength = 31, .extremumNeighbourhood = 1, .extremumWindow = 30, .waveMaxLength = 30,
          .waveMinAmplitude = 0, .waveFlags = 0, .filterMinAmplitude = 3, .filterMinLength = 5,
          .selectorDistance = 30}},
        {VWaveFamily::Distortion, L"VDistortionOverstepDetector", &VPointExtractors::MakeLevelPoint,
         {.constantLength = 32, .extremumNeighbourhood = 1, .extremumWindow = 30, .waveMaxLength = 30,
          .waveMinAmplitude = 0, .waveFlags = 1, .filterMinAmplitude = 6, .filterMinLength = 6,
          .selectorDistance = 30}},
    };
    for (const Row& row : rows) {
        const VWaveChainParameters p = GetWaveChainParameters(row.family, context);
        const VWaveChainParameters& e = row.expected;
        SCOPED_TRACE(testing::Message() << static_cast<int>(row.family));
        EXPECT_EQ(std::wstring(p.name), row.name);
        EXPECT_TRUE(p.maker == row.maker);
        EXPECT_EQ(p.constantLength, e.constantLength);
        EXPECT_EQ(p.extremumNeighbourhood, e.extremumNeighbourhood);
        EXPECT_EQ(p.extremumWindow, e.extremumWindow);
        EXPECT_EQ(p.waveMaxLength, e.waveMaxLength);
        EXPECT_EQ(p.waveMinAmplitude, e.waveMinAmplitude);
        EXPECT_EQ(p.waveFlags, e.waveFlags);
        EXPECT_EQ(p.filterMinAmplitude, e.filterMinAmplitude);
        EXPECT_EQ(p.filterMinLength, e.filterMinLength);
        EXPECT_EQ(p.selectorDistance, e.selectorDistance);
    }
}

// The pit check, noting the extremes of each wave it is given and throwing
// on the first.
class ThrowingCheck : public VCheckPit {
public:
    ThrowingCheck(const VWaveContext& context, std::shared_ptr<std::vector<std::pair<double, double>>> seen)
        : VCheckPit(-1, context), seen_(std::move(seen))
    {
    }
    void Put(const VWavePtr& wave) override
    {
        seen_->emplace_back(wave->GetFirst().coord, wave->GetSecond().coord);
        if (seen_->size() == 1)
            throw std::runtime_error("check");
        VCheckPit::Put(wave);
    }

private:
    std::shared_ptr<std::vector<std::pair<double, double>>> seen_;
};

// A stage that throws loses the wave it threw on: the chain goes on with
// the next, delivering none twice, and the later pit still comes out.
TEST(WaveDetector, AWaveTheCheckThrowsOnIsNotDeliveredAgain)
{
    VWaveRide ride;
    auto seen = std::make_shared<std::vector<std::pair<double, double>>>();
    VWaveOverstepDetector detector(VWaveFamily::Pit, -1, std::make_unique<ThrowingCheck>(ride.Context(), seen),
                                   ride.Context());
    VFrameStream stream({.startCoord = 1000, .frameStep = 0.25});
    stream.Slot(&VMvImportedParameter::pitLeft, Sum({Dip(1100, 3, 27), Dip(1150, 3, 27), Trend(0.001)}));
    int thrown = 0;
    std::vector<VOverstepPtr> found;
    for (const auto& frame : stream.Frames(1200)) {
        try {
            detector.Put(frame);
        } catch (const std::runtime_error&) {
            ++thrown;
        }
        for (auto& o : TakeReady(detector))
            found.push_back(o);
    }
    for (auto& o : DrainAfterFinish(detector))
        found.push_back(o);
    EXPECT_EQ(thrown, 1);
    ASSERT_GE(seen->size(), 2u);
    const std::set<std::pair<double, double>> distinct(seen->begin(), seen->end());
    EXPECT_EQ(distinct.size(), seen->size());
    ASSERT_FALSE(found.empty());
    EXPECT_NEAR(found.back()->GetExactCoord(), 1151.5, 0.25);
}

// The two segments read at once are those read one by one, on a working
// line with break points: between them, on them, beyond the ends, and with
// the places in either order.
TEST(WaveSituation, SegmentsReadAtOnceAreThoseReadOneByOne)
{
    VSituation situation;
    situation.SetWorkingLevelLine(VZeroLine(VPointList{{1000, 0}, {1010, 20}, {1030, 20}, {1040, 0}}));
    situation.SetWorkingPlanLine(VZeroLine(VPointList{{2000, 0}, {2020, 30}, {2050, 30}}));
    const VSituationWaveQueries waves(situation);
    const auto same = [](const line_t& a, const line_t& b) {
        return a.GetA() == b.GetA() && a.GetB() == b.GetB() && a.GetC() == b.GetC();
    };
    const std::pair<double, double> places[] = {{1002, 1008}, {1005, 1020}, {1010, 1030}, {1035, 1001},
                                                {990, 1005},  {1039, 1050}, {2010, 2030}, {2020, 2060}};
    for (const auto& [a, b] : places) {
        const auto [levelA, levelB] = waves.GetLevelZeroLineSegments(a, b);
        EXPECT_TRUE(same(levelA, waves.GetLevelZeroLineSegment(a))) << a << " " << b;
        EXPECT_TRUE(same(levelB, waves.GetLevelZeroLineSegment(b))) << a << " " << b;
        const auto [planA, planB] = waves.GetPlanZeroLineSegments(a, b);
        EXPECT_TRUE(same(planA, waves.GetPlanZeroLineSegment(a))) << a << " " << b;
        EXPECT_TRUE(same(planB, waves.GetPlanZeroLineSegment(b))) << a << " " << b;
    }
    // The segments differ across a break point, so a swap would show.
    const auto [first, second] = waves.GetLevelZeroLineSegments(1005, 1020);
    EXPECT_FALSE(same(first, second));
}

}  // namespace wavedetector_test
