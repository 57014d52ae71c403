#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/geometry/paramprocessing.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace derivedparams_test {

namespace {

using namespace testing_support;

constexpr double kSymmetric = 1.4017381553125878;

// Records what the marking reports; cancels once a text starts with `cancelAt`.
class RecordingProgress : public VProgressInterface {
public:
    // At the text cancelAt begins with it cancels, or throws when asked to.
    explicit RecordingProgress(std::wstring cancelAt = L"", bool throwInstead = false)
        : cancelAt_(std::move(cancelAt)), throwInstead_(throwInstead)
    {
    }
    void SetRange(int, int) override {}
    void SetPosition(int, int) override {}
    void Step(int) override {}
    void SetText(int, const std::wstring& text) override
    {
        texts.push_back(text);
        if (!cancelAt_.empty() && text.rfind(cancelAt_, 0) == 0) {
            if (throwInstead_)
                throw std::runtime_error("progress failed");
            cancelled_ = true;
        }
    }
    void SetTitle(const std::wstring& title) override { texts.push_back(title); }
    bool IsCancelled() override { return cancelled_; }
    void Update() override {}

    std::vector<std::wstring> texts;

private:
    std::wstring cancelAt_;
    bool throwInstead_ = false;
    bool cancelled_ = false;
};

// The curve list in its stored tree form, each entry as a line.
std::vector<std::wstring> TreeOf(const VCurveList& list)
{
    VDataTree tree;
    for (uint64_t i = 0; i < list.GetCount(); ++i)
        list.GetItem(i).Save(tree, i, L"curve");
    std::vector<std::wstring> lines;
    for (const auto& [name, value] : tree)
        lines.push_back(name + L"=" + std::to_wstring(value.type) + L"/" + std::to_wstring(value.real) + L"/" +
                        std::to_wstring(value.integer) + L"/" + value.text + L"/" +
                        std::to_wstring(value.speeds.GetMaxSpeed().GetValue()));
    return lines;
}

// A zero line from sections of (x, y) points, framed by the sentinels.
void SetZeroLine(VDataSet& ds, int32_t code, const std::vector<VPointList>& sections)
{
    VPointList points;
    for (const VPointList& s : sections)
        points.insert(points.end(), s.begin(), s.end());
    VZeroLine& line = ds.GetZeroLine(code);
    line.SetKind(0);
    line.SetBreakPoints(points);
    line.AddSentinels();
    ds.MarkChanged(code);
}

class DerivedParams : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        VSingleton<VCalcOptions>::Instance().GetOption(L"USE_CONVERGENCE").SetValue(L"Нет");
        VSingleton<VCalcOptions>::SetInitialized();
    }

    // The generated ride of `km` with `curves` curves, every stored kind
    // and the axle-box accelerations, saved and opened again.
    std::unique_ptr<VDataSet> OpenRide(double km = 3, uint64_t curves = 6, bool storedKinds = true,
                                       int32_t leftOut = 0)
    {
        auto ride = MakeGeneratedDataSet(VGeneratedRide{km, curves, false});
        if (storedKinds) {
            AddStoredKinds(*ride);
            const uint64_t n = ride->GetPointCount();
            for (const int32_t code : {USK_BUKS_X_LEFT, USK_BUKS_Y_LEFT, USK_BUKS_Z_LEFT}) {
                VParameter& p = ride->GetParameter(code);
                p.Create(n, 0, 0.0f);
                for (uint64_t i = 0; i < n; ++i)
                    p.GetItem(i) = static_cast<float>((code - USK_BUKS_X_LEFT + 1) * std::sin(0.01 * i));
                ride->MarkChanged(code);
            }
        }
        if (leftOut != 0) {
            ride->GetParameter(leftOut).Unload();
            ride->ClearChanged(leftOut);
        }
        const std::wstring path = dir_.wfile(L"ride" + std::to_wstring(files_++) + L".vzt");
        EXPECT_TRUE(SaveGeneratedDataFile(*ride, path)) << ride->GetLastMessage();
        auto ds = std::make_unique<VDataSet>();
        EXPECT_TRUE(ds->Open(VFileName(path), 1)) << ds->GetLastMessage();
        return ds;
    }

    // The generated ride in memory, with zero lines over its curves (plan
    // values as the fitter stores them) and a third plan section past the
    // ride's end.
    std::unique_ptr<VDataSet> MemoryRideWithZeroLines(bool levelOneMore = false)
    {
        auto ds = MakeGeneratedDataSet(VGeneratedRide{2, 2, false});
        const VAbsCoordData& abs = ds->GetAbsCoord();
        // A measured curvature is never exactly 0: the curves' span then
        // starts at the ride's start, not inside the first curve.
        VParameter& curv = ds->GetParameter(CURV);
        for (uint64_t i = 0; i < curv.GetCount(); ++i)
            curv.GetItem(i) += static_cast<float>(0.1 * (1.5 + std::sin(0.1 * static_cast<double>(i))));
        curv.ResetCaches();
        std::vector<VPointList> plan, level;
        for (const VCurve& curve : ds->GetCurveList(CURVE_MARKS).GetItems()) {
            VPointList p, l;
            for (size_t i = 0; i < curve.GetPlanMarks().size(); ++i) {
                const double x = abs.GetItem(curve.GetPlanMark(i).index);
                p.emplace_back(x, curve.GetPlanMark(i).value / kSymmetric);
                l.emplace_back(x, curve.GetLevelMark(i).value);
            }
            if (levelOneMore)
                l.insert(l.begin() + 2, point_t((l[1].x + l[2].x) / 2, l[1].y));
            plan.push_back(p);
            level.push_back(l);
        }
        const double end = abs.GetItem(abs.GetCount() - 1);
        plan.push_back({{end + 100, 0}, {end + 120, 30}, {end + 180, 30}, {end + 200, 0}});
        SetZeroLine(*ds, ZEROLINE_PLAN, plan);
        SetZeroLine(*ds, ZEROLINE_LEVEL, level);
        return ds;
    }

    ScopedOptions options_;
    TempDir dir_;
    int files_ = 0;
};

}  // namespace

