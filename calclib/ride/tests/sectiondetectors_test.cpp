#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/chain/parameterwriter.h"
#include "calclib/chain/testing/chaintesting.h"
#include "calclib/chain/zazorextractor.h"
#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/geometrydetector.h"
#include "calclib/detectors/kmprocessor.h"
#include "calclib/detectors/testing/geometrytesting.h"
#include "calclib/detectors/topdetectors.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstepreportxlsx.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/testing/xlsxreader.h"
#include "calclib/ride/rideprocessor.h"
#include "calclib/ride/sectiondetectors.h"
#include "calclib/situation/ridestart.h"
#include "calclib/situation/situation.h"

namespace sectiondetectors_test {

using namespace testing_support;

template <class T, class P>
bool Is(const std::shared_ptr<P>& stage)
{
    return dynamic_cast<const T*>(stage.get()) != nullptr;
}

// What a ride controller takes after each frame and at the section's end.
struct Taken {
    std::vector<VOverstepPtr> oversteps;
    std::vector<VOverstepPtr> express;
    std::vector<VRideKmPtr> kms;
    std::vector<VZazorRecord> railGaps;

    void From(VMvRideProcessor& processor)
    {
        for (const auto& o : processor.TakeOversteps())
            oversteps.push_back(o);
        for (const auto& o : processor.TakeExpressOversteps())
            express.push_back(o);
        for (const auto& k : processor.TakeKmData())
            kms.push_back(k);
        for (const auto& g : processor.TakeRailGaps())
            railGaps.push_back(g);
        processor.ClearResults();
    }

    std::vector<VOverstepPtr> OfKind(VOverstepKind kind) const
    {
        std::vector<VOverstepPtr> found;
        for (const auto& o : oversteps)
            if (o->GetKind() == kind)
                found.push_back(o);
        return found;
    }

    std::vector<VZazorRecord> RailGaps(int32_t side) const
    {
        std::vector<VZazorRecord> found;
        for (const auto& g : railGaps)
            if (g.side == side)
                found.push_back(g);
        return found;
    }

    std::vector<int32_t> KmNumbers() const
    {
        std::vector<int32_t> numbers;
        for (const auto& k : kms)
            numbers.push_back(k->GetKmNum());
        return numbers;
    }
};

// The fixtures' ride (speeds 120/80, straight track, norms of 1520 mm), the
// gauge read from the main channel, over kilometres 1 to 4 of 1000 m from
// 0 m; a 1550 mm gauge plateau over [1000, 1005], beyond the degree-4 bound
// and the express threshold, a 40 mm gap of the left rail at 1500 m,
// beyond every speed and the express threshold, and a front gauge channel
// reading 5 mm below the main one.
class Section : public ::testing::Test {
protected:
    explicit Section() { SetUpWay(); }

    void SetUpWay()
    {
        ride.track.SetKms(MakeWay(1, 4));
        std::map<double, uint64_t> indices;
        for (const auto& [number, km] : ride.track.kms)
            indices[km.base] = static_cast<uint64_t>(number);
        ride.track.SetStretches(&VTrackSituation::GetKmDivisionIndex, indices);
        ride.track.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80));
    }

    void SetOptions(std::vector<std::pair<std::wstring, std::wstring>> values)
    {
        values.insert(values.begin(), {L"WIDTH_SOURCE", L"стандарт"});
        ride.SetOptions(VOptionsSpec{L"ЦДИ-436/р", std::move(values)});
    }

    // Frames from 800 m to 2299.75 m through a processor with the section of
    // the fixture's present options; the results taken as the ride
    // controller takes them. The processor is gone afterwards, and with it
    // the report, which has written its workbooks.
    Taken Run()
    {
        const VGeometryContext context = ride.GeometryContext();
        VMvRideProcessor processor(MakeExpressDetector(context.Ride()), nullptr);
        VRideSectionStages stages = MakeSectionStages(context, dir.wpath(), L"ride");
        stages.writer = std::make_shared<VParameterWriter>(nullptr);
        processor.InstallSection(std::move(stages));

        VFrameStream stream({.startCoord = 800, .frameStep = 0.25});
        stream.Slot(&VMvImportedParameter::width, [](double x) { return x >= 1000 && x <= 1005 ? 1550.0 : 1520.0; });
        stream.Slot(&VMvImportedParameter::zazorLeft, [](double x) { return x == 1500 ? 40.0 : -1.0; });
        stream.Slot(&VMvImportedParameter::widthFront, [](double) { return 1515.0; });
        Taken taken;
        for (const auto& frame : stream.Frames(6000)) {
            processor.Put(*frame);
            taken.From(processor);
        }
        processor.Finish();
        taken.From(processor);
        return taken;
    }

    VGeometryRide ride{VOptionsSpec{L"ЦДИ-436/р", {{L"WIDTH_SOURCE", L"стандарт"}}}};
    TempDir dir;
};

