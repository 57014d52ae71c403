#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/testing/logcapture.h"
#include "calclib/detection/curvedetection.h"
#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/detection/testing/fakeridesituation.h"

namespace curvedetection_test {

using testing_support::DrainAfterFlush;
using testing_support::FakeRideSituation;
using testing_support::LogCapture;
using testing_support::MakeTestRideContext;
using testing_support::TakeReady;
using testing_support::VOptionsSpec;

using Frame = std::shared_ptr<VMvParameter>;

// The decoding modes of these tests: the plan from the curvature channel,
// the angle from the curvature (not the course).
VOptionsSpec Modes(std::vector<std::pair<std::wstring, std::wstring>> more = {})
{
    VOptionsSpec spec;
    spec.values = {{L"USE_CURV", L"Да"}, {L"USE_COURSE", L"Нет"}, {L"USE_LEVEL", L"Да"}};
    spec.values.insert(spec.values.end(), more.begin(), more.end());
    return spec;
}

// A plan curve: curvature `height` over [begin, begin + length], reached by
// straight ramps of `ramp` m outside it.
struct Plan {
    double begin = 100;
    double length = 30;
    double height = 100;
    double ramp = 0;
};

double PlanAt(const Plan& p, double x)
{
    const double end = p.begin + p.length;
    if (x >= p.begin && x <= end)
        return p.height;
    if (p.ramp > 0 && x > p.begin - p.ramp && x < p.begin)
        return p.height * (x - (p.begin - p.ramp)) / p.ramp;
    if (p.ramp > 0 && x > end && x < end + p.ramp)
        return p.height * (end + p.ramp - x) / p.ramp;
    return 0;
}

// Frames every 0.25 m from `from` to `to` (falling when to < from), the
// curvature of the plans (signed by their height) and its mean alike.
std::vector<Frame> Ride(double from, double to, const std::vector<Plan>& plans)
{
    std::vector<Frame> frames;
    const double step = to >= from ? 0.25 : -0.25;
    const int count = static_cast<int>(std::lround(std::fabs(to - from) / 0.25));
    for (int i = 0; i <= count; ++i) {
        auto f = std::make_shared<VMvParameter>();
        f->absCoord = f->correctedAbsCoord = from + step * i;
        double curv = 0;
        for (const Plan& p : plans)
            curv += PlanAt(p, f->absCoord);
        // The plan the curves are found by is the curvature's sliding mean;
        // the angle sums the curvature itself.
        for (VFloatSlot* slot : {&f->curv, &f->computed[VMvParameter::kMidCurv]}) {
            slot->value = static_cast<float>(curv);
            slot->corrupt = slot->corruptIn = false;
        }
        frames.push_back(f);
    }
    return frames;
}

// Passes the frames through the stage: every frame must leave once, in order.
void PassAll(VCurveStage& stage, const std::vector<Frame>& frames)
{
    std::vector<Frame> out;
    for (const Frame& f : frames) {
        stage.Put(f);
        for (const Frame& g : TakeReady(stage))
            out.push_back(g);
    }
    for (const Frame& g : DrainAfterFlush(stage))
        out.push_back(g);
    EXPECT_EQ(out, frames);
}

struct Detection {
    std::vector<Frame> frames;
    std::vector<std::wstring> log;

