/*
 * Tests for the kilometre stage of ride processing and the stages on either side of it.
 * VMVKmProcessor takes frames and deviations and groups them into kilometre records; Ready, Front
 * and Pop hand those records on. VMvParameterCurveDelay holds frames while a curve is open.
 * VKmRater and the kilometre-level and summary detectors add records to a finished kilometre, and
 * VOverstepReportXLSX reads the rated result. Each test builds its context from the fixture's
 * eight 1000 m kilometres and an instruction with options, feeds the stage, then drains it with
 * Flush.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detectors/kmprocessor.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/overstepreportxlsx.h"

namespace kmprocessor_test {

using namespace testing_support;

using Frame = std::shared_ptr<VMvParameter>;

// Sets both the frame's own and its corrected coordinate to x, so the two agree unless a test
// overwrites absCoord afterwards. Any curve value other than 0 marks the frame as lying in a curve
// for the curve delay.
Frame MakeFrame(double x, int curve = 0, bool corrupt = false)
{
    auto f = std::make_shared<VMvParameter>();
    f->absCoord = x;
    f->correctedAbsCoord = x;
    f->curveSide = curve;
    f->corrupt = corrupt ? 1 : 0;
    return f;
}

// Lists the frames' own coordinates in order, so a test can compare what a stage released with an
// expected vector.
std::vector<double> CoordsOfFrames(const std::vector<Frame>& frames)
{
    std::vector<double> coords;
    for (const auto& f : frames)
        coords.push_back(f->absCoord);
    return coords;
}

// A deviation of the kilometre index, group 1 (geometry).
VOverstepPtr Deviation(int64_t index, double coord, uint32_t type = 5, int64_t degree = 2,
                       VSpeeds speeds = VSpeeds(120, 80))
{
    // Builds a deviation through MakeOverstep, then copies out its data and overwrites
    // kmDivisionIndex. That index, not the coordinate, is what names the kilometre, so tests can
    // pass -1 for no kilometre or an index the coordinate does not match.
    VOverstepSpec spec;
    spec.coord = coord;
    spec.type = type;
    spec.degree = degree;
    spec.speeds = speeds;
    VOverstepData d = MakeOverstep(spec)->GetData();
    d.kmDivisionIndex = index;
    return std::make_shared<VOverstepAnalysis>(std::move(d), 1, 1, 0);
}

// Builds detect options from an instruction name plus option name/value pairs, which are moved in.
VOptionsSpec Options(const std::wstring& instruction, std::vector<std::pair<std::wstring, std::wstring>> values = {})
{
    VOptionsSpec spec;
    spec.instruction = instruction;
    spec.values = std::move(values);
    return spec;
}

// Kilometres of 1000 m: km n (index n) over [1000 (n - 1), 1000 n).
class Kilometres : public ::testing::Test {
protected:
    // The fakes are installed before the track is filled. km n gets base 1000 (n - 1) and end 1000
    // n, and its base is mapped to n for GetKmDivisionIndex. Every coordinate then has an index,
    // for example 1500 falls in the stretch from 1000 and gets index 2. Maximum speeds are 120/80
    // over the whole track.
    void SetUp() override
    {
        InstallOverstepFakes();
        std::map<double, uint64_t> indices;
        for (int km = 1; km <= 8; ++km) {
            VAprinfoKmRecord r;
            r.km = km;
            r.base = 1000.0 * (km - 1);
            r.end = 1000.0 * km;
            track.kms[km] = r;
            indices[r.base] = static_cast<uint64_t>(km);
        }
        track.SetStretches(&VTrackSituation::GetKmDivisionIndex, indices);
        track.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80));
    }

    // Declared before track, so it is constructed before it and destroyed after it.
    VScopedConditionMakers makers{std::make_shared<FakeConditionMakers>()};
    FakeRideSituation track;
};

// Lists the kilometre numbers of the records in the order a drain returned them.
std::vector<int32_t> KmNumbers(const std::vector<VKmDataPtr>& kms)
{
    std::vector<int32_t> numbers;
    for (const auto& k : kms)
        numbers.push_back(k->GetKmNum());
    return numbers;
}

TEST_F(Kilometres, ReadyBeyondThreeRecordsOver2000m)
{
    const VRideContext context = MakeTestRideContext(track, Options(L"ЦДИ-436/р", {{L"EXPAND_VISIBLE_RANGE", L"Нет"}}));
    VMVKmProcessor p(context);
    p.Put(MakeFrame(0));
    p.Put(MakeFrame(1000));
    p.Put(MakeFrame(1500));
    EXPECT_FALSE(p.Ready());  // two records
    p.Put(MakeFrame(2000));
    EXPECT_EQ(p.GetQueuedCount(), 3u);
    EXPECT_FALSE(p.Ready());  // exactly 2000 m
    VMVKmProcessor q(context);
    for (double x : {0.0, 1000.0, 2000.25})
        q.Put(MakeFrame(x));
    EXPECT_TRUE(q.Ready());
    EXPECT_EQ(q.Front()->GetKmNum(), 1);
    q.Pop();
    EXPECT_FALSE(q.Ready());
    // The drain returns every record still held, so p yields all three kilometres and q only the
    // two left after its Pop.
    EXPECT_EQ(KmNumbers(DrainAfterFlush(p)), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(KmNumbers(DrainAfterFlush(q)), (std::vector<int32_t>{2, 3}));
}

// After a coordinate correction the frames' own coordinate lags 30 m
// behind the corrected one: the kilometre post at 1000 m opens kilometre 2
// at the corrected 1000 m, its frames are its own and its deviation is
// filed with it.
TEST_F(Kilometres, TheCorrectedCoordinateOpensTheKilometre)
{
    const VRideContext context = MakeTestRideContext(track, Options(L"ЦДИ-436/р", {{L"EXPAND_VISIBLE_RANGE", L"Нет"}}));
    VMVKmProcessor p(context);
    // The step 0.25 is exact in binary, so x reaches 1010 exactly and the loop gives 81 frames.
    // The corrected coordinates 990 … 999.75 (40 frames) fall in km 1 and 1000 … 1010 (41 frames)
    // in km 2. Their own coordinates, 960 … 980, would all have fallen in km 1.
    for (double x = 990; x <= 1010; x += 0.25) {
        const Frame f = MakeFrame(x);
        f->absCoord = x - 30;
        p.Put(f);
    }
    p.Put(Deviation(2, 1005));
    const auto kms = DrainAfterFlush(p);
    ASSERT_EQ(KmNumbers(kms), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(kms[0]->GetFrameCount(), 40u);
    EXPECT_EQ(kms[1]->GetFrameCount(), 41u);
    EXPECT_EQ(kms[1]->GetCoord(), 1000);
    EXPECT_EQ(kms[1]->GetOverstepCount(), 1u);
    // The kilometre opens at the corrected 1000 and its last frame is at 1010, so 10 m are
    // checked.
    EXPECT_EQ(kms[1]->GetCheckedLength(track), 10);
    EXPECT_EQ(p.GetPendingCount(), 0u);
}

// The first and the newest record, whatever lies between and wherever the
// ride starts: two are never enough, three only beyond 2000 m.
TEST_F(Kilometres, ReadyByTheCountAndTheSpanOfTheRecords)
{
    const VRideContext context = MakeTestRideContext(track, Options(L"ЦДИ-436/р", {{L"EXPAND_VISIBLE_RANGE", L"Нет"}}));
    // Each case counts records by kilometre. In the backwards cases 3500, 2500 and 1499.75 are km
    // 4, 3 and 2, spanning 2000.25 m from first to newest. Moving the last frame to 1500 cuts the
    // span to exactly 2000 m and the record set is no longer ready.
    const struct {
        std::vector<double> frames;
        bool ready;
    } cases[] = {
        {{500, 2600}, false},         // two records 2100 m apart
        {{500, 2600, 3600}, true},    // three, 3100 m
        {{1000, 2000, 2500}, false},  // three, 1500 m
        {{3500, 2500, 1499.75}, true},
        {{3500, 2500, 1500}, false},  // backwards, exactly 2000 m
    };
    for (const auto& c : cases) {
        VMVKmProcessor p(context);
        for (double x : c.frames)
            p.Put(MakeFrame(x));
        EXPECT_EQ(p.Ready(), c.ready) << c.frames.front() << " ... " << c.frames.back();
        // Each case drains its own processor before the next case builds a fresh one.
        DrainAfterFlush(p);
    }
}

// A kilometre the car comes back to has two records; the deviation waiting
// for it is kept until the last of them leaves.
TEST_F(Kilometres, KilometreVisitedTwiceKeepsItsWaitingDeviation)
{
    const LogCapture log(VLOG_ERROR);
    VMVKmProcessor p(MakeTestRideContext(track, Options(L"ЦДИ-436/р", {{L"EXPAND_VISIBLE_RANGE", L"Нет"}})));
    // The records are km 2, km 3 and km 2 again. The deviation at 1550 waits because the newest km
    // 2 record so far holds the single frame 1600, which spans 0 m.
    for (double x : {1500.0, 2500.0, 2600.0, 1600.0})
        p.Put(MakeFrame(x));
    p.Put(Deviation(2, 1550));
    EXPECT_EQ(p.GetPendingCount(), 1u);
    // Pop is called without checking Ready, and the first km 2 record leaves. Another km 2 record
    // remains, so the deviation still waits and nothing is logged.
    p.Pop();  // the first record of km 2
    EXPECT_EQ(p.GetPendingCount(), 1u);
    EXPECT_TRUE(log.Texts().empty());
    // With 1600 and 1600.25 the second km 2 record spans 0.25 m, and the deviation joins it.
    p.Put(MakeFrame(1600.25));
    EXPECT_EQ(p.GetPendingCount(), 0u);
    const auto kms = DrainAfterFlush(p);
    ASSERT_EQ(kms.size(), 2u);
    EXPECT_EQ(kms[1]->GetOverstepCount(), 1u);
}

// The frames the curve delay still holds are filed at Flush.
TEST_F(Kilometres, FlushFilesTheFramesOfAnOpenCurve)
{
    VMVKmProcessor p(MakeTestRideContext(track, Options(L"ЦДИ-436/р", {{L"EXPAND_VISIBLE_RANGE", L"Нет"},
                                                                       {L"USE_CURV", L"Да"}})));
    // Frames 1000 … 1004 lie outside a curve and 1005 … 1009 inside one, all of them in km 2. With
    // USE_CURV on, the curve delay holds the curve frames, so the record has only the first five.
    for (double x = 1000; x < 1010; x += 1)
        p.Put(MakeFrame(x, x < 1005 ? 0 : 1));
    p.Put(MakeFrame(1010, 1));
    ASSERT_EQ(p.GetQueuedCount(), 1u);
    EXPECT_EQ(p.Front()->GetFrameCount(), 5u);
    // Flush releases the held curve frames and 1010, which gives 11 frames in the one kilometre.
    const auto kms = DrainAfterFlush(p);
    ASSERT_EQ(kms.size(), 1u);
    EXPECT_EQ(kms[0]->GetFrameCount(), 11u);
}

TEST_F(Kilometres, DeviationWaitsForItsKilometreToSpanFrames)
{
    VMVKmProcessor p(MakeTestRideContext(track, Options(L"ЦДИ-436/р", {{L"EXPAND_VISIBLE_RANGE", L"Нет"}})));
    // Km 1 is opened by the frame at 500, while the km 2 deviation has no record to join yet.
    p.Put(MakeFrame(500));
    p.Put(Deviation(2, 1200));
    EXPECT_EQ(p.GetPendingCount(), 1u);
    p.Put(MakeFrame(1000));
    EXPECT_EQ(p.GetPendingCount(), 1u);  // one frame spans 0 m
    // The second km 2 frame makes a span of 0.25 m, so the waiting deviation joins at this point,
    // not when the first frame opened the kilometre.
    p.Put(MakeFrame(1000.25));
    EXPECT_EQ(p.GetPendingCount(), 0u);
    // Once the kilometre spans frames a deviation joins it at once.
    p.Put(Deviation(1, 400));
    const auto kms = DrainAfterFlush(p);
    ASSERT_EQ(kms.size(), 2u);
    EXPECT_EQ(kms[0]->GetOverstepCount(), 0u);  // km 1 holds a single frame
    EXPECT_EQ(kms[1]->GetOverstepCount(), 1u);
}

// Deviations waiting for two kilometres: each joins its own as it opens.
TEST_F(Kilometres, WaitingDeviationsJoinTheirOwnKilometres)
{
    VMVKmProcessor p(MakeTestRideContext(track, Options(L"ЦДИ-436/р", {{L"EXPAND_VISIBLE_RANGE", L"Нет"}})));
    // Three deviations wait, for km 3, km 2 and km 3 in that order. They are matched by index, not
    // by arrival: frames 1000/1001 release only the km 2 one, and frames 2000/2001 release both km
    // 3 ones.
    p.Put(MakeFrame(500));
    p.Put(Deviation(3, 2200));
    p.Put(Deviation(2, 1200));
    p.Put(Deviation(3, 2300));
    p.Put(MakeFrame(1000));
    p.Put(MakeFrame(1001));
    EXPECT_EQ(p.GetPendingCount(), 2u);
    p.Put(MakeFrame(2000));
    p.Put(MakeFrame(2001));
    EXPECT_EQ(p.GetPendingCount(), 0u);
    const auto kms = DrainAfterFlush(p);
    ASSERT_EQ(kms.size(), 3u);
    EXPECT_EQ(kms[1]->GetOverstepCount(), 1u);
    EXPECT_EQ(kms[2]->GetOverstepCount(), 2u);
}

// Frames that all stand at one place span nothing, however many there are.
TEST_F(Kilometres, FramesAtOnePlaceSpanNothing)
{
    VMVKmProcessor p(MakeTestRideContext(track, Options(L"ЦДИ-436/р", {{L"EXPAND_VISIBLE_RANGE", L"Нет"}})));
    // Three frames at the same coordinate span 0 m, so the deviation waits.
    p.Put(MakeFrame(1200));
    p.Put(MakeFrame(1200));
    p.Put(MakeFrame(1200));
    p.Put(Deviation(2, 1200));
    EXPECT_EQ(p.GetPendingCount(), 1u);
    // A step back of 0.25 m also counts as a span, so direction does not matter.
    p.Put(MakeFrame(1199.75));
    EXPECT_EQ(p.GetPendingCount(), 0u);
    EXPECT_EQ(DrainAfterFlush(p).at(0)->GetOverstepCount(), 1u);
}

TEST_F(Kilometres, StagesWithoutSituationOrOptionsThrow)
{
    // Each context lacks exactly one part. Every stage constructor must throw std::runtime_error
    // for either one.
    VRideContext noSituation = MakeTestRideContext(track);
    noSituation.situation = nullptr;
    VRideContext noOptions = MakeTestRideContext(track);
    noOptions.detectOptions = nullptr;
    for (const VRideContext* c : {&noSituation, &noOptions}) {
        EXPECT_THROW(VMvParameterCurveDelay{*c}, std::runtime_error);
        EXPECT_THROW(VMVKmProcessor{*c}, std::runtime_error);
        EXPECT_THROW(VKmRater{*c}, std::runtime_error);
    }
    VMVKmProcessor p(MakeTestRideContext(track));
    // A null deviation pointer passed to Put is rejected with the same exception type.
    EXPECT_THROW(p.Put(VOverstepPtr{}), std::runtime_error);
}

// A deviation of no kilometre, or of one already handed on, is reported at
// once and dropped; one whose kilometre never opens is reported when the
// stage goes.
TEST_F(Kilometres, UnplacedDeviationsAreReported)
{
    const LogCapture log(VLOG_ERROR);
    {
        VMVKmProcessor p(MakeTestRideContext(track, Options(L"ЦДИ-436/р", {{L"EXPAND_VISIBLE_RANGE", L"Нет"}})));
        // Frames 1000 … 3000 in 250 m steps open km 2, km 3 and km 4. With km 1 that makes four
        // records spanning 3000 m, so the processor is ready.
        p.Put(MakeFrame(0));  // km 1 spans no frames
        for (double x = 1000; x <= 3000; x += 250)
            p.Put(MakeFrame(x));
        // The km 1 deviation waits on km 1's single frame. The km 2 deviation joins at once
        // because km 2 already spans 750 m, which leaves one pending.
        p.Put(Deviation(1, 1, 5));
        p.Put(Deviation(2, 1100, 6));
        EXPECT_EQ(p.GetPendingCount(), 1u);
        ASSERT_TRUE(p.Ready());
        EXPECT_EQ(p.Front()->GetKmNum(), 1);
        EXPECT_EQ(log.Texts().size(), 0u);
        p.Pop();  // its record left: the waiting deviation is reported
        EXPECT_EQ(p.GetPendingCount(), 0u);
        EXPECT_EQ(log.Texts().size(), 1u);
        p.Put(Deviation(1, 2, 9));    // its kilometre left
        p.Put(Deviation(-1, 3, 13));  // in no kilometre
        EXPECT_EQ(p.GetPendingCount(), 0u);
        EXPECT_EQ(log.Texts().size(), 3u);
        // Km 7 never receives a frame, so this deviation stays pending past the drain. It is
        // reported only when the processor is destroyed at the end of the block, which brings the
        // log to four.
        p.Put(Deviation(7, 6500, 11));
        EXPECT_EQ(p.GetPendingCount(), 1u);
        const auto kms = DrainAfterFlush(p);
        ASSERT_EQ(kms.size(), 3u);
        EXPECT_EQ(kms[0]->GetOverstepCount(), 1u);
    }
    const auto texts = log.Texts();
    ASSERT_EQ(texts.size(), 4u);
    for (const auto& t : texts)
        EXPECT_EQ(t.rfind(L"Не обработано отступление: ", 0), 0u) << t;
}

// A frame whose coordinate is no number lies in no kilometre: it opens none
// and joins none, and the history of the borrowed frames stays bounded.
TEST_F(Kilometres, FramesWithoutACoordinateAreNotFiled)
{
    // EXPAND_VISIBLE_RANGE is on here, so the counts include frames borrowed across the 1000 m
    // border.
    VMVKmProcessor p(MakeTestRideContext(track, Options(L"ЦДИ-436/р", {{L"EXPAND_VISIBLE_RANGE", L"Да"}})));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Valid frames 990 … 999 (10) fall in km 1 and 1000 … 1010 (11) in km 2. Each is followed by a
    // NaN frame that must change none of the counts below.
    for (double x = 990; x <= 1010; x += 1) {
        p.Put(MakeFrame(x));
        p.Put(MakeFrame(nan));
    }
    const auto kms = DrainAfterFlush(p);
    ASSERT_EQ(kms.size(), 2u);
    EXPECT_EQ(kms[0]->GetFrameCount(), 21u);  // its own 10 and the next 11 borrowed
    EXPECT_EQ(kms[1]->GetFrameCount(), 21u);  // 990 ... 999 borrowed and its own 11
}

TEST_F(Kilometres, ExpandVisibleRangeBorrowsFramesAcrossTheBorder)
{
    // Both settings run on the same 61 frames, 980 … 1040. Km 1 owns 20 frames and km 2 owns 41.
    for (const bool expand : {false, true}) {
        SCOPED_TRACE(expand);
        VMVKmProcessor p(MakeTestRideContext(
            track, Options(L"ЦДИ-436/р", {{L"EXPAND_VISIBLE_RANGE", expand ? L"Да" : L"Нет"}})));
        for (double x = 980; x <= 1040; x += 1)
            p.Put(MakeFrame(x));
        const auto kms = DrainAfterFlush(p);
        ASSERT_EQ(kms.size(), 2u);
        const VMVKmData& before = *kms[0];
        const VMVKmData& after = *kms[1];
        if (!expand) {
            EXPECT_EQ(before.GetFrameCount(), 20u);
            EXPECT_EQ(after.GetFrameCount(), 41u);
            continue;
        }
        // 15 m back: 984 ... 999; on while the new one spans under 30 m.
        EXPECT_EQ(after.GetFrame(0).absCoord, 984);
        EXPECT_EQ(after.GetFrameCount(), 57u);
        EXPECT_EQ(before.GetFrame(before.GetFrameCount() - 1).absCoord, 1013);
        EXPECT_EQ(before.GetFrameCount(), 34u);
    }
}

TEST_F(Kilometres, CurveDelayHoldsToTheFirstFrameOutside)
{
    {
        VMvParameterCurveDelay d(MakeTestRideContext(track, Options(L"ЦДИ-436/р", {{L"USE_CURV", L"Да"}})));
        // With the curvature channel on, the frames' own curve values are used: 1 and -1 both
        // count as in a curve. The first frame with 0 releases the held frames together with
        // itself.
        d.Put(MakeFrame(1, 1));
        d.Put(MakeFrame(2, -1));
        EXPECT_FALSE(d.Ready());
        d.Put(MakeFrame(3, 0));
        EXPECT_EQ(CoordsOfFrames(TakeReady(d)), (std::vector<double>{1, 2, 3}));
    }
    // Without the curvature channel the passport plan decides.
    track.Set(&VTrackSituation::GetPassportPlanSign, 1, VInterval(10, 20, true, true));
    VMvParameterCurveDelay d(MakeTestRideContext(track, Options(L"ЦДИ-436/р", {{L"USE_CURV", L"Нет"}})));
    // Curve value 1 is ignored here: coordinate 9 lies outside the plan curve, so the frame is
    // ready at once.
    d.Put(MakeFrame(9, 1));
    EXPECT_TRUE(d.Ready());
    TakeReady(d);
    d.Put(MakeFrame(10, 0));
    d.Put(MakeFrame(20, 0));
    EXPECT_FALSE(d.Ready());
    // While the plan curve is open TakeAll gets nothing. Frame 21, the first one outside, releases
    // all three.
    EXPECT_EQ(TakeAll(d).size(), 0u);
    d.Put(MakeFrame(21, 1));
    EXPECT_EQ(TakeReady(d).size(), 3u);
}

// Builds a kilometre record by hand, bypassing the processor. Frames are 1 m apart from the
// kilometre's base, and the first corrupt of them are flagged. For example, Km(…, 30, 11) gives
// frames 1000 … 1029 with 1000 … 1010 corrupt.
VKmDataPtr Km(FakeRideSituation& track, const VRideContext& context, int frames, int corrupt, int km = 2)
{
    auto data = std::make_shared<VMVKmData>(km, 1000.0 * (km - 1), track, context.settings.instruction,
                                            context.detectOptions);
    for (int i = 0; i < frames; ++i)
        data->AddFrame(MakeFrame(1000.0 * (km - 1) + i, 0, i < corrupt));
    return data;
}

// Lists the deviation types in the order the kilometre holds them, including any records a rater
// appended.
std::vector<uint32_t> TypesOf(const VMVKmData& km)
{
    std::vector<uint32_t> types;
    for (std::size_t i = 0; i < km.GetOverstepCount(); ++i)
        types.push_back(km.GetOverstep(i)->GetType());
    return types;
}

TEST_F(Kilometres, CountsUnderCp617)
{
    const VRideContext context = MakeTestRideContext(track, Options(L"ЦП-617"));
    // 100 counted deviations must not produce type 54 and 101 must. The excluded deviation and the
    // one at 60/60 would push either count over 100 if they were counted.
    for (int count : {100, 101}) {
        VKmRater rater(context);
        // All frames corrupt: no failure check runs under this instruction.
        auto km = Km(track, context, 30, 30);
        for (int i = 0; i < count; ++i)
            km->AddOverstep(Deviation(2, 1000 + i, 1, 2));
        // Excluded or too slow deviations do not count.
        auto excluded = Deviation(2, 1500, 1, 2);
        excluded->Exclude(L"Близкое к предельному");
        km->AddOverstep(excluded);
        km->AddOverstep(Deviation(2, 1501, 1, 2, VSpeeds(60, 60)));
        rater.Put(km);
        const auto types = TypesOf(*TakeReady(rater).at(0));
        // 10035 is the type the failure test below expects first on a failed kilometre. Here all
        // 30 frames are corrupt and it still must not appear.
        EXPECT_EQ(std::count(types.begin(), types.end(), 54u), count > 100 ? 1 : 0);
        EXPECT_EQ(std::count(types.begin(), types.end(), 10035u), 0);
    }
}

TEST_F(Kilometres, K60W10AndD3FollowTheirMembers)
{
    const VRideContext context = MakeTestRideContext(track, Options(L"ЦП-617"));
    VKmRater rater(context);
    auto km = Km(track, context, 30, 0);
    for (int i = 0; i < 61; ++i)
        km->AddOverstep(Deviation(2, 1000 + i, 13, 2));  // alignments
    for (int i = 0; i < 11; ++i)
        km->AddOverstep(Deviation(2, 1100 + i, 2, 3));  // narrowings of degree 3
    // Each distortion is copied out of a fresh deviation, its value set to 35, and rewrapped. The
    // member counts are 61, 11 and 6, each one over the thresholds tested further down.
    for (int i = 0; i < 6; ++i) {
        VOverstepPtr d = Deviation(2, 1200 + i, 11, 3);  // distortions still of degree 3
        VOverstepData data = d->GetData();
        data.value = 35;
        km->AddOverstep(std::make_shared<VOverstepAnalysis>(data, 1, 1, 0));
    }
    rater.Put(km);
    const auto types = TypesOf(*TakeReady(rater).at(0));
    // The rater appends its records after the members, so only the last three types are compared,
    // in this order.
    EXPECT_EQ(std::vector<uint32_t>(types.end() - 3, types.end()), (std::vector<uint32_t>{55, 53, 81}));
    // A D3 that restricts nothing is not kept.
    VKmRater second(context);
    auto few = Km(track, context, 30, 0);
    // The lone distortion keeps its default value, and the rated kilometre must hold only that
    // deviation.
    few->AddOverstep(Deviation(2, 1000, 11, 3));
    second.Put(few);
    EXPECT_EQ(TypesOf(*TakeReady(second).at(0)), std::vector<uint32_t>{11});
}

// Which deviations the kilometre-level detectors collect: 61 alike make a
// K60 exactly when they are collected.
TEST_F(Kilometres, K60CollectsByTypeAndSpeedBand)
{
    const VRideContext context = MakeTestRideContext(track, Options(L"ЦП-617"));
    const struct {
        uint32_t type;
        int64_t degree;
        VSpeeds speeds;
        bool collected;
    } cases[] = {
        {5, 2, VSpeeds(120, 80), true},   {6, 2, VSpeeds(120, 80), true},   {11, 2, VSpeeds(120, 80), true},
        {13, 2, VSpeeds(120, 80), true},  {14, 2, VSpeeds(120, 80), true},  {92, 2, VSpeeds(120, 80), true},
        {4, 2, VSpeeds(120, 80), false},  {7, 2, VSpeeds(120, 80), false},  {12, 2, VSpeeds(120, 80), false},
        {15, 2, VSpeeds(120, 80), false}, {91, 2, VSpeeds(120, 80), false}, {93, 2, VSpeeds(120, 80), false},
        {5, 3, VSpeeds(120, 80), false},  {5, 2, VSpeeds(140, 80), true},   {5, 2, VSpeeds(141, 80), false},
        {5, 2, VSpeeds(61, 61), true},    {5, 2, VSpeeds(60, 60), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.speeds.ToShortString());
        // A new detector for each case, so the 61 deviations of one case never add to another's
        // count.
        auto k60 = MakeK60OverstepDetector(track, context.detectOptions);
        for (int i = 0; i < 61; ++i)
            k60->Put(Deviation(2, 1000 + i, c.type, c.degree, c.speeds));
        EXPECT_EQ(DrainAfterFlush(*k60).size(), c.collected ? 1u : 0u);
    }
}

// One candidate beside members that make a record anyway (or alone, as
// many alike as make a record): it is collected exactly when the record
// holds it too.
struct Candidate {
    // type, degree and speeds describe the candidate deviation, and collected is the expected
    // outcome.
    uint32_t type;
    int64_t degree;
    VSpeeds speeds;
    bool collected;
};

// Adds the candidate's fields to a failure message so it is clear which row of a table failed.
std::wstring Describe(const Candidate& c)
{
    return L"type " + std::to_wstring(c.type) + L", degree " + std::to_wstring(c.degree) + L", " +
           c.speeds.ToShortString();
}

// K100 takes degree-2 deviations of any type over 60 up to 140 km/h.
TEST_F(Kilometres, K100CollectsByDegreeAndSpeedBand)
{
    const VRideContext context = MakeTestRideContext(track, Options(L"ЦП-617"));
    const Candidate cases[] = {
        {4, 2, VSpeeds(120, 80), true},  {1, 2, VSpeeds(120, 80), true},  {5, 3, VSpeeds(120, 80), false},
        {5, 1, VSpeeds(120, 80), false}, {5, 2, VSpeeds(61, 61), true},   {5, 2, VSpeeds(60, 60), false},
        {5, 2, VSpeeds(140, 80), true},  {5, 2, VSpeeds(141, 80), false},
    };
    for (const auto& c : cases) {
        auto k100 = MakeK100OverstepDetector(track, context.detectOptions);
        // 101 deviations of the case's kind: one record appears only if all 101 are collected.
        for (int i = 0; i < 101; ++i)
            k100->Put(Deviation(2, 1000 + i, c.type, c.degree, c.speeds));
        EXPECT_EQ(DrainAfterFlush(*k100).size(), c.collected ? 1u : 0u) << Describe(c);
    }
}

// K60 needs more than 60 of its members, W10 more than 10.
TEST_F(Kilometres, K60AndW10AtTheirCounts)
{
    const VRideContext context = MakeTestRideContext(track, Options(L"ЦП-617"));
    // The boundary pairs show the counts must be strictly above 60 and 10: 60 and 10 give no
    // record, while 61 and 11 give one.
    for (const int count : {60, 61}) {
        auto k60 = MakeK60OverstepDetector(track, context.detectOptions);
        for (int i = 0; i < count; ++i)
            k60->Put(Deviation(2, 1000 + i, 13, 2));
        EXPECT_EQ(DrainAfterFlush(*k60).size(), count > 60 ? 1u : 0u) << count;
    }
    for (const int count : {10, 11}) {
        auto w10 = MakeW10OverstepDetector(track, context.detectOptions);
        for (int i = 0; i < count; ++i)
            w10->Put(Deviation(2, 1000 + i, 2, 3));
        EXPECT_EQ(DrainAfterFlush(*w10).size(), count > 10 ? 1u : 0u) << count;
    }
}

// Returns the member count of the only record, or 0 if the drain gave no record, more than one, or
// a record of another class. That way a wrong outcome can never match the expected 11/12 or 6/7.
template <class Record>
std::size_t MembersOfTheOnlyRecord(VKmLevelDetector& detector)
{
    const auto out = DrainAfterFlush(detector);
    if (out.size() != 1)
        return 0;
    const auto* record = dynamic_cast<const Record*>(out[0].get());
    return record ? record->GetMembers().size() : 0;
}

// W10: widenings (1) and narrowings (2) of degree 3 over 25 up to 140 km/h.
TEST_F(Kilometres, W10CollectsByTypeDegreeAndSpeedBand)
{
    const VRideContext context = MakeTestRideContext(track, Options(L"ЦП-617"));
    const Candidate cases[] = {
        {1, 3, VSpeeds(120, 80), true},  {2, 3, VSpeeds(120, 80), true},  {3, 3, VSpeeds(120, 80), false},
        {5, 3, VSpeeds(120, 80), false}, {1, 2, VSpeeds(120, 80), false}, {2, 4, VSpeeds(120, 80), false},
        {1, 3, VSpeeds(26, 26), true},   {1, 3, VSpeeds(25, 25), false},  {2, 3, VSpeeds(140, 80), true},
        {2, 3, VSpeeds(141, 80), false},
    };
    for (const auto& c : cases) {
        auto w10 = MakeW10OverstepDetector(track, context.detectOptions);
        // Eleven degree-3 narrowings (type 2) make a W10 on their own. The candidate added next
        // only changes the member count, 12 if collected and 11 if not.
        for (int i = 0; i < 11; ++i)
            w10->Put(Deviation(2, 1000 + i, 2, 3));
        w10->Put(Deviation(2, 1100, c.type, c.degree, c.speeds));
        EXPECT_EQ(MembersOfTheOnlyRecord<VW10Overstep>(*w10), c.collected ? 12u : 11u) << Describe(c);
    }
}

// D3: pits, distortions, alignments and levels of degree 3 at any speed.
TEST_F(Kilometres, D3CollectsByTypeAndDegree)
{
    const VRideContext context = MakeTestRideContext(track, Options(L"ЦП-617"));
    const Candidate cases[] = {
        {5, 3, VSpeeds(120, 80), true},   {6, 3, VSpeeds(120, 80), true},   {9, 3, VSpeeds(120, 80), true},
        {11, 3, VSpeeds(120, 80), true},  {13, 3, VSpeeds(120, 80), true},  {14, 3, VSpeeds(120, 80), true},
        {92, 3, VSpeeds(120, 80), true},  {8, 3, VSpeeds(120, 80), false},  {10, 3, VSpeeds(120, 80), false},
        {4, 3, VSpeeds(120, 80), false},  {12, 3, VSpeeds(120, 80), false}, {1, 3, VSpeeds(120, 80), false},
        {9, 2, VSpeeds(120, 80), false},  {9, 4, VSpeeds(120, 80), false},  {9, 3, VSpeeds(25, 25), true},
        {9, 3, VSpeeds(200, 200), true},
    };
    for (const auto& c : cases) {
        auto d3 = MakeD3OverstepDetector(track, context.detectOptions);
        // Six distortions with value 35 make a D3 on their own, so the candidate's collection
        // shows as 7 members instead of 6.
        for (int i = 0; i < 6; ++i) {
            VOverstepData data = Deviation(2, 1200 + i, 11, 3)->GetData();
            data.value = 35;  // a distortion of degree 3 still
            d3->Put(std::make_shared<VOverstepAnalysis>(data, 1, 1, 0));
        }
        d3->Put(Deviation(2, 1300, c.type, c.degree, c.speeds));
        EXPECT_EQ(MembersOfTheOnlyRecord<VD3Overstep>(*d3), c.collected ? 7u : 6u) << Describe(c);
    }
}

TEST_F(Kilometres, FailureBeyondAThirdOfOwnFrames)
{
    const VRideContext context = MakeTestRideContext(track, Options(L"ЦДИ-436/р"));
    // Thirty own frames put a third at 10 corrupt frames: 10 leaves the kilometre rated and 11
    // fails it. On failure, type 10035 comes before the deviation of type 5.
    for (int corrupt : {10, 11}) {
        VKmRater rater(context);
        auto km = Km(track, context, 30, corrupt);
        km->AddOverstep(Deviation(2, 1005));
        rater.Put(km);
        const VMVKmData& rated = *TakeReady(rater).at(0);
        EXPECT_EQ(rated.IsCorrupt(), corrupt == 11);
        EXPECT_EQ(TypesOf(rated).front(), corrupt == 11 ? 10035u : 5u);
        // Whatever comes after the failure record is out of the assessment.
        auto late = Deviation(2, 1006);
        // TakeReady hands back const data, so const_cast is used to add a deviation to the rated
        // kilometre.
        const_cast<VMVKmData&>(rated).AddOverstep(late);
        EXPECT_EQ(late->IsExcluded(), corrupt == 11);
        if (corrupt == 11) {
            EXPECT_EQ(late->GetExclusionReason(), L"Км исключен из оценки");
        }
    }
}

// Builds a deviation of a summary type with its side and value, always filed to km 2, and wrapped
// with arguments that differ from Deviation's.
VOverstepPtr Canting(uint32_t type, int32_t side, double value, double coord)
{
    VOverstepSpec spec;
    spec.coord = coord;
    spec.type = type;
    spec.value = value;
    VOverstepData d = MakeOverstep(spec)->GetData();
    d.side = side;
    d.kmDivisionIndex = 2;
    return std::make_shared<VOverstepAnalysis>(std::move(d), 2, 1, 0);
}

TEST_F(Kilometres, SummariesByListInOrder)
{
    const VRideContext context = MakeTestRideContext(track, Options(L"ЦДИ-436/р"));
    VKmRater rater(context);
    auto km = Km(track, context, 30, 0);
    // Six summary-type deviations with mixed types, sides and values. The rater then appends five
    // summaries after them, and only those, from position 6 on, are compared in order.
    for (const auto& o : {Canting(10040, 1, 3, 1010), Canting(10039, -1, 7, 1020), Canting(10041, -1, 9, 1030),
                          Canting(10039, -1, 4, 1040), Canting(10078, -1, 6, 1050), Canting(10077, 1, 2, 1060)})
        km->AddOverstep(o);
    rater.Put(km);
    const auto types = TypesOf(*TakeReady(rater).at(0));
    EXPECT_EQ(std::vector<uint32_t>(types.begin() + 6, types.end()), (std::vector<uint32_t>{1079, 79, 80, 1106, 107}));
}

// What a summary detector takes, and which list each deviation joins: two
// deviations in one list make one summary, in two lists two.
TEST_F(Kilometres, SummaryListsByTypeSideAndValue)
{
    const VRideContext context = MakeTestRideContext(track, Options(L"ЦДИ-436/р"));
    struct Member {
        uint32_t type;
        int32_t side;
        double value;
    };
    const struct {
        const char* name;
        bool canting;
        std::vector<Member> members;
        std::size_t summaries;
    } cases[] = {
        {"canting below its types", true, {{10038, -1, 7}}, 0},
        {"canting first type", true, {{10039, -1, 7}}, 1},
        {"canting last type", true, {{10042, -1, 7}}, 1},
        {"canting above its types", true, {{10043, -1, 7}}, 0},
        {"NPK type to canting", true, {{10076, -1, 7}}, 0},
        {"NPK below its types", false, {{10075, 1, 2}}, 0},
        {"NPK first type", false, {{10076, 1, 2}}, 1},
        {"NPK last type", false, {{10079, 1, 2}}, 1},
        {"NPK above its types", false, {{10080, 1, 2}}, 0},
        {"5 is not above 5", true, {{10039, -1, 5}, {10039, -1, 4}}, 1},
        {"5.01 is", true, {{10039, -1, 5.01}, {10039, -1, 5}}, 2},
        {"left apart from right, high", true, {{10039, -1, 7}, {10039, 1, 7}}, 2},
        {"left apart from right, low", false, {{10076, -1, 2}, {10076, 1, 2}}, 2},
        {"left high apart from left low", true, {{10039, -1, 7}, {10039, -1, 3}}, 2},
        {"right high apart from left low", true, {{10039, 1, 7}, {10039, -1, 3}}, 2},
        {"no side with the right", false, {{10076, 0, 2}, {10076, 1, 2}}, 1},
    };
    for (const auto& c : cases) {
        // The first argument picks which family of types this detector takes, canting or the other
        // one, as set by each case's canting field.
        VSummaryOverstepDetector d(c.canting, track, context.detectOptions);
        double x = 1010;
        for (const Member& m : c.members)
            d.Put(Canting(m.type, m.side, m.value, x += 10));
        EXPECT_EQ(DrainAfterFlush(d).size(), c.summaries) << c.name;
        EXPECT_TRUE(DrainAfterFlush(d).empty()) << c.name;  // a second Flush finds the lists empty
    }
}

// The rated kilometres feed the report stage: a failed kilometre is marked
// "-", and a control record excluded after the failure stays in the
// control list while the excluded deviation is not listed.
TEST_F(Kilometres, RatedKilometreFeedsTheReport)
{
    // The temporary directory gives the report a path to work in.
    const TempDir dir;
    const VRideContext context = MakeTestRideContext(track, Options(L"ЦДИ-436/р"));
    VKmRater rater(context);
    // 11 corrupt frames of 30 fail the kilometre when the rater takes it.
    auto km = Km(track, context, 30, 11);
    rater.Put(km);
    // Both deviations are added through the test's own km pointer after Put, so they come after
    // the failure record: the type 1 one is excluded, and the control-section one is checked
    // separately below.
    km->AddOverstep(Deviation(2, 1007, 1, 2));
    VOverstepData control = Deviation(2, 1008, 29, 0)->GetData();
    km->AddOverstep(std::make_shared<VControlSectionOverstep>(control));
    VOverstepReportXLSX report(dir.wpath(), L"ride", context.detectOptions, track);
    report.Put(TakeReady(rater).at(0));
    ASSERT_EQ(report.GetKmRows().size(), 1u);
    EXPECT_EQ(report.GetKmRows()[0].mark, L"-");
    EXPECT_TRUE(report.GetOversteps().empty());
    EXPECT_EQ(report.GetControlRows().size(), 1u);
}

}  // namespace kmprocessor_test