TEST_F(DerivedParams, RequiredInputsStopAtTheFirstFailureWithItsMessage)
{
    // Without CORRUPT the level cannot load: everything that needs it stops
    // there, with the level's message, and loads nothing after it.
    auto ds = OpenRide(1, 2, false);
    ASSERT_FALSE(ds->Load(LEVEL));
    const std::wstring levelMessage = ds->GetLastMessage();

    EXPECT_FALSE(ds->Load(DIFF_LEVEL));
    EXPECT_EQ(ds->GetLastMessage(), levelMessage);
    EXPECT_TRUE(ds->IsLoaded(ABS_COORD));
    EXPECT_FALSE(ds->IsLoaded(CURVE_MARKS));  // after LEVEL in the order
    EXPECT_FALSE(ds->IsLoaded(DIFF_LEVEL));

    // PSI_REAL whose ANP_REAL fails keeps that message and computes nothing.
    EXPECT_FALSE(ds->Load(ANP_REAL, 0));
    const std::wstring anpMessage = ds->GetLastMessage();
    EXPECT_FALSE(ds->Load(PSI_REAL, 0));
    EXPECT_EQ(ds->GetLastMessage(), anpMessage);
    EXPECT_THROW(ds->GetParameter(PSI_REAL, 0), VSimpleException);

    // An optional input that fails does not stop the load.
    ASSERT_TRUE(ds->Load(PLAN_ELEM_LIST)) << ds->GetLastMessage();
    EXPECT_FALSE(ds->IsLoaded(SIDEWAYS));
    EXPECT_TRUE(ds->IsLoaded(CURVE_MARKS));
    EXPECT_EQ(ds->GetPlanElemList(PLAN_ELEM_LIST).GetCount(), 5u);

    // The course codes set their own message.
    EXPECT_FALSE(ds->Load(COURSE_RIGHT));
    EXPECT_EQ(ds->GetLastMessage(), L"Не удалось загрузить курс по  правой рихтовке");
    EXPECT_FALSE(ds->Load(COURSE_LEFT));
    EXPECT_EQ(ds->GetLastMessage(), L"Не удалось загрузить курс по левой рихтовке");

    // An impulse list without the source its calculator reads is not
    // loaded, under its own name.
    SetCalcOption(L"IMPULSE_SOURCE", L"БК");
    ds->SetCalcOptions(VSingleton<VCalcOptions>::Snapshot());
    EXPECT_FALSE(ds->Load(IMPULSE_LEFT_OVERSTEP10));
    EXPECT_EQ(ds->GetLastMessage(), VDataSet::MakeNotLoadedMessage(IMPULSE_LEFT_OVERSTEP10, L""));
    EXPECT_FALSE(ds->GetDerivedOversteps(IMPULSE_LEFT_OVERSTEP10).loaded);
}

