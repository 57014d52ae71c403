/*
 * Tests of the summary-curve detector, run against a fake geometry situation and synthetic frame
 * streams. Each test lays plan and level curve elements on the ride, builds a
 * VSummaryCurveOverstepDetector from the ride's geometry context, feeds frames and checks the
 * types and coordinates of the records that come out. The fixture sets the detection options, the
 * scoped condition makers and the speed limits before any detector exists. The test that changes
 * options builds a fresh detector after changing them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/summarycurve.h"
#include "calclib/detectors/testing/geometrytesting.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/testing/scopedoptions.h"

namespace summarycurve_test {

using namespace testing_support;

// The process-wide modes the curve run reads, and the program's own curve
// conditions.
class SummaryCurve : public testing::Test {
protected:
    // makers_ is initialised before the body runs, so the fake condition makers are already in
    // scope when the options and the 120/80 speed limits are set.
    SummaryCurve() : makers_(std::make_shared<FakeConditionMakers>())
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        SetDetectOption(L"USE_COURSE", L"Нет");
        ride.track.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80));
    }

    // Frames from 1000 m at 0.5 m; the ANP curvature `k` over [1000, kEnd).
    std::vector<std::shared_ptr<VMvParameter>> Frames(std::size_t count, double k = 0, double kEnd = 0)
    {
        // 140 frames at 0.5 m apart reach 1069.5 m, just past the 1060 m where TwoCurves ends.
        VFrameStream stream({.startCoord = 1000, .frameStep = 0.5});
        // The imported curvature and level are held constant, so only the ANP slots differ from
        // test to test.
        stream.Slot(&VMvImportedParameter::curv, Constant(1)).Slot(&VMvImportedParameter::level, Constant(0));
        stream.Tweak([=](std::size_t, VMvParameter& f) {
            const double x = f.correctedAbsCoord;
            // Every ANP slot is written on every frame and marked not corrupt, so the detector
            // never treats one as missing.
            for (auto slot : {VMvParameter::kAnpCurv, VMvParameter::kAnpMaxCurv, VMvParameter::kAnpLevel,
                              VMvParameter::kAnpMaxLevel}) {
                const bool curvature = slot == VMvParameter::kAnpCurv || slot == VMvParameter::kAnpMaxCurv;
                // Only the curvature slots carry k, and only before kEnd. For example, Frames(80,
                // 50, 1030) gives 50 on 1000..1029.5 and 0 from 1030. With the defaults, x < 0
                // never holds, so every slot is 0.
                f.computed[slot].value = static_cast<float>(curvature && x < kEnd ? k : 0);
                f.computed[slot].corrupt = f.computed[slot].corruptIn = false;
            }
        });
        return stream.Frames(count);
    }

    std::vector<double> Coords(const std::vector<VOverstepPtr>& out) { return CoordsOf(out); }

    ScopedOptions options_;
    VScopedConditionMakers makers_;

public:
    VGeometryRide ride;
};

// Keeps the output order, so comparing the results also checks the order in which records were
// emitted.
std::vector<uint32_t> TypesOf(const std::vector<VOverstepPtr>& out)
{
    std::vector<uint32_t> types;
    for (const auto& o : out)
        types.push_back(o->GetType());
    return types;
}

// A curve of each sign ending at the same frame (1060 m): plan -1 with
// level +1 in its first half, plan +1 with level -1 in its second.
void TwoCurves(FakeGeometrySituation& g)
{
    g.SetElement(1000, 1030, -1, 3, 1, 3);
    g.SetElement(1030, 1040, -1, 2, 1, 2);
    g.SetElement(1040, 1050, 1, 3, -1, 3);
    g.SetElement(1050, 1060, 1, 2, -1, 2);
}

TEST_F(SummaryCurve, FrameFeedsBothCurvesAndTheMinusCurveGoesFirst)
{
    TwoCurves(ride.geometry);
    VSummaryCurveOverstepDetector detector(ride.GeometryContext());
    const auto frames = Frames(140);
    // The first 100 frames reach only 1049.5 m, before the curves end at 1060 m. Both curves
    // therefore hold every frame so far and nothing is ready.
    for (std::size_t i = 0; i < 100; ++i)
        detector.Put(frames[i]);
    EXPECT_EQ(detector.GetCurveFrames(-1).size(), 100u);
    EXPECT_EQ(detector.GetCurveFrames(1).size(), 100u);
    std::vector<VOverstepPtr> out;
    // The remaining frames cross 1060 m, which closes both curves. Records are collected as they
    // become ready, not after a Flush.
    for (std::size_t i = 100; i < frames.size(); ++i) {
        detector.Put(frames[i]);
        for (auto& o : TakeReady(detector))
            out.push_back(o);
    }
    // The curve information of the -1 curve's circular part, then the +1's.
    EXPECT_EQ(TypesOf(out), (std::vector<uint32_t>{95, 95}));
    EXPECT_EQ(Coords(out), (std::vector<double>{1015, 1045}));
    // After a curve is evaluated, its frame buffer is emptied.
    EXPECT_TRUE(detector.GetCurveFrames(-1).empty());
    EXPECT_TRUE(detector.GetCurveFrames(1).empty());
}

TEST_F(SummaryCurve, SideTrackFrameOnlyWritesTheDebugLine)
{
    TwoCurves(ride.geometry);
    VSummaryCurveOverstepDetector detector(ride.GeometryContext());
    auto frames = Frames(140);
    // One side-track frame inside the curve stops the whole curve from being evaluated, and the
    // only trace is the debug line.
    frames[50]->sideway = true;
    LogCapture log;
    EXPECT_TRUE(FeedFrames(detector, frames).empty());
    EXPECT_TRUE(log.Contains(VLOG_DEBUG, L"Кривая на боковом пути. Оценка не производится. (2 км 0 м - 2 км 60 м)"));
}

TEST_F(SummaryCurve, CurveCutByTheEndNeedsTwoPlanBreakPoints)
{
    ride.geometry.SetElement(1000, 1030, -1, 3, 0, 0);
    ride.geometry.SetElement(1030, 2000, -1, 2, 0, 0);
    // The second element runs to 2000 m, but 100 frames stop at 1049.5 m, so the data ends inside
    // the curve. With break points {1000} no record is made; with {1000, 1030} one is.
    for (const auto& [breaks, found] : {std::pair{std::vector<double>{1000}, 0u},
                                        std::pair{std::vector<double>{1000, 1030}, 1u}}) {
        ride.geometry.planBreakPoints = breaks;
        VSummaryCurveOverstepDetector detector(ride.GeometryContext());
        EXPECT_EQ(FeedFrames(detector, Frames(100)).size(), found);
    }
}

TEST_F(SummaryCurve, HorizontalAnpUnderAStricterAverageIsDropped)
{
    // ANP 1.11 at 120 km/h over the circular part [1000, 1030): the average
    // lowers the passenger speed to 95, the horizontal ANP only to 105.
    ride.geometry.categories = {0};
    ride.geometry.SetElement(1000, 1030, -1, 3, 0, 0);
    ride.geometry.SetElement(1030, 1035, -1, 2, 0, 0);
    // Curvature 50 only over the circular part [1000, 1030), and zero after it.
    const auto frames = Frames(80, 50, 1030);
    {
        // With the default options the horizontal ANP record (type 57) is not output.
        VSummaryCurveOverstepDetector detector(ride.GeometryContext());
        const auto out = FeedFrames(detector, frames);
        ASSERT_EQ(TypesOf(out), (std::vector<uint32_t>{56, 94, 95}));
        EXPECT_EQ(out[0]->GetRestrictedSpeeds().GetSpeed(0), VSpeed(95));
    }
    // With this option the dropped record is kept, flagged as excluded and given a comment. It
    // sits between the 56 and 94 records.
    ride.SetOptions({.values = {{L"SHOW_EXCLUDED_ANP_HORIZONTAL", L"Да"}}});
    VSummaryCurveOverstepDetector detector(ride.GeometryContext());
    const auto out = FeedFrames(detector, frames);
    ASSERT_EQ(TypesOf(out), (std::vector<uint32_t>{56, 57, 94, 95}));
    EXPECT_TRUE(out[1]->HasComment(L"?", false));
    EXPECT_TRUE(out[1]->IsExcluded());
    EXPECT_EQ(out[1]->GetRestrictedSpeeds().GetSpeed(0), VSpeed(105));
}

// A per-curve detector that makes one record of display level 3 at each
// coordinate given, for the passport-level step.
class MarksStage : public VRingQueuedProcessor<VCurveFramePtr, VOverstepPtr> {
public:
    // Put ignores frames and every record is made in Flush. The marks therefore appear only when
    // the summary detector flushes its passport-level step.
    explicit MarksStage(std::vector<double> at) : at_(std::move(at)) {}
    void Put(const VCurveFramePtr&) override {}
    void Flush() override
    {
        for (double x : at_)
            output_.push_back(MakeOverstepAt(x));
    }

private:
    std::vector<double> at_;
};

TEST_F(SummaryCurve, OneSummaryPerKilometreOfTheSummaryList)
{
    ride.geometry.SetElement(1000, 1030, -1, 3, 0, 0);
    ride.geometry.SetElement(1030, 1050, -1, 2, 0, 0);
    // The division index is 1 below 1025 m and 2 from 1025 m on. Marks at 1010 and 1040 fall in
    // two divisions, while 1010 and 1020, or 1020 alone, fall in one.
    ride.track.SetStretches(&VTrackSituation::GetKmDivisionIndex, std::map<double, uint64_t>{{0, 1}, {1025, 2}});
    for (const auto& [marks, summaries] : {std::pair{std::vector<double>{1010, 1040}, 2},
                                           std::pair{std::vector<double>{1010, 1020}, 1},
                                           std::pair{std::vector<double>{1020}, 1}}) {
        VCurveDetectorMakers makers;
        // The init-capture copies the structured binding, which a lambda cannot capture directly
        // before C++20.
        makers.passportLevel = [m = marks] { return std::make_unique<MarksStage>(m); };
        VSummaryCurveOverstepDetector detector(ride.GeometryContext(), makers);
        const auto out = FeedFrames(detector, Frames(120));
        std::vector<double> at;
        // Only type-94 records are counted as summaries; the type-5 marks are counted separately
        // below.
        for (const auto& o : out)
            if (o->GetType() == 94)
                at.push_back(o->GetCoord());
        EXPECT_EQ(at.size(), static_cast<std::size_t>(summaries));
        // The marks themselves are output too.
        EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const VOverstepPtr& o) { return o->GetType() == 5; }),
                  static_cast<long>(marks.size()));
    }
}

}  // namespace summarycurve_test