    // The coordinates of the frames signed with the sign, as [first, last]
    // runs.
    std::vector<std::pair<double, double>> Curves(int sign) const
    {
        std::vector<std::pair<double, double>> runs;
        bool open = false;
        for (const Frame& f : frames) {
            if (f->curveSide == sign) {
                if (!open)
                    runs.push_back({f->absCoord, f->absCoord});
                runs.back().second = f->absCoord;
                open = true;
            } else {
                open = false;
            }
        }
        return runs;
    }
    // The frames carrying a mark of the kind, as (coordinate, value).
    std::vector<std::pair<double, int64_t>> Marks(int kind) const
    {
        std::vector<std::pair<double, int64_t>> marks;
        for (const Frame& f : frames)
            if (auto it = f->markers.find(kind); it != f->markers.end())
                marks.push_back({f->absCoord, it->second});
        return marks;
    }
};

struct Setup {
    bool fast = false;  // the largest speed above 140 km/h
    double threshold = 2.0;
    int sign = 1;
    bool passportCheck = false;
    int passportSign = 0;  // the passport plan's sign from 0 m on
};

Detection Detect(std::vector<Frame> frames, const Setup& setup = {})
{
    FakeRideSituation situation;
    situation.Set(&VTrackSituation::GetMaxSpeeds, setup.fast ? VSpeeds(141, 90) : VSpeeds(140, 90));
    situation.Set(&VTrackSituation::GetPassportPlanSign, setup.passportSign, 0.0);
    LogCapture log;
    {
        VCurveDetector detector(MakeTestRideContext(situation, Modes()), setup.sign, setup.passportCheck,
                                {.rangeHigh = setup.threshold, .rangeLow = setup.threshold});
        PassAll(detector, frames);
    }
    return {std::move(frames), log.TextsAtLevel(VLOG_DEBUG)};
}

using Runs = std::vector<std::pair<double, double>>;

TEST(CurveDetector, ACurveIsLongerThanTheLeastLength)
{
    // Ramps keep the end frames' plan at 2.5 mm, below twice the threshold,
    // so only the length decides: the run of frames above 2 mm spans the
    // plateau, the ramps, less one frame at each end.
    struct Case {
        double runLength;
        bool curve;
    };
    for (const Case& c : {Case{24, false}, Case{25, false}, Case{25.25, true}, Case{26, true}}) {
        const Plan plan{.begin = 105, .length = c.runLength + 0.5 - 10, .height = 50, .ramp = 5};
        const auto d = Detect(Ride(0, 200, {plan}));
        EXPECT_EQ(d.Curves(1), c.curve ? (Runs{{100.25, 100.25 + c.runLength}}) : Runs{}) << c.runLength;
        EXPECT_EQ(d.Marks(2).size(), c.curve ? 1u : 0u) << c.runLength;
    }
}

TEST(CurveDetector, AnEndFrameBeyondTwiceTheThresholdNeedsOnlyHalfTheLeastAngle)
{
    // 5 m of plateau: angle = height / 10000 rad; half of 40 minutes is
    // 0.0058178 rad.
    for (const auto& [height, curve] : {std::pair{58.0, false}, std::pair{58.5, true}}) {
        const auto d = Detect(Ride(0, 200, {{.begin = 100, .length = 5, .height = height}}));
        EXPECT_EQ(d.Curves(1), curve ? (Runs{{100, 105}}) : Runs{}) << height;
    }
    // The end frames' plan just at twice the threshold is not beyond it.
    const auto d = Detect(Ride(0, 200, {{.begin = 100, .length = 5, .height = 100}}), {.threshold = 50});
    EXPECT_EQ(d.Curves(1), Runs{});
    EXPECT_EQ(Detect(Ride(0, 200, {{.begin = 100, .length = 5, .height = 100}}), {.threshold = 49.9}).Curves(1),
              (Runs{{100, 105}}));
}

TEST(CurveDetector, FastStretchesTakeTheSmallerAngleAndTheLargerRadius)
{
    // Plateaus of height h over L m: angle h L / 50000, radius 50000 / h.
    // The threshold 3 keeps twice it above the heights.
    struct Case {
        double height, length;
        bool fast, curve;
    };
    const Case cases[] = {
        // Minimum angle 20 minutes (0.0058178 rad) above 140 km/h.
        {4, 72.5, true, false},
        {4, 73, true, true},
        // 40 minutes (0.0116355 rad) otherwise: the radius 12500 is also too
        // large there.
        {4, 200, false, false},
        {5.9, 98.5, false, false},
        {5.9, 99, false, true},
        {5.9, 98.5, true, true},
        // The radius: below 15000 m fast, 10000 m otherwise (rounded).
        {3.3333333, 200, true, false},
        {3.3336, 200, true, true},
        {4.99, 200, false, false},
        {5.01, 200, false, true},
    };
    for (const Case& c : cases) {
        const auto d =
            Detect(Ride(0, 400, {{.begin = 100, .length = c.length, .height = c.height}}), {.fast = c.fast, .threshold = 3});
        EXPECT_EQ(d.Curves(1), c.curve ? (Runs{{100, 100 + c.length}}) : Runs{})
            << c.height << ' ' << c.length << ' ' << c.fast;
    }
}

TEST(CurveDetector, MarksAndLogsACurve)
{
    const auto d = Detect(Ride(0, 1300, {{.begin = 1100, .length = 50, .height = 100}}));
    EXPECT_EQ(d.Curves(1), (Runs{{1100, 1150}}));
    // Angle 0.1 rad: 1000 as the marks' value.
    EXPECT_EQ(d.Marks(2), (std::vector<std::pair<double, int64_t>>{{1100, 1000}}));
    EXPECT_EQ(d.Marks(3), (std::vector<std::pair<double, int64_t>>{{1150, 1000}}));
    EXPECT_NE(std::find(d.log.begin(), d.log.end(),
                        L"2 км 100 м - 2 км 150 м обнаружена кривая в начале проезда, угол поворота: "
                        L"5°43'46.4806\", длина: 50, радиус: 500, паспорт: нет"),
              d.log.end());
}

TEST(CurveDetector, OnFallingCoordinatesTheFirstFrameTakesTheEndMark)
{
    const auto d = Detect(Ride(300, 0, {{.begin = 100, .length = 50, .height = 100}}));
    EXPECT_EQ(d.Marks(3), (std::vector<std::pair<double, int64_t>>{{150, 1000}}));
    EXPECT_EQ(d.Marks(2), (std::vector<std::pair<double, int64_t>>{{100, 1000}}));
}

TEST(CurveDetector, TheOtherSignEndsACandidateAndThisSignWaitsForItsOwn)
{
    auto frames = Ride(0, 300, {{.begin = 100, .length = 80, .height = 100}});
    for (const Frame& f : frames)
        if (f->absCoord >= 140 && f->absCoord <= 141)
            f->curveSide = -1;  // signed by the other detector
    const auto d = Detect(frames);
    EXPECT_EQ(d.Curves(1), (Runs{{100, 139.75}, {141.25, 180}}));
    EXPECT_EQ(d.Curves(-1), (Runs{{140, 141}}));
    // The detector of -1 finds nothing on a curve of +1.
    EXPECT_EQ(Detect(Ride(0, 300, {{.begin = 100, .length = 80, .height = 100}}), {.sign = -1}).Curves(-1), Runs{});
    EXPECT_EQ(Detect(Ride(0, 300, {{.begin = 100, .length = 80, .height = -100}}), {.sign = -1}).Curves(-1),
              (Runs{{100, 180}}));
}

TEST(CurveDetector, AFrameWithoutANumberForItsCoordinateEndsACandidate)
{
    auto frames = Ride(0, 300, {{.begin = 100, .length = 80, .height = 100}});
    for (const Frame& f : frames)
        if (f->absCoord == 140)
            f->absCoord = NAN;
    const auto d = Detect(frames);
    EXPECT_EQ(d.Curves(1), (Runs{{100, 139.75}, {140.25, 180}}));
    for (const std::wstring& line : d.log)
        EXPECT_EQ(line.find(L"nan"), std::wstring::npos) << line;
}

TEST(CurveDetector, APlanJustAtTheThresholdIsOutsideTheCurve)
{
    // With the passport check every candidate is a curve: the candidate
    // shows which frames joined.
    for (int sign : {-1, 1}) {
        for (const auto& [height, joined] : {std::pair{2.0, false}, std::pair{2.01, true}}) {
            const auto d = Detect(Ride(0, 200, {{.begin = 100, .length = 10, .height = sign * height}}),
                                  {.sign = sign, .passportCheck = true, .passportSign = sign});
            EXPECT_EQ(d.Curves(sign), joined ? (Runs{{100, 110}}) : Runs{}) << sign << ' ' << height;
        }
    }
}

TEST(CurveDetector, ACurveOfFramesAtOneCoordinateTakesTheEndMarkFirst)
{
    // The car stood inside a curve: the last frame lies not above the first.
    std::vector<Frame> frames = Ride(0, 2, {});
    for (int i = 0; i < 3; ++i) {
        auto f = std::make_shared<VMvParameter>(*frames[0]);
        f->absCoord = f->correctedAbsCoord = 50;
        for (VFloatSlot* slot : {&f->curv, &f->computed[VMvParameter::kMidCurv]})
            slot->value = 50;
        frames.push_back(f);
    }
    frames.push_back(Ride(51, 51, {}).front());  // ends the candidate
    const auto d = Detect(frames, {.passportCheck = true, .passportSign = 1});
    EXPECT_EQ(d.Marks(3), (std::vector<std::pair<double, int64_t>>{{50, 0}}));
    EXPECT_EQ(d.Marks(2), (std::vector<std::pair<double, int64_t>>{{50, 0}}));
    EXPECT_EQ(frames[9]->markers.count(3), 1u);  // the first of the three
    EXPECT_EQ(frames[11]->markers.count(2), 1u);
}

TEST(CurveDetector, ACurveOpenAtTheEndIsSignedButNotMarked)
{
    const auto d = Detect(Ride(0, 150, {{.begin = 100, .length = 100, .height = 100}}));
    EXPECT_EQ(d.Curves(1), (Runs{{100, 150}}));
    EXPECT_TRUE(d.Marks(2).empty());
    EXPECT_TRUE(d.Marks(3).empty());
    ASSERT_EQ(d.log.size(), 1u);
    EXPECT_NE(d.log[0].find(L"обнаружена кривая в конце проезда, "), std::wstring::npos) << d.log[0];
}

TEST(CurveDetector, WithThePassportCheckAPassportCurveOfItsSignIsACurve)
{
    // 10 m at 10 mm: no curve by itself.
    const auto frames = [] { return Ride(0, 200, {{.begin = 100, .length = 10, .height = 10}}); };
    EXPECT_EQ(Detect(frames()).Curves(1), Runs{});
    EXPECT_EQ(Detect(frames(), {.passportCheck = true, .passportSign = 1}).Curves(1), (Runs{{100, 110}}));
    EXPECT_EQ(Detect(frames(), {.passportCheck = true, .passportSign = -1}).Curves(1), Runs{});
    EXPECT_EQ(Detect(frames(), {.passportCheck = false, .passportSign = 1}).Curves(1), Runs{});
}

// ------------------------------------------------------------ zero lines

struct Creation {
    std::vector<std::wstring> writes;
    std::vector<std::deque<Frame>> fits;
    std::vector<std::wstring> log;
    std::size_t mostHeld = 0;
};

Creation Create(const std::vector<Frame>& frames, const VOptionsSpec& options = Modes())
{
    FakeRideSituation situation;
    situation.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80));
    Creation c;
    LogCapture log;
    {
        VZeroLineCreator creator(MakeTestRideContext(situation, options));
        std::vector<Frame> out;
        for (const Frame& f : frames) {
            creator.Put(f);
            c.mostHeld = std::max(c.mostHeld, creator.GetHeldCount());
            for (const Frame& g : TakeReady(creator))
                out.push_back(g);
        }
        for (const Frame& g : DrainAfterFlush(creator))
            out.push_back(g);
        EXPECT_EQ(out, frames);
    }
    c.writes = situation.writes;
    c.fits = situation.fits;
    c.log = log.TextsAtLevel(VLOG_DEBUG);
    return c;
}

