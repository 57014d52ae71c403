#include <gtest/gtest.h>

#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/detectors/wavedetector.h"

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

}  // namespace wavedetector_test
