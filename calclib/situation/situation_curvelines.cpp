/*
 * Builds curve fits for the working level and plan zero lines from a run of measurement frames.
 * The two Prepare methods gather per-frame points into lists ordered by rising coordinate and
 * decide whether a fit is warranted. FillStretch adds the switch flag and the speeds of the
 * covered stretch. The two Build methods then refit a copy of the working line and install it. The
 * two Mirrored helpers extend a run with reflections of its frames about its last or first frame.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "baselib/debugoption.h"
#include "baselib/log.h"
#include "baselib/textformat.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/situation/pointextractors.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/situation_internal.h"

namespace {

// Puts the element where the lists keep ascending: behind the last one while
// the frames ascend, in front of the first while they descend.
void Place(std::deque<point_t>& list, const point_t& p, bool ascending)
{
    // Pushing to the front while frames descend leaves every list in order of rising coordinate
    // either way: frames at 30, 20, 10 give 10, 20, 30.
    if (ascending)
        list.push_back(p);
    else
        list.push_front(p);
}

// The railway coordinate of an absolute one as "km:m".
std::wstring ShortCoord(const VSituation& s, double x)
{
    const VWayCoord w = s.GetRealCoord(x);
    return FormatText(L"%1%:%2%", {w.km, w.m});
}

// The part of the log lines after their caption.
std::wstring CurveText(const VSituation& s, double first, double last, int32_t side)
{
    return ShortCoord(s, first) + L" : " + ShortCoord(s, last) + L" [" + GetSideShortName(side) + L"]";
}

// The stretch, switch flag and speeds that both fits share.
void FillStretch(const VSituation& s, const VCurveFrames& frames, VCurveFit& fit)
{
    // The stretch is closed at both ends and ordered by min and max, so it is the same whichever
    // way the frames run.
    const double first = frames.front()->correctedAbsCoord;
    const double last = frames.back()->correctedAbsCoord;
    const VInterval stretch(std::min(first, last), std::max(first, last), true, true);
    fit.switchFlag = s.HasSwitchInRange(stretch).found;
    fit.speeds = s.GetMaxSpeeds(stretch.begin, stretch.end);
    fit.lengths = {10, 10};
}

bool Ascending(const VCurveFrames& frames)
{
    // Equal end coordinates count as descending, so the points are then put in front and come out
    // in the reverse of frame order.
    return frames.back()->correctedAbsCoord > frames.front()->correctedAbsCoord;
}

}  // namespace

std::optional<VCurveFit> VSituation::PrepareCurveLevelFit(const VCurveFrames& frames, int32_t side, bool flag) const
{
    // No fit when no frame is marked with the requested side; on an empty run none_of is true, so
    // this returns before front() is read.
    if (std::none_of(frames.begin(), frames.end(), [side](const auto& f) { return f->curveSide == side; }))
        return std::nullopt;
    const bool ascending = Ascending(frames);
    const VPointExtractors& points = *CurrentSettings().points;
    VCurveFit fit;
    std::deque<point_t> second;
    for (const auto& f : frames) {
        // A frame with a corrupt level adds to none of the four lists, so it also drops out of the
        // strong-point count below.
        if (f->level.corrupt)
            continue;
        const double x = f->correctedAbsCoord;
        Place(fit.measured, points.MakeLevelGraphPoint(side, *f).GetPoint(), ascending);
        // The check points come from curvature as rich points while the frames ascend and from
        // curve rich points while they descend.
        Place(second, (ascending ? points.MakeCurvatureAsRichPoint({}, *f) : points.MakeCurveRichPoint({}, *f)).GetPoint(),
              ascending);
        Place(fit.directionPairs, point_t(x, f->curveSide), ascending);
        Place(fit.tagPairs, point_t(x, f->dpp), ascending);
    }
    const double minLevel = MIN_LEVEL::Instance().value;
    const auto strong = std::count_if(fit.measured.begin(), fit.measured.end(),
                                      [minLevel](const point_t& p) { return std::fabs(p.y) >= minLevel; });
    const double first = frames.front()->correctedAbsCoord;
    const double last = frames.back()->correctedAbsCoord;
    // With at most 99 points reaching MIN_LEVEL, the fit goes ahead only if the passport level
    // line has this side's sign in the stretch: 99 strong points and no passport curve give
    // nullopt, while 100 skip the passport check.
    if (strong <= 99) {
        const VInterval stretch(std::min(first, last), std::max(first, last), true, true);
        if (!Current().passportLevelLine.HasSignInRange(stretch, side)) {
            VLogStream(VLOG_DEBUG) << L"Среднее значение возвышения на участке меньше порога, нулевая линия равна 0: "
                                   << CurveText(*this, first, last, side);
            return std::nullopt;
        }
    }
    VLogStream(VLOG_DEBUG) << L"Построение нулевых линий для кривой (уровень): " << CurveText(*this, first, last, side);
    // The marking is a copy of the measured points; the check points are moved in, as second is
    // not read after this.
    fit.marking = fit.measured;
    fit.checkPoints = std::move(second);
    FillStretch(*this, frames, fit);
    fit.repositoryFlag = flag;
    return fit;
}

std::optional<VCurveFit> VSituation::PrepareCurvePlanFit(const VCurveFrames& frames, int32_t side, bool flag) const
{
    // Nothing is fitted when every frame has curve side 0, which is also what an empty run gives.
    if (std::all_of(frames.begin(), frames.end(), [](const auto& f) { return f->curveSide == 0; }))
        return std::nullopt;
    const bool ascending = Ascending(frames);
    const VPointExtractors& points = *CurrentSettings().points;
    VCurveFit fit;
    for (const auto& f : frames) {
        // Frames marked with the other side belong to a neighbouring curve.
        if ((f->curveSide == 1 && side == -1) || (f->curveSide == -1 && side == 1))
            continue;
        const double x = f->correctedAbsCoord;
        // With side 0 no frame is skipped, so both sides' frames are fitted together.
        Place(fit.marking, points.MakeCurvatureAsRichPoint({}, *f).GetPoint(), ascending);
        Place(fit.measured, points.MakeRichPointWithFallback(0, *f).GetPoint(), ascending);
        Place(fit.directionPairs, point_t(x, f->curveSide), ascending);
        Place(fit.tagPairs, point_t(x, f->dpp), ascending);
    }
    // Empty when every frame carried the opposite side and was skipped.
    if (fit.marking.empty())
        return std::nullopt;
    VLogStream(VLOG_DEBUG) << L"Построение нулевых линий для кривой (план): "
                           << CurveText(*this, frames.front()->correctedAbsCoord,
                                        frames.back()->correctedAbsCoord, side);
    // For the plan the check points are the marking points themselves.
    fit.checkPoints = fit.marking;
    FillStretch(*this, frames, fit);
    fit.repositoryFlag = flag;
    return fit;
}

namespace {

// Fits a copy of the working line, which is then installed whole: a reader
// never sees a line half refitted. The fit reads the switches of the options
// the situation answers by.
VZeroLine Refit(const VZeroLine& line, const VCurveFit& fit, const VZeroLineSwitches& switches)
{
    VZeroLine copy(line);
    copy.SetSwitches(switches);
    copy.Build(fit.marking, fit.measured, fit.directionPairs, fit.tagPairs, fit.checkPoints, fit.lengths, fit.speeds,
               fit.switchFlag, fit.repositoryFlag);
    return copy;
}

}  // namespace

void VSituation::BuildCurveLevelZeroLine(const VCurveFrames& frames, int32_t side, bool flag)
{
    if (frames.empty())
        return;
    if (const auto fit = PrepareCurveLevelFit(frames, side, flag))
        SetWorkingLevelLine(Refit(*GetWorkingLevelLine(), *fit, CurrentSettings().zeroLineSwitches));
}

void VSituation::BuildCurvePlanZeroLine(const VCurveFrames& frames, int32_t side, bool flag)
{
    if (frames.empty())
        return;
    if (const auto fit = PrepareCurvePlanFit(frames, side, flag))
        SetWorkingPlanLine(Refit(*GetWorkingPlanLine(), *fit, CurrentSettings().zeroLineSwitches));
}

std::shared_ptr<VMvParameter> MakeMirroredFrame(const VMvParameter& frame, const VMvParameter& pivot)
{
    auto image = std::make_shared<VMvParameter>(frame);
    // Each coordinate is reflected about the pivot's, 2 × pivot − frame: a frame at 103 with pivot
    // 100 lands at 97. All other fields stay as copied from the frame.
    image->correctedAbsCoord = pivot.correctedAbsCoord - (frame.correctedAbsCoord - pivot.correctedAbsCoord);
    image->boundAbsCoord = pivot.boundAbsCoord - (frame.boundAbsCoord - pivot.boundAbsCoord);
    image->absCoord = pivot.absCoord - (frame.absCoord - pivot.absCoord);
    return image;
}

void AppendMirroredFrames(VCurveFrames& frames)
{
    if (frames.empty())
        return;
    const auto pivot = frames.back();
    // i starts from the size before any push, and push_back leaves earlier indexes in place, so
    // only original frames are read; a one-frame run adds nothing.
    for (size_t i = frames.size() - 1; i >= 1; --i)
        frames.push_back(MakeMirroredFrame(*frames[i], *pivot));
}

void PrependMirroredFrames(VCurveFrames& frames)
{
    if (frames.empty())
        return;
    const auto pivot = frames.front();
    // n is taken before the run grows, so exactly n images are added.
    const size_t n = frames.size();
    // Each image goes in front, so the original frames move back by one
    // with every image put there.
    for (size_t i = 0; i < n; ++i)
        frames.push_front(MakeMirroredFrame(*frames[2 * i], *pivot));
}