// Frames signed as a curve of the sign over [begin, end].
void Sign(std::vector<Frame>& frames, double begin, double end, int sign)
{
    for (const Frame& f : frames)
        if (f->absCoord >= begin && f->absCoord <= end)
            f->curveSide = sign;
}

TEST(ZeroLineCreator, FitsASignedPlanCurveAndHoldsOnlyItsFrames)
{
    auto frames = Ride(0, 600, {{.begin = 200, .length = 100, .height = 100}});
    Sign(frames, 200, 300, 1);
    const auto c = Create(frames);
    EXPECT_EQ(c.writes, std::vector<std::wstring>{L"BuildCurvePlanZeroLine 401 200 300 1 1"});
    // Held: the curve's frames, no more.
    EXPECT_EQ(c.mostHeld, 401u);
    // Without a passport source the fit is told so.
    EXPECT_EQ(Create(frames, Modes({{L"PASSPORT", L"нет"}})).writes,
              std::vector<std::wstring>{L"BuildCurvePlanZeroLine 401 200 300 1 0"});
}

TEST(ZeroLineCreator, AShortOrFlatStretchIsNotFitted)
{
    struct Case {
        Plan plan;
        double length;  // signed from 200 m on
        bool fitted;
    };
    const Case cases[] = {
        // Half the least angle, 20 minutes (0.0058178 rad).
        {{.begin = 200, .length = 30, .height = 9.6}, 30, false},
        {{.begin = 200, .length = 30, .height = 9.8}, 30, true},
        // More than 25 m; the ramps keep the end frames at 0.
        {{.begin = 205, .length = 15, .height = 100, .ramp = 5}, 25, false},
        {{.begin = 205, .length = 15.25, .height = 100, .ramp = 5}, 25.25, true},
        // Shorter, with end frames beyond twice the threshold.
        {{.begin = 200, .length = 5, .height = 100}, 5, true},
        {{.begin = 200, .length = 5, .height = 4}, 5, false},
    };
    for (const Case& c : cases) {
        auto frames = Ride(0, 400, {c.plan});
        Sign(frames, 200, 200 + c.length, 1);
        EXPECT_EQ(Create(frames).writes.size(), c.fitted ? 1u : 0u) << c.length << ' ' << c.plan.height;
    }
}