TEST_F(DerivedParams, MeansAndSums)
{
    auto ds = OpenRide(1, 2);
    const VAbsCoordData& abs = ds->GetAbsCoord();

    // A loaded sliding mean is a success that changes nothing.
    ASSERT_TRUE(ds->Load(MID_LEVEL)) << ds->GetLastMessage();
    ds->Load(0);
    const std::wstring message = ds->GetLastMessage();
    ASSERT_TRUE(ds->Load(MID_LEVEL));
    EXPECT_EQ(ds->GetLastMessage(), message);
    EXPECT_TRUE(ds->IsLoaded(MID_LEVEL));

    ASSERT_TRUE(ds->Load(LEVEL));
    VParameter expected;
    expected.Create(abs.GetCount(), 0, 0.0f);
    VParamProcessing::CalcSlidingMean(ds->GetParameter(LEVEL), expected, abs, GetMeanParameterBase());
    EXPECT_EQ(ds->GetParameter(MID_LEVEL).GetData(), expected.GetData());

    // The weighted mean: the speed-weighted one under "ЦДИ-436/р", else the
    // plain sliding mean.
    ASSERT_TRUE(ds->Load(CURV));
    ASSERT_TRUE(ds->Load(AWMA_CURV)) << ds->GetLastMessage();
    VParameter weighted;
    weighted.Create(abs.GetCount(), 0, 0.0f);
    VParamProcessing::CalcAnpWindowMean(ds->GetParameter(CURV), weighted, abs, ds->GetAprinfo(), true);
    EXPECT_EQ(ds->GetParameter(AWMA_CURV).GetData(), weighted.GetData());

    auto other = std::make_shared<VDetectOptions>();
    other->GetOption(L"INSTRUCTION").SetValue(L"ЦП-617");
    ds->SetDetectOptions(other);
    ASSERT_TRUE(ds->Load(AWMA_CURV_LOW));
    VParameter plain;
    plain.Create(abs.GetCount(), 0, 0.0f);
    VParamProcessing::CalcSlidingMean(ds->GetParameter(CURV), plain, abs, GetMeanParameterBase());
    EXPECT_EQ(ds->GetParameter(AWMA_CURV_LOW).GetData(), plain.GetData());
    EXPECT_NE(plain.GetData(), weighted.GetData());

    ASSERT_TRUE(ds->Load(USK_BUKS_SUM_LEFT)) << ds->GetLastMessage();
    const VParameter& sum = ds->GetParameter(USK_BUKS_SUM_LEFT);
    for (uint64_t i = 0; i < abs.GetCount(); i += 37) {
        const double x = ds->GetParameter(USK_BUKS_X_LEFT).GetItem(i);
        const double y = ds->GetParameter(USK_BUKS_Y_LEFT).GetItem(i);
        const double z = ds->GetParameter(USK_BUKS_Z_LEFT).GetItem(i);
        ASSERT_EQ(sum.GetItem(i), static_cast<float>(std::sqrt(x * x + y * y + z * z))) << i;
    }
    EXPECT_EQ(sum.GetTag(), 1);
    EXPECT_FALSE(ds->Load(USK_BUKS_SUM_RIGHT));
}

