#pragma once

// Test support of the side-wear, profile, canting, NPK and rail-gap
// detectors: a ride's situation, options, tuning values and coordinate
// correction in one fixture object, and frames that carry chosen slot values
// directly.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/extracontext.h"
#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/mvparameter.h"

namespace testing_support {

// The situation of a test (the process-wide norm tables installed): speeds
// 120/80 on straight track everywhere unless the test changes the
// stretches; the context built on it with the options the test asks for,
// the given tuning values and the fixture's own coordinate correction
// (without bindings until the test binds a marker).
class VExtraRide {
public:
    explicit VExtraRide(const VOptionsSpec& options = {});

    FakeRideSituation track;
    VOptionsSpec spec;
    std::vector<std::pair<std::wstring, std::wstring>> calcValues;
    VExtraTuning tuning;
    // WEAR_RESTRICTION_BY_MAX_VALUE of the ride's settings.
    bool wearRestrictionByMaxValue = false;
    VCoordCorrection correction;
    std::mutex correctionMutex;
    // The condition makers each context names (the detectors' own, on that
    // context's settings), kept for the fixture's life.
    std::vector<std::shared_ptr<const VDetectorConditionMakers>> makers;
    FakeWaveSituation waves;

    // A context of the fixture's present state (rebuild after a change).
    VExtraContext Context();
    void SetInstruction(const std::wstring& instruction) { spec.instruction = instruction; }
    void SetOption(const std::wstring& name, const std::wstring& value);
    // The speeds of every place.
    void SetSpeeds(const VSpeeds& speeds) { track.Set(&VTrackSituation::GetSpeeds, speeds); }
    // An object of the kind over [begin, end] (a switch point at begin).
    void AddObject(FakeObjectKind kind, double begin, double end, int32_t side = 0, int32_t code = 0);
    // Binds a marker so that coordinates are corrected by `shift` (x - shift).
    void BindShift(double at, double shift);
};

// A frame at x (coordCorrected and absCoord) with every float slot in its
// initial state; the change sets what the test needs.
std::shared_ptr<VMvParameter> MakeFrameAt(double x, const std::function<void(VMvParameter&)>& change = {});
// Sets a slot's value with both corrupt flags clear (corrupt: both set).
void SetSlot(VConstantValueCheck<float>& slot, double value, bool corrupt = false);

}  // namespace testing_support