TEST(ZeroLineCreator, ACurveCutByTheRideIsCompletedByItsMirrorWithoutThePassport)
{
    auto frames = Ride(200, 400, {{.begin = 150, .length = 100, .height = 100}});
    Sign(frames, 200, 250, 1);
    auto c = Create(frames);
    ASSERT_EQ(c.writes.size(), 1u);
    // Every frame's image in front, the first's at its own place.
    EXPECT_EQ(c.writes[0], L"BuildCurvePlanZeroLine 402 150 250 1 0");
    EXPECT_NE(std::find(c.log.begin(), c.log.end(), L"Обрезанная кривая в начале проезда (план)"), c.log.end());

    frames = Ride(0, 250, {{.begin = 200, .length = 100, .height = 100}});
    Sign(frames, 200, 250, 1);
    c = Create(frames);
    ASSERT_EQ(c.writes.size(), 1u);
    // The images of the last frame down to the second behind.
    EXPECT_EQ(c.writes[0], L"BuildCurvePlanZeroLine 401 200 299.75 1 0");
    EXPECT_NE(std::find(c.log.begin(), c.log.end(), L"Обрезанная кривая в конце проезда (план)"), c.log.end());
}

TEST(ZeroLineCreator, ALoneSignedFrameJoinsNoLaterCurve)
{
    auto frames = Ride(0, 2000, {{.begin = 1500, .length = 100, .height = 100}});
    Sign(frames, 100, 100, 1);
    Sign(frames, 1500, 1600, 1);
    const auto c = Create(frames);
    EXPECT_EQ(c.writes, std::vector<std::wstring>{L"BuildCurvePlanZeroLine 401 1500 1600 1 1"});
    EXPECT_EQ(c.mostHeld, 401u);
}