TEST_F(DerivedParams, StatisticsStepsAndTheGaugeFallback)
{
    auto ds = OpenRide(1, 2, true, PPR_WIDTH);
    auto options = std::make_shared<VDetectOptions>();
    options->GetOption(L"INSTRUCTION").SetValue(L"ЦДИ-436/р");
    options->GetOption(L"WIDTH_SOURCE").SetValue(L"ППР");
    ds->SetDetectOptions(options);
    LogCapture log;
    EXPECT_TRUE(ds->Load(STATISTICS)) << ds->GetLastMessage();
    std::vector<std::wstring> steps;
    for (const std::wstring& text : log.Texts())
        if (text.rfind(L"DataSet: ", 0) == 0)
            steps.push_back(text);
    const std::vector<std::wstring> expected = {
        L"DataSet: BASE", L"DataSet: LEVEL", L"DataSet: ZLINE", L"DataSet: PIT", L"DataSet: RICH",
        L"DataSet: WIDTH(" + std::wstring(GetParameterName(PPR_WIDTH)), L"DataSet: PPR", L"DataSet: BALLAST",
        L"DataSet: SIDEWAYS", L"DataSet: STATISTICS"};
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(log.Contains(VLOG_WARN, std::wstring(GetParameterName(PPR_WIDTH))));
    EXPECT_TRUE(log.Has(L"Для оценки ШК использован параметр " + std::wstring(GetParameterName(WIDTH_FRONT))));
    EXPECT_TRUE(ds->IsLoaded(WIDTH_FRONT));
    EXPECT_TRUE(ds->IsLoaded(LEVEL_ZLINE));
}

TEST_F(DerivedParams, GeometryCalculatorsThroughTheDataFile)
{
    auto ds = OpenRide();
    for (const int32_t code : {COURSE, CURV_FROM_KURS, PLAN, IDEAL_PLAN, PLAN_OFFSET, JAGGY_PLAN, DIFF_LEVEL,
                               LEVEL_ZLINE, LINES, MODEL_PLAN_ELEM_LIST, WAY_MARKERS, COMPLEX_JOINTS, TIMESTAMP,
                               CURVE_SECTIONS, WEIGHTED_LEVEL, MID_CURV_FROM_KURS, JAGGY_PLAN_OVERSTEP})
        EXPECT_TRUE(ds->Load(code)) << GetParameterName(code) << ": " << ds->GetLastMessage();
    EXPECT_TRUE(ds->Load(ANP_REAL, 0)) << ds->GetLastMessage();
    EXPECT_TRUE(ds->Load(PSI_REAL, 0)) << ds->GetLastMessage();
    EXPECT_TRUE(ds->Load(ANP_MODEL_PSP, 4)) << ds->GetLastMessage();
    EXPECT_NE(ds->FindAnpModel(4), nullptr);

    // The curvature from the course follows the marked curvature.
    const VParameter& fromCourse = ds->GetParameter(CURV_FROM_KURS);
    const VParameter& curv = ds->GetParameter(CURV);
    const VCurve& first = ds->GetCurveList(CURVE_MARKS).GetItem(0);
    const uint64_t middle = (first.GetPlanMark(1).index + first.GetPlanMark(2).index) / 2;
    EXPECT_NEAR(fromCourse.GetItem(middle), curv.GetItem(middle), 0.5);

    // One straight section per straight stretch, numbered by the marks.
    const VLineList& lines = ds->GetLines();
    ASSERT_GT(lines.GetCount(), 0u);
    EXPECT_EQ(lines.GetItem(0).piece, 0);
    EXPECT_EQ(lines.GetItem(1).piece, 1);  // split by the mark before curve 0

    // The correction by the way markers is computed once and stays.
    EXPECT_TRUE(ds->Load(WAY_MARKERS_DEVIATION)) << ds->GetLastMessage();
    EXPECT_TRUE(ds->IsLoaded(WAY_MARKERS_DEVIATION));
    EXPECT_TRUE(ds->Load(WAY_MARKERS_DEVIATION));

    // A code whose calculator is still to come says so by its name.
    EXPECT_FALSE(ds->Load(JAGGY_PROFILE));
    EXPECT_EQ(ds->GetLastMessage(), L"Не загружен параметр: " + std::wstring(GetParameterName(JAGGY_PROFILE)));
}

