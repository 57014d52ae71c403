/*
 * Tests for the stage report table and for the functions that write left-over data, summaries and
 * workbooks, all checked through a capture of the program log. They also check VOverstepHeap,
 * which pops in coordinate order, largest first with std::less and smallest first with
 * std::greater, and keeps equal coordinates in arrival order. The pop helpers PopPointQueue,
 * PopInner and WidenCoveredRange are covered too. Last, WriteRideWorkbooks must call its writer's
 * three methods in a fixed order and keep going past one that throws.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <iomanip>
#include <sstream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/oversteps/detectorpop.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/stagereports.h"
#include "calclib/oversteps/stagesummaries.h"
#include "calclib/oversteps/testing/overstepdata.h"

namespace stagereports_test {

namespace {

// The records written to the program log from the moment it was made, all
// levels visible.
using LogTail = testing_support::LogCapture;

// Returns each captured record's level, in the order the records were written.
std::vector<int> Levels(const LogTail& tail)
{
    std::vector<int> levels;
    for (const VLogRecord& record : tail.Records())
        levels.push_back(record.GetLevel());
    return levels;
}

using Texts = std::vector<std::wstring>;

// The span runs from coord - 1 to coord + 1, so widening a range with At(150) takes its end to
// 151.
VOverstepPtr At(double coord)
{
    return std::make_shared<VBasicOverstep>(testing_support::OverstepSpan(coord - 1, coord + 1));
}

}  // namespace

TEST(StageReports, TableHoldsEveryClassOnceWithItsText)
{
    std::set<std::wstring> names;
    size_t standard = 0;
    // Each stage class may appear only once, and it has a text exactly when its check is neither
    // Silent nor Special.
    for (const VStageReportRow& row : GetStageReportTable()) {
        EXPECT_TRUE(names.insert(row.stageClass).second) << row.stageClass;
        const bool hasText = row.text != nullptr;
        EXPECT_EQ(hasText, row.check != VStageCheck::Silent && row.check != VStageCheck::Special) << row.stageClass;
        // This counts the rows whose text is the class name followed by the usual suffix.
        if (row.check == VStageCheck::Output && std::wstring(row.text) == std::wstring(row.stageClass) + L": Необработанные данные...")
            ++standard;
    }
    EXPECT_EQ(standard, 53u);
    struct Case {
        const wchar_t* stageClass;
        const wchar_t* text;
    };
    // These are classes whose text names another class or uses other words.
    for (const Case c : {
             Case{L"VPitOverstepDetector", L"VPitOverstepDetector: Необработанные данные..."},
             Case{L"VAnpOverstepDetectorOld", L"VAnpOverstepDetectorOld: Необработанные данные на выходе"},
             Case{L"VCorrelationVerificator", L"VCorrectionVerificator: Необработанные данные..."},
             Case{L"VJointDetector", L"VSwitchDetector: Необработанные данные..."},
             Case{L"VLevelOverstepDetector436", L"VLevelOverstepDetector: Необработанные данные..."},
             Case{L"VOverstepGroupDetector<VPitGroupOverstep, VPitGroupCondition>",
                  L"VGroupDetector: Необработанные данные..."},
             Case{L"VPkCorruptDetector<VWidthExtractor, 3>", L"VPkCorruptDetector: Необработанные данные..."},
             Case{L"VOverstepCombinationDetector<VRichAndPitCombination, VRichAndPitCondition>",
                  L"VOverstepCombinationDetector: Необработанные данные..."},
         }) {
        const VStageReportRow* row = FindStageReportRow(c.stageClass);
        ASSERT_NE(row, nullptr) << c.stageClass;
        EXPECT_EQ(std::wstring(row->text), c.text);
    }
    EXPECT_EQ(FindStageReportRow(L"VJointCalculator")->check, VStageCheck::OutputOrInput);
    EXPECT_EQ(FindStageReportRow(L"VGeometryOverstepDetector")->check, VStageCheck::InnerOutput);
    EXPECT_EQ(FindStageReportRow(L"VVerifyTime")->check, VStageCheck::Silent);
    EXPECT_EQ(FindStageReportRow(L"VNoSuchStage"), nullptr);
}

TEST(StageReports, OneRecordWhateverIsHeldNoneWhenEmpty)
{
    LogTail tail;
    // Passing false leaves no record. VMvParameterDelay writes nothing even when it holds data.
    ReportStageUnprocessed(L"VPitOverstepDetector", false);
    ReportStageUnprocessed(L"VPitOverstepDetector", true);
    ReportStageUnprocessed(L"VAnpOverstepDetectorOld", true);
    ReportStageUnprocessed(L"VMvParameterDelay", true);
    EXPECT_EQ(tail.Texts(), (Texts{L"VPitOverstepDetector: Необработанные данные...",
                                   L"VAnpOverstepDetectorOld: Необработанные данные на выходе"}));
    EXPECT_EQ(Levels(tail), (std::vector<int>{1, 1}));
}

// A heap destroyed while holding deviations writes one record, whether it holds 1 or 1000.
TEST(StageReports, HeapWithOneOrAThousandDeviationsWritesOneRecord)
{
    for (int held : {1, 1000}) {
        LogTail tail;
        {
            VOverstepHeap<std::less<>> heap;
            for (int i = 0; i < held; ++i)
                heap.Push(At(i));
        }
        EXPECT_EQ(tail.Texts(), (Texts{L"VOverstepArrangerImpl: Необработанные данные..."})) << held;
    }
    LogTail tail;
    { VOverstepHeap<std::greater<>> empty; }
    EXPECT_TRUE(tail.Texts().empty());
}

TEST(StageReports, SelectorInputRecordFirst)
{
    LogTail tail;
    // The three calls give three records in all, with the input record ahead of the output ones.
    ReportSelectorBuffers(true, true);
    ReportSelectorBuffers(false, true);
    ReportSelectorBuffers(false, false);
    EXPECT_EQ(tail.Texts(), (Texts{L"VWorstOverstepSelector: input buffer is not empty",
                                   L"VWorstOverstepSelector: output buffer is not empty",
                                   L"VWorstOverstepSelector: output buffer is not empty"}));
}

TEST(StageReports, ExpressDetectorWritesTwoRecords)
{
    LogTail tail;
    // Together the two calls give the detector record followed by the aggregator record.
    ReportExpressDetector(false);
    ReportExpressDetector(true);
    EXPECT_EQ(tail.Texts(), (Texts{L"VMVExpressDetector: Необработанные данные...",
                                   L"VOverstepAggregator: Необработанные данные..."}));
}

TEST(StageReports, HeldSwitchMarksOneRecordEach)
{
    LogTail tail;
    // Kind numbers map to names: 3 is x_right, 7 is unknown and 0 is o_left. The coordinate and
    // value print with two decimals, so 0.005 shows as 0.01.
    std::deque<VHeldSwitchMark> marks{{3, VPoint(123456.7, 1.25)}, {7, VPoint(10, -2)}, {0, VPoint(0.005, 0)}};
    ReportHeldSwitchMarks(marks, false);
    EXPECT_EQ(tail.Texts(), (Texts{L"x_right, 123456.70, 1.25", L"unknown, 10.00, -2.00", L"o_left, 0.01, 0.00"}));
    EXPECT_EQ(Levels(tail), (std::vector<int>{1, 1, 1}));

    LogTail withOutput;
    // true adds the switch detector record after the marks.
    ReportHeldSwitchMarks({{1, VPoint(5, 5)}}, true);
    EXPECT_EQ(withOutput.Texts(), (Texts{L"x_left, 5.00, 5.00", L"VSwitchDetector: Необработанные данные..."}));
    EXPECT_EQ(GetSwitchMarkKindText(2), L"o_right");
}

TEST(StageReports, UnplacedDeviationsOneRecordEach)
{
    LogTail tail;
    // Each left-over deviation gets its own record carrying its debug string.
    const std::deque<VOverstepPtr> left{At(100), At(200)};
    ReportUnplacedOversteps(left);
    EXPECT_EQ(tail.Texts(), (Texts{L"Не обработано отступление: " + left[0]->GetDebugString(),
                                   L"Не обработано отступление: " + left[1]->GetDebugString()}));
}

// ------------------------------------------------------------------- pops

TEST(DetectorPop, ArrangerHeapOrder)
{
    // std::less pops the largest coordinate first and std::greater the smallest.
    VOverstepHeap<std::less<>> descending;
    VOverstepHeap<std::greater<>> ascending;
    for (double x : {30.4, 10.0, 50.0, 20.0, 40.0}) {
        descending.Push(At(x));
        ascending.Push(At(x));
    }
    std::vector<double> down, up;
    while (!descending.Empty()) {
        down.push_back(descending.Top()->GetCoord());
        descending.Pop();
    }
    while (!ascending.Empty()) {
        up.push_back(ascending.Top()->GetCoord());
        ascending.Pop();
    }
    EXPECT_EQ(down, (std::vector<double>{50, 40, 30, 20, 10}));
    EXPECT_EQ(up, (std::vector<double>{10, 20, 30, 40, 50}));
}

// Equal coordinates leave in the order they came, in either order of
// coordinates, also when pushes and pops interleave.
TEST(DetectorPop, ArrangerHeapKeepsTheArrivalOfEqualCoordinates)
{
    // Nine deviations share coordinate 10 and nine share 20; the identity of each pointer shows
    // the order.
    std::vector<VOverstepPtr> at10, at20;
    for (int i = 0; i < 9; ++i) {
        at10.push_back(At(10));
        at20.push_back(At(20));
    }
    // Pushes alternate between 20 and 10, so each coordinate's deviations arrive interleaved with
    // the other's.
    const auto pushAll = [&](auto& heap) {
        for (int i = 0; i < 9; ++i) {
            heap.Push(at20[i]);
            heap.Push(at10[i]);
        }
    };
    const auto popAll = [](auto& heap) {
        std::vector<VOverstepPtr> out;
        while (!heap.Empty()) {
            out.push_back(heap.Top());
            heap.Pop();
        }
        return out;
    };
    // The expected order is all nine of one coordinate in the order they were pushed, then all
    // nine of the other.
    std::vector<VOverstepPtr> up = at10, down = at20;
    up.insert(up.end(), at20.begin(), at20.end());
    down.insert(down.end(), at10.begin(), at10.end());

    VOverstepHeap<std::greater<>> ascending;
    pushAll(ascending);
    EXPECT_EQ(popAll(ascending), up);
    VOverstepHeap<std::less<>> descending;
    pushAll(descending);
    EXPECT_EQ(popAll(descending), down);

    // Three taken, then more of the same coordinate arrive behind the rest.
    VOverstepHeap<std::greater<>> interleaved;
    for (int i = 0; i < 5; ++i)
        interleaved.Push(at10[i]);
    std::vector<VOverstepPtr> out;
    for (int i = 0; i < 3; ++i) {
        out.push_back(interleaved.Top());
        interleaved.Pop();
    }
    for (int i = 5; i < 9; ++i)
        interleaved.Push(at10[i]);
    for (const auto& o : popAll(interleaved))
        out.push_back(o);
    EXPECT_EQ(out, at10);
}

TEST(DetectorPop, PointQueueAndCompositeAndSelectorRange)
{
    std::deque<VPoint> queue{VPoint(1, 1), VPoint(2, 2)};
    // Each call removes the front point.
    PopPointQueue(queue);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front().coord, 2);
    PopPointQueue(queue);
    EXPECT_TRUE(queue.empty());

    // A composite detector without its inner pipeline is left as it is.
    PopInner<VOverstepPtr>(nullptr);
    VDummyProcessor<VOverstepPtr> inner;
    inner.Put(At(1));
    inner.Put(At(2));
    // PopInner removes the front of the inner processor, so the deviation at 2 becomes the front.
    PopInner<VOverstepPtr>(&inner);
    EXPECT_EQ(inner.Front()->GetCoord(), 2);

    std::optional<VInterval> range;
    // The span is given reversed, as 120 to 100, and the first widening still yields the closed
    // range 100 to 120.
    WidenCoveredRange(range, *std::make_shared<VBasicOverstep>(testing_support::OverstepSpan(120, 100)));
    ASSERT_TRUE(range);
    EXPECT_EQ(range->begin, 100);
    EXPECT_EQ(range->end, 120);
    EXPECT_TRUE(range->beginClosed && range->endClosed);
    // The end grows to 151, the end of the span round 150, while the begin stays at 100.
    WidenCoveredRange(range, *At(150));
    EXPECT_EQ(range->begin, 100);
    EXPECT_EQ(range->end, 151);
}

// -------------------------------------------------------------- summaries

TEST(StageSummaries, TimeStampPercentages)
{
    LogTail tail;
    // Each call writes one record at level 2. The last call reports GPS instead of the other
    // source.
    WriteTimeStampSummary(9, 7, 0);
    WriteTimeStampSummary(0, 5, 5);
    WriteTimeStampSummary(3, 1, 2);
    EXPECT_EQ(tail.Texts(), (Texts{L"Ошибки отметок времени ПЭВМ-1: 77%", L"Ошибки отметок времени ПЭВМ-1: 33%",
                                   L"Ошибки отметок времени GPS: 66%"}));
    EXPECT_EQ(Levels(tail), (std::vector<int>{2, 2, 2}));
}

TEST(StageSummaries, VerificationWritesFiveRecordsEvenWithoutSteps)
{
    LogTail tail;
    // With no steps, the maximum prints from minus the largest double and the minimum from the
    // largest double, and all five records are at level 4.
    WriteVerificationSummary(VCoordStepStats());
    const Texts texts = tail.Texts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], L"Оценка качества привязки координат.");
    EXPECT_EQ(texts[1].rfind(L"Корреляция: ", 0), 0u);
    EXPECT_EQ(texts[2].rfind(L"Максимальный шаг координаты: -1797693134862315", 0), 0u);
    EXPECT_EQ(texts[3].rfind(L"Минимальный шаг координаты: 1797693134862315", 0), 0u);
    EXPECT_EQ(texts[4].rfind(L"Средний шаг координаты: ", 0), 0u);
    EXPECT_EQ(Levels(tail), (std::vector<int>(5, 4)));

    LogTail second;
    // Steps 0.25 and 0.5 give a maximum of 0.5, a minimum of 0.25 and a mean of 0.375, printed
    // with six decimals.
    VCoordStepStats stats;
    stats.AddStep(0.25);
    stats.AddStep(0.5);
    WriteVerificationSummary(stats);
    EXPECT_EQ(second.Texts()[2], L"Максимальный шаг координаты: 0.500000");
    EXPECT_EQ(second.Texts()[3], L"Минимальный шаг координаты: 0.250000");
    EXPECT_EQ(second.Texts()[4], L"Средний шаг координаты: 0.375000");
}

TEST(StageSummaries, JointPhasing)
{
    // There are twelve channels; only channel 1 gets samples, 1 and 3.
    std::array<VRunningStats, 12> channels{};
    channels[1].Add(1.0);
    channels[1].Add(3.0);
    LogTail tail;
    WriteJointPhasingSummary(channels);
    const Texts texts = tail.Texts();
    // One heading plus one line per channel gives 13 records.
    ASSERT_EQ(texts.size(), 13u);
    EXPECT_EQ(texts[0], L"Фазировка стыков:");
    // A channel without samples prints as count 0 with two zero values.
    EXPECT_EQ(texts[1], L"0 0.00 0.00");
    // Channel 1 prints its count 2, its mean 2.00 and the square root of its variance over the
    // count, all to two places.
    EXPECT_EQ(texts[2], L"2 2.00 " + (std::wostringstream() << std::fixed << std::setprecision(2)
                                                             << std::sqrt(channels[1].GetVariance() / 2))
                                         .str());
}

namespace {

// RecordingWriter records the order of the calls, and its control method can be made to throw
// after recording.
class RecordingWriter : public VOverstepWorkbookWriter {
public:
    std::vector<std::wstring> written;
    bool failControl = false;
    void WriteOverstepsWorkbook() override { written.push_back(L"oversteps"); }
    void WriteControlWorkbook() override
    {
        written.push_back(L"control");
        if (failControl)
            throw std::runtime_error("disk full");
    }
    void WriteKmWorkbook() override { written.push_back(L"km"); }
};

}  // namespace

TEST(StageSummaries, WorkbooksInOrderAndAFailureLetsTheNextOnesBeWritten)
{
    RecordingWriter writer;
    WriteRideWorkbooks(writer);
    // The workbooks are written in the order oversteps, control, kilometres.
    EXPECT_EQ(writer.written, (Texts{L"oversteps", L"control", L"km"}));

    RecordingWriter failing;
    failing.failControl = true;
    LogTail tail;
    // The control failure is logged with the exception's text, and the kilometre workbook is still
    // written after it.
    WriteRideWorkbooks(failing);
    EXPECT_EQ(failing.written, (Texts{L"oversteps", L"control", L"km"}));
    EXPECT_EQ(tail.Texts(), (Texts{L"Не удалось записать отчёт XLSX: disk full"}));
}

}  // namespace stagereports_test
