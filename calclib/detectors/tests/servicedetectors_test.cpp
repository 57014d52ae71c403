/*
 * Tests the service detectors (gauge-channel zero offset, channel correlation, wheel diameter and
 * control sections) by feeding hand-built frames and checking the record types, values and
 * coordinates that come out. MakeFrame builds a frame whose channels are all marked sound, Options
 * switches every channel on unless told otherwise, and MakeTestRideContext wraps the fixture's
 * fake ride situation into the context each detector takes. Frames go in through Put. Records are
 * taken either as they become ready or after finishing. ControlAreas adds its control areas to the
 * shared fake situation before each of its tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/testing/logcapture.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detectors/servicedetectors.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"

namespace servicedetectors_test {

using namespace testing_support;

using Frame = std::shared_ptr<VMvParameter>;

void SetSound(VConstantValueCheck<float>& slot, double value)
{
    // Both flags are cleared, so a test can make a value corrupt only by setting the flag
    // afterwards, as the corrupt-frame cases below do.
    slot.value = static_cast<float>(value);
    slot.corrupt = slot.corruptIn = false;
}

// A sound frame at x: the main gauge (standard source) and the three other
// channels, the level.
Frame MakeFrame(double x, double width, double ppr, double front, double back, double level = 0)
{
    auto f = std::make_shared<VMvParameter>();
    // Both coordinates start equal; TheCorrectedCoordinateDecides moves absCoord afterwards to
    // pull them apart.
    f->absCoord = x;
    f->correctedAbsCoord = x;
    SetSound(f->width, width);
    SetSound(f->ppr.width, ppr);
    SetSound(f->widthFront, front);
    SetSound(f->widthBack, back);
    SetSound(f->level, level);
    return f;
}

// Extra entries are appended after the defaults. Tests that pass a key already present, such as
// WIDTH_SOURCE or USE_WIDTH, expect the later entry to take effect.
VOptionsSpec Options(std::vector<std::pair<std::wstring, std::wstring>> extra = {})
{
    VOptionsSpec spec;
    spec.values = {{L"WIDTH_SOURCE", L"стандарт"}, {L"USE_WIDTH", L"Да"},      {L"USE_WIDTH_PPR", L"Да"},
                   {L"USE_WIDTH_FRONT", L"Да"},   {L"USE_WIDTH_BACK", L"Да"}, {L"USE_LEVEL", L"Да"}};
    for (auto& e : extra)
        spec.values.push_back(std::move(e));
    return spec;
}

std::vector<uint32_t> Types(const std::vector<VOverstepPtr>& records)
{
    std::vector<uint32_t> types;
    for (const auto& r : records)
        types.push_back(r->GetType());
    return types;
}

class Service : public ::testing::Test {
protected:
    FakeRideSituation track;
};

TEST(LastFrameCoord, RoundsTowardsThePreviousOne)
{
    VLastFrameCoord last;
    last.Update(10.6);
    EXPECT_EQ(last.Get(), 10.6);
    last.Update(12.7);  // grew: down
    EXPECT_EQ(last.Get(), 12);
    last.Update(11.2);  // fell: up
    EXPECT_EQ(last.Get(), 12);
    last.Update(12);
    EXPECT_EQ(last.Get(), 12);
}

// 1000 differences are not enough, 1001 are; a mean of exactly 2 mm is no
// offset, 2.01 mm is. Each channel reports its own type.
TEST_F(Service, GaugeZeroCountAndMeanEdges)
{
    const VRideContext context = MakeTestRideContext(track, Options());
    // The front channel sits frontDiff mm below the main gauge. With 1001 frames the last one lies
    // at 1000 + 0.25·1000 = 1250, the record's coordinate. The reported value is checked to within
    // 0.05, so it is the difference rounded to one decimal.
    const struct {
        int frames;
        double frontDiff;
        bool reported;
    } cases[] = {{1000, 5, false}, {1001, 5, true}, {1001, 2, false}, {1001, 2.01, true}, {1001, -2.01, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        VWidthZeroDetector d(context);
        for (int i = 0; i < c.frames; ++i)
            d.Put(MakeFrame(1000 + 0.25 * i, 1520, 1520, 1520 - c.frontDiff, 1520));
        // One warning is logged for each record; the capture is opened only around finishing.
        const testing_support::LogCapture log(VLOG_WARN);
        const auto out = DrainAfterFinish(d);
        ASSERT_EQ(out.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(out[0]->GetType(), 10029u);
            EXPECT_NEAR(out[0]->GetValue(), c.frontDiff, 0.051);
            EXPECT_EQ(out[0]->GetExactCoord(), 1250);
            EXPECT_EQ(log.Texts().size(), 1u);
        }
    }
}

// Each channel reports under its own type: the gauge channel, PPR, front
// and rear, in that order.
TEST_F(Service, EachChannelItsOwnTypes)
{
    // With the front as gauge source, the front column carries the main gauge itself, so only
    // channels 0, 1 and 3 are put under test. 10004 frames clear both the 1001-frame and the
    // 10001-pair counts.
    const VRideContext context = MakeTestRideContext(track, Options({{L"WIDTH_SOURCE", L"спереди"}}));
    const struct {
        int channel;
        uint32_t zero;
        uint32_t correlation;
    } cases[] = {{0, 10027, 10031}, {1, 10028, 10032}, {3, 10030, 10034}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        VWidthZeroDetector zero(context);
        VCorrelationVerificator correlation(context);
        for (int i = 0; i < 10004; ++i) {
            // The main gauge (front) alternates; the channel under test is
            // off by 5 mm and does not follow it, the others follow.
            const double main = i % 2 == 0 ? 1521 : 1519;
            // The odd channel alternates every two frames and the main gauge every frame. Over
            // each four frames their products cancel, so the correlation is zero, while the 5 mm
            // drop gives the zero offset.
            const double odd = (i % 4 < 2 ? 1521 : 1519) - 5;
            double channels[4] = {main, main, main, main};
            channels[c.channel] = odd;
            Frame f = MakeFrame(1000 + 0.25 * i, channels[0], channels[1], main, channels[3]);
            zero.Put(f);
            correlation.Put(f);
        }
        EXPECT_EQ(Types(DrainAfterFinish(zero)), std::vector<uint32_t>{c.zero});
        EXPECT_EQ(Types(DrainAfterFinish(correlation)), std::vector<uint32_t>{c.correlation});
    }
}

TEST_F(Service, GaugeZeroSkipsCurvesOffChannelsAndCorruptMainGauge)
{
    // The rear channel is switched off, so its statistics stay empty.
    VWidthZeroDetector d(MakeTestRideContext(track, Options({{L"USE_WIDTH_BACK", L"Нет"}})));
    for (int i = 0; i < 1001; ++i) {
        Frame f = MakeFrame(1000 + 0.25 * i, 1520, 1510, 1515, 1500);
        // Frame 7 in a curve is skipped for the zero offset, leaving 1000 counted frames, one
        // short of the 1001 needed, so PPR (10 mm off) and front (5 mm off) report nothing.
        if (i == 7)
            f->curveSide = 1;  // one frame short of the count
        d.Put(f);
    }
    // A corrupt main gauge keeps the whole frame out: the PPR count stays at 1000.
    Frame corrupt = MakeFrame(2000, 1520, 0, 0, 0);
    corrupt->width.corrupt = true;
    d.Put(corrupt);
    EXPECT_EQ(d.GetStats(1).GetCount(), 1000u);
    EXPECT_EQ(d.GetStats(3).GetCount(), 0u);
    EXPECT_TRUE(DrainAfterFinish(d).empty());
}

// A frame in a curve counts for the correlation; 10000 pairs are not
// enough; a channel that follows the main gauge correlates.
TEST_F(Service, CorrelationCountAndCoefficient)
{
    const VRideContext context = MakeTestRideContext(track, Options());
    for (int frames : {10000, 10001}) {
        VCorrelationVerificator d(context);
        for (int i = 0; i < frames; ++i) {
            const double main = i % 2 == 0 ? 1521 : 1519;
            const double other = i % 4 < 2 ? 1521 : 1519;  // uncorrelated
            Frame f = MakeFrame(1000 + 0.25 * i, main, main, other, main);
            // Frame 0 lies in a curve yet still counts. Had it been skipped, 10001 frames would
            // give only 10000 pairs and no record.
            f->curveSide = i == 0 ? -1 : 0;
            d.Put(f);
        }
        const auto out = DrainAfterFinish(d);
        if (frames == 10000) {
            EXPECT_TRUE(out.empty());
        } else {
            ASSERT_EQ(Types(out), std::vector<uint32_t>{10033});
            EXPECT_NEAR(out[0]->GetValue(), 0, 0.051);
        }
    }
}

// A channel that follows the main gauge with the share a of its swing and
// an unrelated swing of the share sqrt(1 - a^2) correlates with r = a.
std::vector<VOverstepPtr> Correlate(const VRideContext& context, double a)
{
    // x alternates every frame and z every two frames. Both have mean 0 and variance 1, and their
    // products cancel over each four frames; 10004 is a multiple of four. So the front channel has
    // variance a² + b² = 1 and covariance a with the main gauge, giving r = a.
    VCorrelationVerificator d(context);
    const double b = std::sqrt(1 - a * a);
    for (int i = 0; i < 10004; ++i) {
        const double x = i % 2 == 0 ? 1 : -1;
        const double z = i % 4 < 2 ? 1 : -1;
        Frame f = MakeFrame(1000 + 0.25 * i, 1520 + x, 1520 + x, 1520 + a * x + b * z, 1520 + x);
        d.Put(f);
    }
    return DrainAfterFinish(d);
}

TEST_F(Service, CorrelationBelowNineTenths)
{
    const VRideContext context = MakeTestRideContext(track, Options());
    const testing_support::LogCapture log(VLOG_WARN);
    // r = 0.895 is reported with its value rounded to 0.9, while 0.905 is not. The threshold is
    // applied to the unrounded coefficient.
    const auto below = Correlate(context, 0.895);
    ASSERT_EQ(Types(below), std::vector<uint32_t>{10033});
    EXPECT_DOUBLE_EQ(below[0]->GetValue(), 0.9);  // 0.895 to 0.1
    EXPECT_EQ(log.TextsAtLevel(VLOG_WARN).size(), 1u);
    EXPECT_TRUE(Correlate(context, 0.905).empty());
    // A frame with a corrupt main gauge gives no pair.
    VCorrelationVerificator few(context);
    for (int i = 0; i < 10001; ++i) {
        // The bool i % 4 < 2 adds 0 or 1 mm, giving a front swing two frames long against the main
        // gauge's one.
        Frame f = MakeFrame(1000 + 0.25 * i, 1520 + (i % 2), 1520, 1520 + (i % 4 < 2), 1520);
        if (i == 5)
            f->width.corrupt = true;
        few.Put(f);
    }
    EXPECT_TRUE(DrainAfterFinish(few).empty());  // 10000 pairs
}

TEST_F(Service, StagesNeedASituation)
{
    VRideContext context = MakeTestRideContext(track, Options());
    // Both constructors throw std::runtime_error when the context has no situation.
    context.situation = nullptr;
    EXPECT_THROW(VWheelDiameterDetector{context}, std::runtime_error);
    EXPECT_THROW(VControlSectionDetector(context, VDetectionTuning{}), std::runtime_error);
}

TEST_F(Service, WheelDiameterOnlyWithABinding)
{
    VCoordCorrection correction;
    std::mutex mutex;
    VRideContext context = MakeTestRideContext(track, Options());
    context.correction = {&correction, &mutex};
    {
        VWheelDiameterDetector d(context);
        d.Put(MakeFrame(1000, 1520, 0, 0, 0));
        EXPECT_TRUE(DrainAfterFinish(d).empty());
    }
    VAprinfo a(1);
    // Kilometre posts every 1000 m give the correction its passport markers; one measured marker
    // at 3007 m for km 3 is then bound against them.
    for (int km = 1; km <= 5; ++km)
        a.markers_passport.markers.push_back(VMarker(-1, km * 1000.0, km, MARKER_KM, 0, 0, VTime::Zero(), L"п"));
    VDetectOptions options;
    options.GetOption(L"NO_CORRECTION_DELAY").SetValue(L"Да");
    options.GetOption(L"NO_ALL_MARKERS").SetValue(L"Да");
    correction.Init(a, 18, 30);
    correction.BindMarkers(VMarker(-1, 3007.0, 3, MARKER_KM, 0, 0, VTime::Zero(), L"и"), options);
    ASSERT_TRUE(correction.HasBindings());
    VWheelDiameterDetector d(context);
    d.Put(MakeFrame(1000.4, 1520, 0, 0, 0));
    d.Put(MakeFrame(1001.7, 1520, 0, 0, 0));
    // Nothing is released while running; the only record comes at finish. Its coordinate is 1001,
    // the last frame's 1001.7 rounded down, and its value is the correction's mean error rounded
    // to one decimal.
    EXPECT_TRUE(TakeAll(d).empty());
    const auto out = DrainAfterFinish(d);
    ASSERT_EQ(Types(out), std::vector<uint32_t>{10038});
    EXPECT_EQ(out[0]->GetExactCoord(), 1001);
    EXPECT_DOUBLE_EQ(out[0]->GetValue(), RoundTo(correction.GetMeanError(), 1));
}

// Areas and channels are chosen so the tests can tell each record's channel and area by its type
// and order.
class ControlAreas : public Service {
protected:
    void SetUp() override
    {
        // Gauge areas [1000, 1010] and [1010.5, 1020]: one frame at 1010.25
        // between them; a level area [1100, 1110].
        track.objects.push_back(FakeObject{FakeObjectKind::ControlArea, VInterval(1000, 1010, true, true), 0, false, 1});
        track.objects.push_back(
            FakeObject{FakeObjectKind::ControlArea, VInterval(1010.5, 1020, true, true), 0, false, 1});
        track.objects.push_back(FakeObject{FakeObjectKind::ControlArea, VInterval(1100, 1110, true, true), 0, false, 0});
    }

    // Frames run every 0.25 m from 990. The main gauge alternates 1520/1521 with the quarter-metre
    // index (mean 1520.5); the other gauge channels hold 1521, 1522 and 1523, and the level holds
    // 12. Ready records are collected after each frame, so their order shows when each area
    // closed.
    std::vector<VOverstepPtr> Ride(VControlSectionDetector& d, double to, bool finish = true)
    {
        std::vector<VOverstepPtr> out;
        for (double x = 990; x <= to; x += 0.25) {
            d.Put(MakeFrame(x, 1520 + (static_cast<int>(x * 4) % 2), 1521, 1522, 1523, 12));
            for (auto& r : TakeReady(d))
                out.push_back(r);
        }
        if (finish)
            for (auto& r : DrainAfterFinish(d))
                out.push_back(r);
        return out;
    }
};

TEST_F(ControlAreas, TwoAreasOneFrameApartGiveTwoPairs)
{
    // A passport deviation for the gauge is set, so the gauge areas also produce the deviation
    // records 44 and 10037.
    track.Set(&VTrackSituation::GetCheckSectionSkoWidth, 0.5f);
    VControlSectionDetector d(MakeTestRideContext(track, Options({{L"USE_WIDTH_PPR", L"Нет"},
                                                                 {L"USE_WIDTH_FRONT", L"Нет"},
                                                                 {L"USE_WIDTH_BACK", L"Нет"}})),
                              VDetectionTuning{});
    // The ride passes 1200 without finishing, so all three areas have closed by the frames alone.
    const auto out = Ride(d, 1200, false);
    // The switched-off channels make no record at all.
    EXPECT_EQ(Types(out), (std::vector<uint32_t>{29, 44, 10036, 10037, 29, 44, 10036, 10037, 30, 45}));
    EXPECT_NEAR(out[0]->GetValue(), 1520.5, 0.051);
    EXPECT_EQ(out[0]->GetData().begin, 1000);
    EXPECT_EQ(out[0]->GetData().end, 1010);
    EXPECT_EQ(out[4]->GetData().begin, 1010.5);
    EXPECT_DOUBLE_EQ(out[8]->GetValue(), 12);
}

TEST_F(ControlAreas, DeviationWithoutPassportOnlyWhenForced)
{
    const VRideContext context = MakeTestRideContext(track, Options());
    VControlSectionDetector plain(context, VDetectionTuning{});
    // The ride ends at 1009, inside the first area, so its records come only when finishing.
    // Without a passport deviation, the deviation types (44, 10037, 10019–10021) appear only when
    // the tuning forces them.
    EXPECT_EQ(Types(Ride(plain, 1009)),
              (std::vector<uint32_t>{29, 10036, 10016, 10017, 10018}));
    VDetectionTuning tuning;
    tuning.forceControlSectionSko = true;
    VControlSectionDetector forced(context, tuning);
    EXPECT_EQ(Types(Ride(forced, 1009)),
              (std::vector<uint32_t>{29, 44, 10036, 10037, 10016, 10019, 10017, 10020, 10018, 10021}));
}

TEST_F(ControlAreas, AnAreaOpenAtTheEndClosesAtFinish)
{
    VControlSectionDetector d(MakeTestRideContext(track, Options({{L"USE_WIDTH", L"Нет"}})), VDetectionTuning{});
    // The gauge areas closed on the way, without the switched-off channels.
    EXPECT_EQ(Types(Ride(d, 1105, false)), (std::vector<uint32_t>{10016, 10017, 10018, 10016, 10017, 10018}));
    const auto last = DrainAfterFinish(d);
    EXPECT_EQ(Types(last), std::vector<uint32_t>{30});
    // A second Finish finds nothing open.
    EXPECT_TRUE(DrainAfterFinish(d).empty());
}

// After a coordinate correction the frames' own coordinate lags 500 m
// behind the corrected one: the control area, the last coordinate of the
// gauge-zero and the correlation records follow the corrected coordinate,
// as the points and every other detector do.
TEST_F(ControlAreas, TheCorrectedCoordinateDecides)
{
    const VRideContext context = MakeTestRideContext(track, Options());
    VControlSectionDetector areas(context, VDetectionTuning{});
    VWidthZeroDetector zero(context);
    VCorrelationVerificator correlation(context);
    std::vector<VOverstepPtr> out;
    for (int i = 0; i <= 10400; ++i) {
        const double x = 990 + 0.25 * i;
        // The front channel 5 mm low and uncorrelated with the main gauge.
        const Frame f = MakeFrame(x, 1520 + (i % 2), 1520, 1515 + (i % 3), 1520);
        // absCoord lags 500 m behind the corrected coordinate, which decides the area bounds
        // 1000–1010 and the last coordinate 3590 (990 + 0.25·10400) rather than 3090.
        f->absCoord = x - 500;
        // The same frame object is shared by all three detectors through their common processor
        // interface.
        for (VDataProcessor<Frame, VOverstepPtr>* d :
             std::initializer_list<VDataProcessor<Frame, VOverstepPtr>*>{&areas, &zero, &correlation})
            d->Put(f);
        for (auto& r : TakeReady(areas))
            out.push_back(r);
    }
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0]->GetType(), 29u);
    EXPECT_EQ(out[0]->GetData().begin, 1000);
    EXPECT_EQ(out[0]->GetData().end, 1010);
    const auto zeros = DrainAfterFinish(zero);
    ASSERT_EQ(Types(zeros), std::vector<uint32_t>{10029});
    EXPECT_EQ(zeros[0]->GetExactCoord(), 3590);
    const auto correlations = DrainAfterFinish(correlation);
    ASSERT_FALSE(correlations.empty());
    EXPECT_EQ(correlations[0]->GetExactCoord(), 3589);
}

}  // namespace servicedetectors_test
