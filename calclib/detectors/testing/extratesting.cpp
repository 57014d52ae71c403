/*
 * Holds a ride fixture for the side-wear and related detectors, plus frame helpers. The
 * constructor installs the norm tables and sets 120/80 speeds, and Context turns the fake track,
 * the option spec, the calc values and the fixture's correction into an extra context.
 */
#include "calclib/detectors/testing/extratesting.h"

#include "calclib/norms/detecttables.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/optionvalues.h"

namespace testing_support {

VExtraRide::VExtraRide(const VOptionsSpec& options) : spec(options)
{
    InstallDetectTables();
    SetSpeeds(VSpeeds(120, 80));
}

VExtraContext VExtraRide::Context()
{
    VRideContext ride = MakeTestRideContext(track, spec);
    auto calc = std::make_shared<VCalcOptions>();
    for (const auto& [name, value] : calcValues)
        SetOptionValue(*calc, name, value);
    ride.calcOptions = calc;
    // Settings are resolved from both option sets first, so the fixture's
    // wearRestrictionByMaxValue assigned next always wins over the resolved value.
    ride.settings = ResolveRideSettings(*ride.detectOptions, *calc);
    ride.settings.wearRestrictionByMaxValue = wearRestrictionByMaxValue;
    // The context reaches the correction and its mutex by address, so the fixture must outlive
    // every context it builds.
    ride.correction = VCoordCorrectionAccess{&correction, &correctionMutex};
    // Each call appends a new makers object and keeps the old ones, so a context built earlier
    // still points at live makers.
    makers.push_back(std::make_shared<const VDetectorConditionMakers>(MakeWaveContext(ride, &waves)));
    ride.conditionMakers = makers.back().get();
    return MakeExtraContext(ride, tuning);
}

void VExtraRide::SetOption(const std::wstring& name, const std::wstring& value)
{
    // The first entry of that name is replaced, and only an unknown name is appended.
    for (auto& [n, v] : spec.values)
        if (n == name) {
            v = value;
            return;
        }
    spec.values.emplace_back(name, value);
}

void VExtraRide::AddObject(FakeObjectKind kind, double begin, double end, int32_t side, int32_t code)
{
    track.objects.push_back(FakeObject{kind, VInterval(begin, end, true, true), side, false, code});
}

void VExtraRide::BindShift(double at, double shift)
{
    VMarkerList list;
    // The passport marker sits shift metres before the measured one bound below at `at`; e.g. at
    // 500 with shift 20 puts it at 480.
    list.markers.emplace_back(0, at - shift, 5, MARKER_KM, 0.0, 0.0, VTime(), L"паспорт");
    correction.Init(std::deque<VMarkerList>{list}, 18, 30);
    // The binding reads options of its own holding only NO_CORRECTION_DELAY, not the fixture's
    // spec.
    const auto options = MakeDetectOptions(VOptionsSpec{.values = {{L"NO_CORRECTION_DELAY", L"Да"}}});
    correction.BindMarkers(VMarker(-1, at, 5, MARKER_KM, 0, 0, VTime(), L"измерения"), *options);
}

std::shared_ptr<VMvParameter> MakeFrameAt(double x, const std::function<void(VMvParameter&)>& change)
{
    auto frame = std::make_shared<VMvParameter>();
    frame->absCoord = frame->boundAbsCoord = frame->correctedAbsCoord = x;
    if (change)
        change(*frame);
    return frame;
}

void SetSlot(VConstantValueCheck<float>& slot, double value, bool corrupt)
{
    slot.value = static_cast<float>(value);
    slot.corrupt = slot.corruptIn = corrupt;
}

}  // namespace testing_support