// A level stretch: level 20 mm (its mean 10 mm) over [begin, end], the
// frames of [curveBegin, curveEnd] in a plan curve of +1.
struct Level {
    double begin = 190, end = 250;
    double curveBegin = 200, curveEnd = 212.5;
    double mean = 10;
    int sign = 1;
    double level = 20;
    double rideEnd = 400;
    // The share of the stretch's frames whose mean has the other sign.
    double against = 0;
};

std::vector<Frame> LevelRide(const Level& l)
{
    auto frames = Ride(0, l.rideEnd, {});
    std::size_t inside = 0;
    for (const Frame& f : frames) {
        const bool in = f->absCoord >= l.begin && f->absCoord <= l.end;
        f->level.value = in ? static_cast<float>(l.sign * l.level) : 0.0f;
        f->level.corrupt = f->level.corruptIn = false;
        VFloatSlot& m = f->computed[VMvParameter::kMidLevel];
        const bool other = in && static_cast<double>(inside % 20) < 20 * l.against;
        m.value = in ? static_cast<float>((other ? -l.sign : l.sign) * l.mean) : 0.0f;
        m.corrupt = m.corruptIn = false;
        inside += in ? 1 : 0;
    }
    Sign(frames, l.curveBegin, l.curveEnd, l.sign);
    return frames;
}

std::vector<Frame> LevelRide(double begin, double end, double curveBegin, double curveEnd, double mean = 10)
{
    return LevelRide({.begin = begin, .end = end, .curveBegin = curveBegin, .curveEnd = curveEnd, .mean = mean});
}

long LevelFits(const Creation& c)
{
    return std::count_if(c.writes.begin(), c.writes.end(),
                         [](const std::wstring& w) { return w.starts_with(L"BuildCurveLevelZeroLine"); });
}