TEST_F(DerivedParams, MarkingByZeroLinesReportsAndKeepsWhatFits)
{
    auto ds = MemoryRideWithZeroLines();
    const VCurveList& before = ds->GetCurveList(CURVE_MARKS);
    const std::vector<VCurve> original = before.GetItems();
    auto progress = std::make_shared<RecordingProgress>();
    ds->MarkCurvesByZeroLines(progress, CURVE_MARKS);

    const VCurveList& marked = ds->GetCurveList(CURVE_MARKS);
    ASSERT_EQ(marked.GetCount(), 2u);  // the section past the ride has no points on it
    for (uint64_t k = 0; k < 2; ++k) {
        EXPECT_TRUE(marked.GetItem(k).IsLevelConsistent(true)) << k;
        EXPECT_NEAR(static_cast<double>(marked.GetItem(k).GetPlanMark(0).index),
                    static_cast<double>(original[k].GetPlanMark(0).index), 200)
            << k;
    }
    const std::vector<std::wstring> expected = {L"Разметка кривых по нулевым линиям",
                                                L"Разметка кривых (1 из 3)",
                                                L"Разметка кривых (2 из 3)",
                                                L"Разметка кривых (3 из 3)",
                                                L"Оптимизация кривых (1 из 3)",
                                                L"Оптимизация кривых (2 из 3)"};
    EXPECT_EQ(progress->texts, expected);
    EXPECT_TRUE(ds->IsChanged(CURVE_MARKS));
    EXPECT_TRUE(ds->GetPlanElemList(PLAN_ELEM_LIST).IsLoaded()) << ds->GetPlanElemList(PLAN_ELEM_LIST).GetStatus();
    EXPECT_TRUE(ds->IsLoaded(DIFF_LEVEL));

    // Without a progress the same marking goes through.
    auto quiet = MemoryRideWithZeroLines();
    quiet->MarkCurvesByZeroLines(nullptr, CURVE_MARKS);
    EXPECT_EQ(TreeOf(quiet->GetCurveList(CURVE_MARKS)), TreeOf(marked));
}

TEST_F(DerivedParams, MarkingPutsTheOldCurvesBack)
{
    struct Case {
        const char* name;
        std::wstring cancelAt;
        bool throwing;
    };
    const std::vector<Case> cases = {{"cancelled while marking", L"Разметка кривых (2", false},
                                     {"cancelled while optimising", L"Оптимизация кривых (2", false},
                                     {"failing while optimising", L"Оптимизация кривых (2", true}};
    for (const Case& c : cases) {
        auto ds = MemoryRideWithZeroLines();
        const auto tree = TreeOf(ds->GetCurveList(CURVE_MARKS));
        const bool changed = ds->IsChanged(CURVE_MARKS);
        auto progress = std::make_shared<RecordingProgress>(c.cancelAt, c.throwing);
        if (c.throwing) {
            EXPECT_THROW(ds->MarkCurvesByZeroLines(progress, CURVE_MARKS), std::exception) << c.name;
        } else {
            ds->MarkCurvesByZeroLines(progress, CURVE_MARKS);
        }
        EXPECT_EQ(TreeOf(ds->GetCurveList(CURVE_MARKS)), tree) << c.name;
        EXPECT_TRUE(ds->GetCurveList(CURVE_MARKS).IsLoaded()) << c.name;
        EXPECT_EQ(ds->IsChanged(CURVE_MARKS), changed) << c.name;
    }
}