TEST_F(Section, EachSlotGetsItsStageAndTheChainBuildersAreLeftEmpty)
{
    const VRideSectionStages stages = MakeSectionStages(ride.GeometryContext(), dir.wpath(), L"ride");
    EXPECT_TRUE(Is<VGeometryOverstepDetector>(stages.geometry));
    EXPECT_TRUE(Is<VExtraOverstepDetector>(stages.extra));
    EXPECT_TRUE(Is<VServiceOverstepDetector>(stages.service));
    EXPECT_TRUE(stages.railGaps);
    EXPECT_TRUE(stages.kmAggregator);
    EXPECT_TRUE(Is<VRideKmProcessorStage>(stages.kmProcessor));
    EXPECT_TRUE(Is<VKmRater>(stages.kmRater));
    EXPECT_TRUE(Is<VOverstepReportXLSX>(stages.report));
    EXPECT_TRUE(stages.mainChain.empty());
    EXPECT_TRUE(stages.processingChain.empty());
    EXPECT_FALSE(stages.writer);
    EXPECT_FALSE(stages.sheets);
    EXPECT_EQ(static_cast<const VOverstepReportXLSX&>(*stages.report).GetWorkbookPath(L"%s_km.xlsx"),
              dir.wfile(L"ride_km.xlsx"));
    EXPECT_TRUE(Is<VMVExpressDetector>(MakeExpressDetector(ride.GeometryContext().Ride())));
}

