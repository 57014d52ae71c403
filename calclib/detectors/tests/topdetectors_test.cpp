/*
 * Tests of the top-level detectors that combine member stages. They cover the extra detector's
 * mark and deviation stages, the service detector's stage, the ordered top-detector flow with its
 * direction arranger and kilometre flushes, and the express detector. A fixture lays six 1000 m
 * kilometres on a fake ride situation. Each test builds a detector from a ride context made of
 * option values, then either counts the members the options select or pushes synthetic frames and
 * checks the types, kinds and coordinates of what leaves. FindingStage, wrapped by Probe, is a
 * member whose counters show when the flow forwards frames, flushes and finishes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detectors/servicedetectors.h"
#include "calclib/detectors/topdetectors.h"
#include "calclib/intake/mvparameter.h"

namespace topdetectors_test {

using namespace testing_support;

using Frame = std::shared_ptr<VMvParameter>;

// Both the raw and the corrected coordinate are set to x. FindingStage compares absCoord exactly,
// which works here because the test coordinates are multiples of 10 or 0.25.
Frame MakeFrame(double x)
{
    auto f = std::make_shared<VMvParameter>();
    f->absCoord = x;
    f->correctedAbsCoord = x;
    return f;
}

// Keeps the record order, so comparing the results also checks the order in which records were
// emitted.
std::vector<uint32_t> Types(const std::vector<VOverstepPtr>& records)
{
    std::vector<uint32_t> types;
    for (const auto& r : records)
        types.push_back(r->GetType());
    return types;
}

// With these ten options switched off, the extra detector's mark stage has six members, one record
// each per kilometre crossing.
const std::vector<std::pair<std::wstring, std::wstring>> kExtraOff = {
    {L"USE_WEAR_LEFT", L"Нет"},        {L"USE_WEAR_RIGHT", L"Нет"},        {L"USE_WEAR_INT_LEFT_PPR", L"Нет"},
    {L"USE_WEAR_INT_RIGHT_PPR", L"Нет"}, {L"USE_WEAR_LEFT_PPR", L"Нет"},     {L"USE_WEAR_RIGHT_PPR", L"Нет"},
    {L"USE_ZAZOR_LEFT", L"Нет"},       {L"USE_ZAZOR_RIGHT", L"Нет"},       {L"USE_MAG_ZAZOR_LEFT", L"Нет"},
    {L"USE_MAG_ZAZOR_RIGHT", L"Нет"}};

// Kilometres of 1000 m: index n over [1000 (n - 1), 1000 n).
class TopDetectors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The division index is keyed by each kilometre's base. It therefore changes at every
        // multiple of 1000 m, and a frame at 1000 m already belongs to kilometre 2.
        std::map<double, uint64_t> indices;
        for (int km = 1; km <= 6; ++km) {
            VAprinfoKmRecord r;
            r.km = km;
            r.base = 1000.0 * (km - 1);
            r.end = 1000.0 * km;
            track.kms[km] = r;
            indices[r.base] = static_cast<uint64_t>(km);
        }
        track.SetStretches(&VTrackSituation::GetKmDivisionIndex, indices);
    }

    // Frames every 10 m over [from, to], the output taken as it is ready,
    // then Flush and the rest.
    std::vector<VOverstepPtr> Ride(VDataProcessor<Frame, VOverstepPtr>& d, double from, double to, double step = 10)
    {
        std::vector<VOverstepPtr> out;
        // The loop condition follows the sign of step, so one helper runs either way. With step
        // -10 from 3500 to 500 the last frame is 500.
        for (double x = from; step > 0 ? x <= to : x >= to; x += step) {
            d.Put(MakeFrame(x));
            for (auto& r : TakeReady(d))
                out.push_back(r);
        }
        // Records still held by the members come out only after the final Flush.
        for (auto& r : DrainAfterFlush(d))
            out.push_back(r);
        return out;
    }

    FakeRideSituation track;
};

TEST_F(TopDetectors, ExtraWithEveryChannelOffGivesOnlyMarksPerKilometre)
{
    VOptionsSpec spec;
    spec.values = kExtraOff;
    VExtraOverstepDetector d(MakeTestRideContext(track, spec));
    EXPECT_EQ(d.GetMarkStage().GetStageCount(), 6u);
    // Running from 500 to 3500 crosses 1000, 2000 and 3000, which gives 3 crossings of 6 marks
    // each.
    const auto out = Ride(d, 500, 3500);
    ASSERT_EQ(out.size(), 18u);  // kilometres 2, 3 and 4
    for (std::size_t km = 0; km < 3; ++km) {
        std::vector<uint32_t> types = Types({out.begin() + 6 * km, out.begin() + 6 * (km + 1)});
        // The types are sorted because this test checks only which records appear; their order is
        // checked in the next test.
        std::sort(types.begin(), types.end());
        EXPECT_EQ(types, (std::vector<uint32_t>{68, 69, 70, 71, 72, 73}));
        // The first record of each group carries the kilometre's base coordinate, here 1000, 2000
        // and 3000.
        EXPECT_EQ(out[6 * km]->GetCoord(), 1000.0 * (km + 1));
        EXPECT_EQ(out[6 * km]->GetGroup(), 4);
    }
    // The members answer in the order of the table.
    VExtraOverstepDetector direct(MakeTestRideContext(track, spec));
    VTopMemberStage& marks = direct.GetMarkStage();
    // A frame at 990 then one at 1000 crosses into kilometre 2, which is enough for every member
    // of the stage to emit.
    marks.Put(MakeFrame(990));
    marks.Put(MakeFrame(1000));
    EXPECT_EQ(Types(TakeAll(marks)), (std::vector<uint32_t>{68, 69, 70, 71, 72, 73}));
}

// The marks of one kilometre share a coordinate; they leave the detector in
// the order of the table whichever way the car runs.
TEST_F(TopDetectors, ExtraMarksOfOneFrameLeaveInTableOrder)
{
    VOptionsSpec spec;
    spec.values = kExtraOff;
    const std::vector<uint32_t> table{68, 69, 70, 71, 72, 73};
    for (const double step : {10.0, -10.0}) {
        SCOPED_TRACE(step);
        VExtraOverstepDetector d(MakeTestRideContext(track, spec));
        // Backwards, the run from 3500 to 500 crosses 3000, 2000 and 1000, and each group must
        // match the table order exactly, not just as a set.
        const auto out = step > 0 ? Ride(d, 500, 3500, step) : Ride(d, 3500, 500, step);
        ASSERT_EQ(out.size(), 18u);
        for (std::size_t km = 0; km < 3; ++km)
            EXPECT_EQ(Types({out.begin() + 6 * km, out.begin() + 6 * (km + 1)}), table) << km;
    }
}

TEST_F(TopDetectors, ExtraMarksOnlyTheChannelsOff)
{
    VOptionsSpec spec;
    spec.values = {{L"WEAR_SOURCE", L"стандарт"}, {L"USE_WEAR_LEFT", L"Да"},       {L"USE_WEAR_RIGHT", L"Нет"},
                   {L"USE_ZAZOR_LEFT", L"Да"},    {L"USE_ZAZOR_RIGHT", L"Нет"},    {L"USE_MAG_ZAZOR_LEFT", L"Да"},
                   {L"USE_MAG_ZAZOR_RIGHT", L"Нет"}};
    // Three of the six mark channels are switched off, and exactly their three marks come out, in
    // table order.
    VExtraOverstepDetector d(MakeTestRideContext(track, spec));
    VTopMemberStage& marks = d.GetMarkStage();
    marks.Put(MakeFrame(990));
    marks.Put(MakeFrame(1000));
    EXPECT_EQ(Types(TakeAll(marks)), (std::vector<uint32_t>{69, 71, 73}));
    // DISABLE_ALL_DETECTORS overrides the channel options: the stage has no members, and nothing
    // is output over two kilometre crossings.
    spec.values.push_back({L"DISABLE_ALL_DETECTORS", L"Да"});
    VExtraOverstepDetector off(MakeTestRideContext(track, spec));
    EXPECT_EQ(off.GetMarkStage().GetStageCount(), 0u);
    EXPECT_TRUE(Ride(off, 500, 2500).empty());
}

// The deviation members each option set calls for; every member the case
// does not name is switched off, so the count tells which were built.
TEST_F(TopDetectors, ExtraDeviationMembersByInstructionAndChannels)
{
    const std::vector<std::pair<std::wstring, std::wstring>> base = {
        {L"USE_ZAZOR_LEFT", L"Нет"},       {L"USE_ZAZOR_RIGHT", L"Нет"},       {L"USE_CANTING_LEFT_PPR", L"Нет"},
        {L"USE_CANTING_RIGHT_PPR", L"Нет"}, {L"USE_NPK_LEFT_PPR", L"Нет"},      {L"USE_NPK_RIGHT_PPR", L"Нет"},
        {L"USE_GRADIENT", L"Нет"},         {L"APPLY_PLAN_PROFILE_OVERSTEPS", L"Нет"}};
    const struct {
        const char* name;
        std::vector<std::pair<std::wstring, std::wstring>> values;
        std::size_t members;
    } cases[] = {
        {"wear under 617", {{L"INSTRUCTION", L"ЦП-617"}}, 1},
        {"one rail's wear under 617", {{L"INSTRUCTION", L"ЦП-617"}, {L"USE_WEAR_INT_LEFT_PPR", L"Нет"}}, 1},
        {"no wear under 617 with both rails off",
         {{L"INSTRUCTION", L"ЦП-617"}, {L"USE_WEAR_INT_LEFT_PPR", L"Нет"}, {L"USE_WEAR_INT_RIGHT_PPR", L"Нет"}},
         0},
        {"no wear under 436", {{L"INSTRUCTION", L"ЦДИ-436/р"}}, 0},
        {"no profile or acceleration under 617",
         {{L"INSTRUCTION", L"ЦП-617"}, {L"USE_WEAR_INT_LEFT_PPR", L"Нет"}, {L"USE_WEAR_INT_RIGHT_PPR", L"Нет"},
          {L"USE_GRADIENT", L"Да"}, {L"APPLY_PLAN_PROFILE_OVERSTEPS", L"Да"}},
         0},
        {"profile and acceleration under 436",
         {{L"INSTRUCTION", L"ЦДИ-436/р"}, {L"USE_GRADIENT", L"Да"}, {L"APPLY_PLAN_PROFILE_OVERSTEPS", L"Да"}},
         2},
        {"profile alone under 436", {{L"INSTRUCTION", L"ЦДИ-436/р"}, {L"USE_GRADIENT", L"Да"}}, 1},
        {"acceleration alone under 436",
         {{L"INSTRUCTION", L"ЦДИ-436/р"}, {L"APPLY_PLAN_PROFILE_OVERSTEPS", L"Да"}},
         1},
        {"canting and NPK per rail",
         {{L"INSTRUCTION", L"ЦДИ-436/р"}, {L"USE_CANTING_LEFT_PPR", L"Да"}, {L"USE_CANTING_RIGHT_PPR", L"Да"},
          {L"USE_NPK_LEFT_PPR", L"Да"}},
         3},
        {"gaps and zero gaps",
         {{L"INSTRUCTION", L"ЦДИ-436/р"}, {L"USE_ZAZOR_LEFT", L"Да"}, {L"USE_MAG_ZAZOR_LEFT", L"Да"},
          {L"DETECT_ZERO_ZAZOR", L"Да"}},
         2},
        {"gaps without zero gaps when they are not asked for",
         {{L"INSTRUCTION", L"ЦДИ-436/р"}, {L"USE_ZAZOR_LEFT", L"Да"}, {L"USE_MAG_ZAZOR_LEFT", L"Да"},
          {L"DETECT_ZERO_ZAZOR", L"Нет"}},
         1},
        {"gaps without zero gaps without the magnetic sensor",
         {{L"INSTRUCTION", L"ЦДИ-436/р"}, {L"USE_ZAZOR_RIGHT", L"Да"}, {L"USE_MAG_ZAZOR_RIGHT", L"Нет"},
          {L"DETECT_ZERO_ZAZOR", L"Да"}},
         1},
        {"no zero gaps without gaps",
         {{L"INSTRUCTION", L"ЦДИ-436/р"}, {L"USE_MAG_ZAZOR_LEFT", L"Да"}, {L"USE_MAG_ZAZOR_RIGHT", L"Да"},
          {L"DETECT_ZERO_ZAZOR", L"Да"}},
         0},
    };
    // Each case runs twice: once as given, and once with DISABLE_ALL_DETECTORS appended, which
    // must leave no members whatever else is on.
    for (const auto& c : cases) {
        VOptionsSpec spec;
        spec.values = base;
        // The case values come after base, and the expected counts rely on a later value
        // overriding base's value for the same key. For example, USE_GRADIENT turned back on gives
        // 1 member.
        for (const auto& v : c.values)
            spec.values.push_back(v);
        VExtraOverstepDetector d(MakeTestRideContext(track, spec));
        EXPECT_EQ(d.GetDeviationStage().GetStageCount(), c.members) << c.name;
        spec.values.push_back({L"DISABLE_ALL_DETECTORS", L"Да"});
        VExtraOverstepDetector off(MakeTestRideContext(track, spec));
        EXPECT_EQ(off.GetDeviationStage().GetStageCount(), 0u) << c.name;
    }
}

TEST_F(TopDetectors, ServiceMembersByTheChannelsUsed)
{
    const struct {
        const wchar_t* width;
        const wchar_t* level;
        std::size_t members;
    } cases[] = {{L"Да", L"Да", 4}, {L"Нет", L"Да", 2}, {L"Нет", L"Нет", 1}, {L"Да", L"Нет", 4}};
    for (const auto& c : cases) {
        VOptionsSpec spec;
        spec.values = {{L"WIDTH_SOURCE", L"стандарт"}, {L"USE_WIDTH", c.width}, {L"USE_LEVEL", c.level}};
        VServiceOverstepDetector d(MakeTestRideContext(track, spec), VDetectionTuning{});
        EXPECT_EQ(d.GetServiceStage().GetStageCount(), c.members) << c.width << c.level;
    }
}

// A member's findings, the frame's coordinate: what the flow does with them.
class FindingStage : public VRingQueuedProcessor<Frame, VOverstepPtr> {
public:
    // Counts frames and flushes and holds a record whenever a frame lands exactly on at_. Held
    // records leave only on Flush, and Finish adds one record at at_ + 1, so output made by Finish
    // can be told apart from output made by a flush.
    explicit FindingStage(double at) : at_(at) {}
    void Put(const Frame& frame) override
    {
        ++frames;
        if (frame->absCoord == at_)
            held_.push_back(MakeOverstepAt(at_));
    }
    void Flush() override
    {
        ++flushes;
        for (auto& o : held_)
            output_.push_back(o);
        // Clearing after copying keeps a second Flush from emitting the same record again.
        held_.clear();
    }
    void Finish() override { output_.push_back(MakeOverstepAt(at_ + 1)); }
    int frames = 0;
    int flushes = 0;

private:
    double at_;
    std::vector<VOverstepPtr> held_;
};

class Probe : public VOrderedTopDetector {
public:
    Probe(const VRideContext& context, std::shared_ptr<FindingStage> stage) : VOrderedTopDetector(context)
    {
        // The test keeps its own shared_ptr to the member, so it can read the frames and flushes
        // counters after handing the member to the flow.
        AddStage().AddStage(std::move(stage));
    }
};

TEST_F(TopDetectors, FlowFlushesAtKilometresAndOrdersAlongTheTravel)
{
    auto stage = std::make_shared<FindingStage>(1500);
    Probe d(MakeTestRideContext(track), stage);
    // Before the direction is known nothing flushes.
    d.Put(MakeFrame(2000));
    d.Flush();
    EXPECT_EQ(stage->flushes, 0);
    // A second frame at the same coordinate still gives no direction.
    d.Put(MakeFrame(2000));
    EXPECT_FALSE(d.HasArranger());
    // Backwards: the arranger on the first frame at another coordinate.
    std::vector<VOverstepPtr> out;
    // From 1990 down to 1200 every frame stays in kilometre 2, so the only kilometre change, from
    // 2000 to 1990, came before the arranger.
    for (double x = 1990; x >= 1200; x -= 10) {
        d.Put(MakeFrame(x));
        for (auto& r : TakeReady(d))
            out.push_back(r);
    }
    EXPECT_TRUE(d.HasArranger());
    // The kilometre changed at 1990, before the arranger existed: no flush.
    // The member holds its finding of 1500 until one.
    EXPECT_EQ(stage->flushes, 0);
    EXPECT_TRUE(out.empty());
    // Crossing below 1000 m at 990 is the first kilometre change after the arranger exists.
    for (double x = 1190; x >= 900; x -= 10) {
        d.Put(MakeFrame(x));
        for (auto& r : TakeReady(d))
            out.push_back(r);
    }
    EXPECT_EQ(stage->flushes, 1);  // at 990, then 150 m past the finding
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->GetCoord(), 1500);
    // Finish: the member's last finding reaches the output.
    d.Finish();
    // The 1500 record was already taken, so only the member's Finish record at 1501 is left.
    EXPECT_EQ(CoordsOf(TakeAll(d)), std::vector<double>{1501});
}

TEST_F(TopDetectors, FramesOutsideTheDirectionFlushTheMembers)
{
    // The closed interval makes 1100 and 1200 both fall outside the direction, so the frames there
    // are not forwarded to the member.
    track.Set(&VTrackSituation::IsInDirection, false, VInterval(1100, 1200, true, true));
    auto stage = std::make_shared<FindingStage>(1050);
    Probe d(MakeTestRideContext(track), stage);
    const auto out = Ride(d, 1000, 1300);
    // With 10 m steps over 1000..1300 that is 31 frames. The 11 frames from 1100 to 1200 never
    // reach the member, which leaves 20.
    EXPECT_EQ(stage->frames, 20);  // 1000 ... 1090, 1210 ... 1300
    // Each frame outside the direction flushes the members, which gives at least 11 flushes. This
    // is a lower bound, because Ride also flushes at the end.
    EXPECT_GE(stage->flushes, 11);
    // Ride never calls Finish, so no 1051 record appears; the 1050 finding comes out through a
    // flush.
    EXPECT_EQ(CoordsOf(out), std::vector<double>{1050});
}

// A frame without a place neither reaches the members nor decides the
// direction of travel.
TEST_F(TopDetectors, FrameWithoutACoordinateIsPassedOver)
{
    // Both NaN and infinity count as a frame without a place.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        auto stage = std::make_shared<FindingStage>(800);
        Probe d(MakeTestRideContext(track), stage);
        d.Put(MakeFrame(1000));
        d.Put(MakeFrame(bad));
        EXPECT_FALSE(d.HasArranger()) << bad;
        d.Put(MakeFrame(990));
        // Because 990 after 1000 gives a backward arranger, the bad frame between them neither set
        // the direction nor disturbed it.
        EXPECT_NE(dynamic_cast<const VOverstepArrangerBackward*>(d.GetArranger()), nullptr) << bad;
        // Only the frames at 1000 and 990 reached the member.
        EXPECT_EQ(stage->frames, 2) << bad;
        d.Put(MakeFrame(bad));
        // Once the direction is known, a bad frame still does not flush the members.
        EXPECT_EQ(stage->flushes, 0) << bad;
    }
}

TEST(ExpressDetector, MembersAnswerInOrderAndTheEndIsNotLost)
{
    auto first = std::make_shared<FindingStage>(10);
    auto second = std::make_shared<FindingStage>(10);
    {
        VMVExpressDetector d({first, second});
        d.Put(MakeFrame(10));
        EXPECT_FALSE(d.Ready());  // both hold theirs until the end
        d.Flush();
        // A flush gives each member's held record, first member before second.
        EXPECT_EQ(CoordsOf(TakeAll(d)), (std::vector<double>{10, 10}));
        d.Finish();
        // Finish gives one at_ + 1 record per member, again in member order.
        EXPECT_EQ(CoordsOf(TakeAll(d)), (std::vector<double>{11, 11}));
    }
    // The capture starts after the first detector is gone, so only the second one is recorded. Its
    // Finish record is never taken, which produces two error lines: the express detector's first,
    // then its aggregator's.
    const LogCapture log(VLOG_ERROR);
    {
        VMVExpressDetector d({std::make_shared<FindingStage>(10)});
        d.Finish();
    }
    EXPECT_EQ(log.Texts(), (std::vector<std::wstring>{L"VMVExpressDetector: Необработанные данные...",
                                                      L"VOverstepAggregator: Необработанные данные..."}));
}

// The gauge at the thresholds (1548.0 widens, 1510.0 narrows) reaches the
// collector through the express members; a run still open at the end is not
// lost.
TEST_F(TopDetectors, ExpressGaugeAtItsThresholds)
{
    VOptionsSpec spec;
    spec.values = kExtraOff;
    spec.values.push_back({L"WIDTH_SOURCE", L"стандарт"});
    spec.values.push_back({L"USE_WIDTH", L"Да"});
    VMVExpressDetector d(MakeTestRideContext(track, spec));
    // Width on with every extra channel off leaves two members.
    EXPECT_EQ(d.GetMemberCount(), 2u);
    std::vector<VOverstepPtr> out;
    // Frames every 0.25 m, each carrying the given gauge with both corrupt flags cleared so the
    // value is used.
    const auto ride = [&](double from, double to, double gauge) {
        for (double x = from; x <= to; x += 0.25) {
            Frame f = MakeFrame(x);
            f->width.value = static_cast<float>(gauge);
            f->width.corrupt = f->width.corruptIn = false;
            d.Put(f);
            for (auto& r : TakeReady(d))
                out.push_back(r);
        }
    };
    // 1548.0 opens a widening and 1547.9 ends it. 1510.0 opens a narrowing and 1510.1 ends it. The
    // last 1548.0 run is still open at Finish and must still come out as the third record.
    ride(1000, 1010, 1520);
    ride(1010.25, 1012, 1548.0);
    ride(1012.25, 1020, 1547.9);
    ride(1020.25, 1022, 1510.0);
    ride(1022.25, 1030, 1510.1);
    ride(1030.25, 1032, 1548.0);
    d.Finish();
    for (auto& r : TakeAll(d))
        out.push_back(r);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0]->GetKind(), VOverstepKind::VWidenExpress);
    EXPECT_EQ(out[1]->GetKind(), VOverstepKind::VNarrowExpress);
    EXPECT_EQ(out[2]->GetKind(), VOverstepKind::VWidenExpress);
    // Appending USE_WIDTH again with the other value leaves no members, so the later value is the
    // one that counts.
    spec.values.push_back({L"USE_WIDTH", L"Нет"});
    EXPECT_EQ(VMVExpressDetector(MakeTestRideContext(track, spec)).GetMemberCount(), 0u);
}

TEST_F(TopDetectors, ExpressWithoutMembersGivesNothing)
{
    VOptionsSpec spec;
    spec.values = kExtraOff;
    spec.values.push_back({L"WIDTH_SOURCE", L"стандарт"});
    spec.values.push_back({L"USE_WIDTH", L"Нет"});
    VMVExpressDetector d(MakeTestRideContext(track, spec));
    EXPECT_EQ(d.GetMemberCount(), 0u);
    d.Put(MakeFrame(1));
    // Finish with no members produces no leftover records, so DrainAfterFlush finds nothing.
    d.Finish();
    EXPECT_TRUE(DrainAfterFlush(d).empty());
}

// Members by the channels used: gauge pair, wear per rail, gaps per rail.
TEST_F(TopDetectors, ExpressMembersByTheChannelsUsed)
{
    const struct {
        std::vector<std::pair<std::wstring, std::wstring>> values;
        std::size_t members;
    } cases[] = {
        {{{L"USE_WIDTH", L"Нет"}}, 4},
        {{{L"USE_WIDTH", L"Да"}}, 6},
        {{{L"USE_WIDTH", L"Нет"}, {L"USE_WEAR_INT_LEFT_PPR", L"Нет"}}, 3},
        {{{L"USE_WIDTH", L"Нет"}, {L"USE_ZAZOR_LEFT", L"Нет"}, {L"USE_ZAZOR_RIGHT", L"Нет"}}, 2},
        {{{L"USE_WIDTH", L"Нет"}, {L"USE_WEAR_INT_LEFT_PPR", L"Нет"}, {L"USE_WEAR_INT_RIGHT_PPR", L"Нет"}, {L"USE_ZAZOR_RIGHT", L"Нет"}},
         1},
    };
    for (const auto& c : cases) {
        VOptionsSpec spec;
        spec.values = {{L"WIDTH_SOURCE", L"стандарт"}};
        for (const auto& v : c.values)
            spec.values.push_back(v);
        // The case is identified by its member count, which differs from case to case.
        EXPECT_EQ(VMVExpressDetector(MakeTestRideContext(track, spec)).GetMemberCount(), c.members) << c.members;
    }
}

// A widening and a wear fault closing on the same frame leave the express
// detector widening first, whatever order the channels were set in.
TEST_F(TopDetectors, ExpressWideningBeforeWearOnOneFrame)
{
    VOptionsSpec spec;
    spec.values = {{L"WIDTH_SOURCE", L"стандарт"}, {L"USE_WIDTH", L"Да"},     {L"USE_WEAR_INT_RIGHT_PPR", L"Нет"},
                   {L"USE_ZAZOR_LEFT", L"Нет"},    {L"USE_ZAZOR_RIGHT", L"Нет"}};
    VMVExpressDetector d(MakeTestRideContext(track, spec));
    // Two gauge members and the left wear member remain.
    ASSERT_EQ(d.GetMemberCount(), 3u);
    std::vector<VOverstepPtr> out;
    // Widening and left wear both run over [1010, 1016], so both faults close on the same frame,
    // 1016.25.
    for (double x = 1000; x <= 1020; x += 0.25) {
        const bool fault = x >= 1010 && x <= 1016;  // wear runs under 5 m are no faults
        Frame f = MakeFrame(x);
        f->ppr.iznIntLeft.value = fault ? 20.0f : 2.0f;
        f->ppr.iznIntLeft.corrupt = f->ppr.iznIntLeft.corruptIn = false;
        f->width.value = fault ? 1550.0f : 1520.0f;
        f->width.corrupt = f->width.corruptIn = false;
        d.Put(f);
        for (auto& r : TakeReady(d))
            out.push_back(r);
    }
    d.Finish();
    for (auto& r : TakeAll(d))
        out.push_back(r);
    // Exactly one record of each kind comes out, widening first.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->GetKind(), VOverstepKind::VWidenExpress);
    EXPECT_EQ(out[1]->GetKind(), VOverstepKind::VWearExpress);
}

}  // namespace topdetectors_test