TEST(ZeroLineCreator, LevelStretchesOfBothSides)
{
    struct Case {
        Level level;
        long fits;
    };
    const Case cases[] = {
        {{.sign = -1}, 1},
        {{.sign = -1, .rideEnd = 250}, 1},  // open at the end
        {{.sign = 1, .rideEnd = 250}, 1},
        {{.sign = 1, .level = 1.0}, 0},  // a level of 1 mm is no stretch
        {{.sign = -1, .level = 1.0}, 0},
        {{.sign = 1, .level = 1.5}, 1},
        {{.sign = -1, .level = 1.5}, 1},
        // The means decide by their signs' count.
        {{.sign = 1, .against = 0.45}, 1},
        {{.sign = -1, .against = 0.45}, 1},
        {{.sign = 1, .against = 0.55}, 0},
        {{.sign = -1, .against = 0.55}, 0},
    };
    for (const Case& c : cases) {
        const auto created = Create(LevelRide(c.level));
        EXPECT_EQ(LevelFits(created), c.fits) << c.level.sign << ' ' << c.level.level << ' ' << c.level.against << ' '
                                              << c.level.rideEnd;
        if (c.fits == 1 && c.level.rideEnd > 300) {
            // Held: the stretch's frames only.
            EXPECT_EQ(created.mostHeld, 241u) << c.level.sign;
        }
    }
}

TEST(ZeroLineCreator, AFrameLeavesOnceNoOpenStretchCoversIt)
{
    // Level from 150 m to 250 m, a plan curve from 200 m to 300 m: once the
    // level stretch is fitted its first frames leave though the curve is
    // still open.
    auto frames = LevelRide({.begin = 150, .end = 250, .curveBegin = 200, .curveEnd = 300});
    const auto c = Create(frames);
    EXPECT_EQ(c.mostHeld, 401u);
    // A lone frame of level holds nothing.
    frames = LevelRide({.begin = 150, .end = 150, .curveBegin = 1000, .curveEnd = 1000});
    EXPECT_EQ(Create(frames).mostHeld, 1u);
}

TEST(ZeroLineCreator, FitsCurvesOfBothSidesDuringTheDataAndAtItsEnd)
{
    for (int sign : {-1, 1}) {
        for (double end : {400.0, 250.0}) {
            auto frames = Ride(0, end, {{.begin = 200, .length = 100, .height = sign * 100.0}});
            Sign(frames, 200, 300, sign);
            const auto c = Create(frames);
            ASSERT_EQ(c.writes.size(), 1u) << sign << ' ' << end;
            EXPECT_TRUE(c.writes[0].starts_with(L"BuildCurvePlanZeroLine")) << c.writes[0];
            EXPECT_TRUE(c.writes[0].ends_with(std::to_wstring(sign) + (end < 300 ? L" 0" : L" 1"))) << c.writes[0];
        }
    }
}

TEST(ZeroLineCreator, ATwoFrameStretchIsAQueue)
{
    // 0.25 m of 5000 mm: the ends beyond twice the threshold, 0.025 rad.
    auto frames = Ride(0, 300, {{.begin = 200, .length = 0.25, .height = 5000}});
    Sign(frames, 200, 200.25, 1);
    EXPECT_EQ(Create(frames).writes, std::vector<std::wstring>{L"BuildCurvePlanZeroLine 2 200 200.25 1 1"});
}

TEST(ZeroLineCreator, FitsALevelStretchWithMoreThan50FramesInACurveOfItsSide)
{
    // 50 frames of the curve: 200 ... 212.25; 51: ... 212.5.
    const auto level = LevelFits;
    EXPECT_EQ(level(Create(LevelRide(190, 250, 200, 212.25))), 0);
    const auto c = Create(LevelRide(190, 250, 200, 212.5));
    EXPECT_EQ(level(c), 1);
    EXPECT_NE(std::find(c.writes.begin(), c.writes.end(), L"BuildCurveLevelZeroLine 241 190 250 1 1"), c.writes.end());
    // The level means below MIN_LEVEL do not count, so no side wins.
    EXPECT_EQ(level(Create(LevelRide(190, 250, 200, 212.5, 4.9))), 0);
    EXPECT_EQ(level(Create(LevelRide(190, 250, 200, 212.5, 5.0))), 1);
    // Without the level channel nothing is gathered.
    EXPECT_EQ(level(Create(LevelRide(190, 250, 200, 212.5), Modes({{L"USE_LEVEL", L"Нет"}}))), 0);
}

}  // namespace curvedetection_test