// The planted widening and gap each come out once of the section's
// detectors (geometry, extra) and once of the express detector, the front
// channel's offset once of the service detector at the end; the
// widening sits in its kilometre's record and in the report's deviation
// workbook, the offset in the last kilometre's record, the gap in the
// rail-gap list; every kilometre comes out once, in order.
TEST_F(Section, PlantedDefectsReachEveryOutput)
{
    LogCapture errors(VLOG_ERROR);
    const Taken taken = Run();

    const auto widenings = taken.OfKind(VOverstepKind::VWidenOverstep);
    ASSERT_EQ(widenings.size(), 1u);
    EXPECT_EQ(widenings[0]->GetDegree(), 4);
    EXPECT_EQ(widenings[0]->GetValue(), 1550);
    EXPECT_GE(widenings[0]->GetCoord(), 1000);
    EXPECT_LE(widenings[0]->GetCoord(), 1005);
    EXPECT_TRUE(taken.OfKind(VOverstepKind::VNarrowOverstep).empty());

    const auto gaps = taken.OfKind(VOverstepKind::VZazorOverstep);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0]->GetCoord(), 1500);
    EXPECT_EQ(gaps[0]->GetValue(), 40);

    std::vector<VOverstepPtr> zeroOffsets;
    for (const auto& o : taken.oversteps)
        if (o->GetType() >= 10027 && o->GetType() <= 10030)
            zeroOffsets.push_back(o);
    ASSERT_EQ(zeroOffsets.size(), 1u);
    EXPECT_EQ(zeroOffsets[0]->GetType(), 10029u);
    EXPECT_NEAR(zeroOffsets[0]->GetValue(), 5, 0.2);

    ASSERT_EQ(taken.express.size(), 2u);
    EXPECT_EQ(taken.express[0]->GetKind(), VOverstepKind::VWidenExpress);
    EXPECT_EQ(taken.express[1]->GetKind(), VOverstepKind::VZazorExpress);
    EXPECT_EQ(taken.express[1]->GetCoord(), 1500);

    // The left rail has the planted gap alone; the right one its joints,
    // every 25 m from 800 m, two frames each.
    const auto left = taken.RailGaps(-1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].gap, 40.0f);
    EXPECT_EQ(left[0].coordinate, 1500);
    EXPECT_EQ(taken.RailGaps(1).size(), 120u);

    EXPECT_EQ(taken.KmNumbers(), (std::vector<int32_t>{1, 2, 3}));
    std::size_t inKm2 = 0;
    const VMVKmData& km2 = *taken.kms.at(1);
    for (std::size_t i = 0; i < km2.GetOverstepCount(); ++i)
        inKm2 += km2.GetOverstep(i) == widenings[0];
    EXPECT_EQ(inKm2, 1u);

    // The workbooks are written when the report goes with the processor.
    const XlsxSheet kmBook = ReadXlsxSheet(dir.file("ride_km.xlsx"));
    ASSERT_EQ(kmBook.size(), 4u);
    for (int km = 1; km <= 3; ++km)
        EXPECT_EQ(RowTexts(kmBook, km).at(0), std::to_wstring(km));
    EXPECT_NO_THROW(ReadXlsxSheet(dir.file("ride_control.xlsx")));
    const XlsxSheet overstepBook = ReadXlsxSheet(dir.file("ride_oversteps.xlsx"));
    std::size_t rows = 0;
    for (std::size_t row = 1; row < overstepBook.size(); ++row) {
        const auto texts = RowTexts(overstepBook, row);
        // Км, м, Величина, Степень.
        if (texts.size() > 14 && texts[12] == L"1550" && texts[14] == L"4") {
            EXPECT_EQ(texts[8], L"2");
            ++rows;
        }
    }
    EXPECT_EQ(rows, 1u);
    // The gauge-zero record, made at the section's end at the last frame,
    // is filed with the last kilometre, and a normal ride ends without an
    // error line.
    const VMVKmData& km3 = *taken.kms.at(2);
    std::size_t inKm3 = 0;
    for (std::size_t i = 0; i < km3.GetOverstepCount(); ++i)
        inKm3 += km3.GetOverstep(i) == zeroOffsets[0];
    EXPECT_EQ(inKm3, 1u);
    EXPECT_EQ(errors.TextsAtLevel(VLOG_ERROR), std::vector<std::wstring>{});
}

// Options that switch a family off: the processor still runs and hands on
// every kilometre; only the switched-off findings are missing.
TEST_F(Section, SwitchedOffFamiliesFindNothingAndTheRideGoesOn)
{
    const struct {
        const wchar_t* name;
        const wchar_t* value;
        std::size_t widenings;
        std::size_t gaps;
        std::size_t express;
        bool anyOverstep;
    } cases[] = {
        {L"USE_WIDTH", L"Нет", 0, 1, 1, true},
        {L"USE_ZAZOR_LEFT", L"Нет", 1, 0, 1, true},
        // No section detector finds anything; the express assessment is
        // not theirs.
        {L"DISABLE_ALL_DETECTORS", L"Да", 0, 0, 2, false},
        {L"DISABLE_ALL_DETECTORS", L"Нет", 1, 1, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name) + L" " + c.value));
        SetOptions({{c.name, c.value}});
        ride.track.writes.clear();
        LogCapture errors(VLOG_ERROR);
        const Taken taken = Run();
        // A switched-off channel is marked at each new kilometre; the
        // marks are filed with their kilometres like any deviation.
        EXPECT_EQ(errors.TextsAtLevel(VLOG_ERROR), std::vector<std::wstring>{});
        EXPECT_EQ(taken.OfKind(VOverstepKind::VWidenOverstep).size(), c.widenings);
        EXPECT_EQ(taken.OfKind(VOverstepKind::VZazorOverstep).size(), c.gaps);
        // The rail-gap list does not depend on the assessment.
        EXPECT_EQ(taken.RailGaps(-1).size(), 1u);
        EXPECT_EQ(taken.express.size(), c.express);
        EXPECT_EQ(!taken.oversteps.empty(), c.anyOverstep);
        EXPECT_EQ(taken.KmNumbers(), (std::vector<int32_t>{1, 2, 3}));
        // The geometry detector still tells the situation the direction.
        EXPECT_TRUE(std::any_of(ride.track.writes.begin(), ride.track.writes.end(),
                                [](const std::wstring& w) { return w.starts_with(L"SetMoveDirection"); }));
    }
}