TEST_F(DerivedParams, MarkingEdgeCases)
{
    // A level section with one point more is not used: the level marks
    // come from the plan marks.
    auto ds = MemoryRideWithZeroLines(true);
    ds->MarkCurvesByZeroLines(nullptr, CURVE_MARKS);
    const VCurveList& list = ds->GetCurveList(CURVE_MARKS);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetItem(0).GetLevelMarks().size(), list.GetItem(0).GetPlanMarks().size());

    // A plan zero line of two points leaves the list untouched.
    auto two = MakeGeneratedDataSet(VGeneratedRide{1, 2, false});
    SetZeroLine(*two, ZEROLINE_PLAN, {});
    two->GetZeroLine(ZEROLINE_PLAN).SetBreakPoints({{-DBL_MAX, 0}, {DBL_MAX, 0}});
    const auto tree = TreeOf(two->GetCurveList(CURVE_MARKS));
    two->MarkCurvesByZeroLines(nullptr, CURVE_MARKS);
    EXPECT_EQ(TreeOf(two->GetCurveList(CURVE_MARKS)), tree);

    // A code that is no curve list.
    auto bad = MemoryRideWithZeroLines();
    try {
        bad->MarkCurvesByZeroLines(nullptr, 24);
        ADD_FAILURE() << "no exception";
    } catch (const VSimpleException& e) {
        EXPECT_EQ(e.GetDescription(), L"Некорректный код параметра");
        EXPECT_EQ(e.GetDetails(), L"(24)");
    }
}

TEST_F(DerivedParams, SidewaysAtTheEndsAndTheCopyOfAMarking)
{
    auto ds = MakeGeneratedDataSet(VGeneratedRide{2, 2, false});
    const uint64_t n = ds->GetPointCount();
    const VCurveList& curves = ds->GetCurveList(CURVE_MARKS);
    // The span ends past the first curve and before the last: the course
    // turned between each end of the ride and the span.
    const uint64_t i1 = curves.GetItem(0).GetPlanMarks().back().index + 10;
    const uint64_t i2 = curves.GetItem(1).GetPlanMarks().front().index - 10;
    const std::vector<VCurve> marks = curves.GetItems();
    ds->GetCurveList(CURVE_MARKS).GetItems().clear();
    ds->GetSideways().SetLoaded();
    for (int run = 0; run < 2; ++run) {
        ds->MarkSidewaysAtEnds({i1, i2});
        std::vector<VSideway> automatic;
        for (const VSideway& s : ds->GetSideways().GetItems())
            if (s.kind == 2)
                automatic.push_back(s);
        ASSERT_EQ(automatic.size(), 2u) << run;
        EXPECT_EQ(automatic[0].begin, 0u);
        EXPECT_EQ(automatic[0].end, i1);
        EXPECT_EQ(automatic[1].begin, i2);
        EXPECT_EQ(automatic[1].end, n - 1);
    }
    EXPECT_TRUE(ds->IsChanged(SIDEWAYS));

    // A copy from an empty marking leaves the model list empty.
    {
        LogCapture log;
        ds->CopyCurveMarking(MODEL_CURVES);
        EXPECT_TRUE(log.Has(L"Исходная разметка отсутствует"));
        EXPECT_EQ(ds->GetCurveList(MODEL_CURVES).GetCount(), 0u);
    }
    // Into the model curves: model flag, speeds, code 23 changed, plan chain anew.
    ds->GetSideways().GetItems().clear();
    ds->GetCurveList(CURVE_MARKS).GetItems() = marks;
    ds->CopyCurveMarking(MODEL_CURVES);
    const VCurveList& model = ds->GetCurveList(MODEL_CURVES);
    ASSERT_EQ(model.GetCount(), 2u);
    for (const VCurve& curve : model.GetItems()) {
        EXPECT_TRUE(curve.IsModel());
        EXPECT_EQ(curve.GetPlanMarks(), marks[0].GetPlanMarks() == curve.GetPlanMarks() ? marks[0].GetPlanMarks()
                                                                                       : marks[1].GetPlanMarks());
    }
    EXPECT_TRUE(ds->IsChanged(MODEL_CURVES));
    EXPECT_TRUE(ds->GetPlanElemList(MODEL_PLAN_ELEM_LIST).IsLoaded());
    EXPECT_EQ(ds->GetPlanElemList(MODEL_PLAN_ELEM_LIST).GetCount(), 5u);
    EXPECT_NE(ds->FindAnpModel(0), nullptr);
}

}  // namespace derivedparams_test
