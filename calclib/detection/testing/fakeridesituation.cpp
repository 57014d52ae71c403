/*
 * Records every call of the writing role as one text line in writes. Line joins the call name and
 * its arguments with spaces. The four setters of the ride's own values also store the value
 * through Set against the matching getter, so the reading role answers it afterwards. The two
 * zero-line builders also keep their frames in fits. MakeTestRideContext puts the fake into both
 * the reading and the writing role of one ride context.
 */
#include "calclib/detection/testing/fakeridesituation.h"

#include <sstream>

#include "calclib/intake/mvparameter.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"

namespace testing_support {

namespace {

template <class... T>
std::wstring Line(const wchar_t* name, const T&... values)
{
    std::wostringstream text;
    text << name;
    ((text << L' ' << values), ...);
    return text.str();
}

}  // namespace

void FakeRideSituation::SetMoveDirection(int32_t value)
{
    writes.push_back(Line(L"SetMoveDirection", value));
    // Besides the record, Set keys the value to GetMoveDirection, so the reading role answers what
    // the ride wrote; the next three setters work the same way.
    Set(&VTrackSituation::GetMoveDirection, value);
}

void FakeRideSituation::SetCarOrientation(int32_t value)
{
    writes.push_back(Line(L"SetCarOrientation", value));
    Set(&VTrackSituation::GetCarOrientation, value);
}

void FakeRideSituation::SetStartGpsTime(double value)
{
    writes.push_back(Line(L"SetStartGpsTime", value));
    Set(&VTrackSituation::GetStartGpsTime, value);
}

void FakeRideSituation::SetRideTime(uint32_t value)
{
    writes.push_back(Line(L"SetRideTime", value));
    Set(&VTrackSituation::GetRideTime, value);
}

void FakeRideSituation::AddSwitchCorrection(const VSwitchCorrectionEvent& event)
{
    // The correction is only recorded, not stored through Set, so nothing the reading role answers
    // changes.
    writes.push_back(Line(L"AddSwitchCorrection", event.part, event.coord, event.side));
}

void FakeRideSituation::CorrectJoint(double coord, int side)
{
    writes.push_back(Line(L"CorrectJoint", coord, side));
}

void FakeRideSituation::SetWorkingLevelLine(const VZeroLine&)
{
    writes.push_back(L"SetWorkingLevelLine");
}

void FakeRideSituation::SetWorkingPlanLine(const VZeroLine&)
{
    writes.push_back(L"SetWorkingPlanLine");
}

namespace {

std::wstring FitLine(const wchar_t* name, const std::deque<std::shared_ptr<VMvParameter>>& frames, int32_t side,
                     bool flag)
{
    // An empty deque records 0 for both coordinates instead of reading front or back of nothing.
    // For example, 401 frames from 200 to 300, side 1 and flag true give "... 401 200 300 1 1".
    const double first = frames.empty() ? 0.0 : frames.front()->absCoord;
    const double last = frames.empty() ? 0.0 : frames.back()->absCoord;
    return Line(name, frames.size(), first, last, side, flag ? 1 : 0);
}

}  // namespace

void FakeRideSituation::BuildCurveLevelZeroLine(const std::deque<std::shared_ptr<VMvParameter>>& frames,
                                                int32_t side, bool flag)
{
    writes.push_back(FitLine(L"BuildCurveLevelZeroLine", frames, side, flag));
    // fits gets its own copy of the deque, but the frames are shared pointers, so a later change
    // to a frame shows in fits too. Each fit line in writes matches the next entry of fits.
    fits.push_back(frames);
}

void FakeRideSituation::BuildCurvePlanZeroLine(const std::deque<std::shared_ptr<VMvParameter>>& frames,
                                               int32_t side, bool flag)
{
    writes.push_back(FitLine(L"BuildCurvePlanZeroLine", frames, side, flag));
    fits.push_back(frames);
}

VRideContext MakeTestRideContext(FakeRideSituation& situation, const VOptionsSpec& options)
{
    // The context keeps the fake's address in both roles, so the fake must outlive the context and
    // every stage built from it.
    VRideContext context = MakeRideContext(MakeDetectOptions(options), std::make_shared<const VCalcOptions>());
    context.situation = &situation;
    context.situationWriter = &situation;
    return context;
}

}  // namespace testing_support