// The ride's own stages read the situation the ride context reads, through
// roles of their own; a context whose situation is no VSituation is refused.
TEST(SectionOfTheRide, ReadsTheContextsSituation)
{
    ScopedSituation scoped(-1);
    const VRideContext context = MakeProcessRideContext();
    TempDir dir;

    FakeRideSituation fake;
    EXPECT_THROW(MakeSectionStages(MakeTestRideContext(fake), dir.wpath(), L"ride"), std::invalid_argument);

    std::weak_ptr<VRideDetector> geometry;
    {
        VMvRideProcessor processor(MakeExpressDetector(context), nullptr);
        VRideSectionStages stages = MakeSectionStages(context, dir.wpath(), L"ride");
        ASSERT_TRUE(Is<VGeometryOverstepDetector>(stages.geometry));
        geometry = stages.geometry;
        stages.writer = std::make_shared<VParameterWriter>(nullptr);
        processor.InstallSection(std::move(stages));
        LogCapture errors(VLOG_ERROR);
        Taken taken;
        for (int32_t n = 0; n < 2000; ++n) {
            processor.Put(*MakeFrame(n, 1500.0 + 0.25 * n));
            taken.From(processor);
        }
        processor.Finish();
        taken.From(processor);
        EXPECT_TRUE(errors.TextsAtLevel(VLOG_ERROR).empty());
        EXPECT_EQ(taken.KmNumbers(), (std::vector<int32_t>{2}));
        // Rising coordinates: the geometry detector told the ride's
        // situation (which began the other way).
        EXPECT_EQ(VSingleton<VSituation>::Instance().GetMoveDirection(), 1);
        // The geometry detector and its roles went with the section.
        EXPECT_TRUE(geometry.expired());
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("ride_km.xlsx")));
}

// A processor given no express detector makes its own with the options of
// the process, and it assesses: a 1550 mm gauge plateau, beyond the
// default threshold of 1548 mm, comes out as an express widening.
TEST(SectionOfTheRide, TheProcessorsOwnExpressDetectorReportsAWidening)
{
    ScopedSituation scoped;
    TempDir dir;
    VMvRideProcessor processor{VRideProcessorSetup{}};
    const VRideContext context = MakeProcessRideContext();
    VRideSectionStages stages = MakeSectionStages(context, dir.wpath(), L"ride");
    stages.writer = std::make_shared<VParameterWriter>(nullptr);
    processor.InstallSection(std::move(stages));

    VFrameStream stream({.startCoord = 800, .frameStep = 0.25});
    const auto gauge = [](double x) { return x >= 1000 && x <= 1005 ? 1550.0 : 1520.0; };
    stream.Slot(&VMvImportedParameter::width, gauge);
    stream.Slot(&VMvImportedParameter::widthFront, gauge);
    stream.Slot(&VMvImportedParameter::widthBack, gauge);
    Taken taken;
    for (const auto& frame : stream.Frames(2000)) {
        processor.Put(*frame);
        taken.From(processor);
    }
    processor.Finish();
    taken.From(processor);
    std::size_t widenings = 0;
    for (const auto& o : taken.express)
        if (o->GetKind() == VOverstepKind::VWidenExpress) {
            EXPECT_GE(o->GetCoord(), 999);
            EXPECT_LE(o->GetCoord(), 1006);
            ++widenings;
        }
    EXPECT_EQ(widenings, 1u);
}

}  // namespace sectiondetectors_test
