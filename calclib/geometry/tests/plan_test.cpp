/*
 * Tests course, plan, ideal-plan, offset and plan-element code on a fake data set of 1201 frames
 * 0.25 m apart. The fixture fixes the instruction option and turns meridian convergence off.
 * LoadPlan computes VCourse from KURS and stores it as COURSE before loading the plan, so the plan
 * sees that course. Other tests write COURSE, plan points or element lists directly, then check
 * points, offsets, statuses and log messages. The last test exercises VPlanElemList lookups
 * without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/singleton.h"
#include "calclib/geometry/curve.h"
#include "calclib/geometry/plan.h"
#include "calclib/geometry/planelements.h"
#include "calclib/geometry/testing/fakedataset.h"
#include "calclib/geometry/testing/zerolinetesting.h"
#include "calclib/options/calcoptions.h"
#include "vztlib/paramtypes.h"
#include "calclib/options/testing/scopedoptions.h"

namespace plan_test {

namespace {

using testing_support::Marks;
using testing_support::VFakeDataSet;

// Multiplying by this turns degrees into radians.
constexpr double kDeg = MATH_PI / 180;

// Writes the USE_CONVERGENCE option into the options singleton, then marks the singleton
// initialized.
void SetConvergence(bool on)
{
    VSingleton<VCalcOptions>::Instance().GetOption(L"USE_CONVERGENCE").SetValue(on ? L"Да" : L"Нет");
    VSingleton<VCalcOptions>::SetInitialized();
}

// Builds an element between frames f and l, taking its coordinates from abs; the curve number is
// -1 unless given.
VPlanElement Element(int32_t kind, const VAbsCoordData& abs, uint32_t f, uint32_t l, int64_t curve = -1)
{
    VPlanElement e;
    e.kind = kind;
    e.beginIndex = f;
    e.endIndex = l;
    e.begin = abs.GetItem(f);
    e.end = abs.GetItem(l);
    e.curveNumber = curve;
    return e;
}

// True when some log text recorded since index from equals text exactly.
bool Logged(size_t from, const std::wstring& text)
{
    for (const std::wstring& t : testing_support::LogTextsSince(from))
        if (t == text)
            return true;
    return false;
}

// A ride of 1201 frames every 0.25 m (0 to 300 m).
class Plan : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        SetConvergence(false);
        // Frames 0 to 1200 cover 0 to 300 m.
        ds.SetCoordinates(1201, 0.25);
    }
    testing_support::ScopedOptions options_;

    // COURSE from KURS, then PLAN.
    void LoadPlan()
    {
        // The course is computed and stored as COURSE first; only then is the plan loaded.
        VCourse course;
        ASSERT_TRUE(course.Load(ds));
        ds.PutParameter(COURSE, course);
        ASSERT_TRUE(ds.GetPlan().Load(ds));
    }

    // Clears the list first, so each call replaces the elements instead of appending.
    void SetElements(const std::vector<VPlanElement>& elements)
    {
        VPlanElemList& list = ds.GetPlanElemList(PLAN_ELEM_LIST);
        list.Clear();
        for (const VPlanElement& e : elements)
            list.Add(e);
        list.SetLoaded(ds.GetAbsCoord().GetCount());
    }

    VFakeDataSet ds;
};

TEST_F(Plan, CourseOnACircleGivesACircularPlan)
{
    const size_t logFrom = VLog::Instance().GetCount();
    // The course turns 1/500 rad per metre, a circle of radius 500 m.
    ds.SetParameter(KURS, [](double s) { return s / 500; });
    LoadPlan();
    EXPECT_TRUE(Logged(logFrom, L"Курс рассчитан без учета схождения меридианов."));

    const VPlan& plan = ds.GetPlan();
    ASSERT_EQ(plan.GetCount(), 1201u);
    EXPECT_EQ(plan.GetItem(0).x, 0);  // before the first defined course
    EXPECT_EQ(plan.GetItem(0).y, 0);
    // Index 1 is used because index 0 has no defined course.
    const double theta0 = ds.GetParameter(COURSE).GetItem(1);
    // The centre lies 500 m from the first point, perpendicular to the starting course.
    const point_t centre(500 * std::cos(theta0), -500 * std::sin(theta0));
    for (uint64_t i = 1; i < plan.GetCount(); ++i)
        ASSERT_NEAR(std::hypot(plan.GetItem(i).x - centre.x, plan.GetItem(i).y - centre.y), 500.0, 0.001) << i;
    EXPECT_GT(plan.GetItem(1200).x, 80);  // turned to the right
}

TEST_F(Plan, CourseRepairsSpikesAndKeepsSteps)
{
    VParameter& kurs = ds.SetParameter(KURS, [](double) { return 0.1; });
    // A lone outlier is repaired back to 0.1, while two adjacent outliers form a step and are
    // kept.
    kurs.GetItem(100) = 3.0f;  // one point away: a spike
    kurs.GetItem(500) = 3.0f;  // two points away: a step
    kurs.GetItem(501) = 3.0f;
    kurs.ResetCaches();
    VCourse course;
    ASSERT_TRUE(course.Load(ds));
    EXPECT_FLOAT_EQ(course.GetItem(100), 0.1f);
    EXPECT_FLOAT_EQ(course.GetItem(500), 3.0f);
    EXPECT_FLOAT_EQ(course.GetItem(501), 3.0f);
    EXPECT_FLOAT_EQ(course.GetItem(7), 0.1f);
    EXPECT_TRUE(course.IsLoaded());
}

TEST_F(Plan, MeridianConvergenceInDegrees)
{
    ds.SetParameter(KURS, [](double) { return 0.5; });
    ds.SetDoubleParameter(GPS_LATITUDE, [](double) { return 60 * kDeg; });
    ds.SetDoubleParameter(GPS_LONGITUDE, [](double) { return 31 * kDeg; });

    // Off: the raw course, and no warning since the coordinates are there.
    const size_t logFrom = VLog::Instance().GetCount();
    VCourse off;
    ASSERT_TRUE(off.Load(ds));
    EXPECT_FLOAT_EQ(off.GetItem(10), 0.5f);
    EXPECT_FALSE(Logged(logFrom, L"Курс рассчитан без учета схождения меридианов."));

    SetConvergence(true);
    // The data lie at 31°, one degree east of a 30° reference; the course gains 0.01511 rad.
    ds.SetReferenceLongitude(30 * kDeg);  // one degree east of the reference
    VCourse stored;
    ASSERT_TRUE(stored.Load(ds));
    EXPECT_NEAR(stored.GetItem(10), 0.5 + 0.01511, 2e-5);

    // With a zero reference the central meridian of 33° is used, two degrees west of the data, so
    // the correction is −2 × 0.01511.
    ds.SetReferenceLongitude(0);  // the zone's central meridian, 33 degrees
    VCourse zone;
    ASSERT_TRUE(zone.Load(ds));
    EXPECT_NEAR(zone.GetItem(10), 0.5 - 2 * 0.01511, 3e-5);
    // Latitude in radians, longitudes in degrees: sin(60°) × 1° in radians = 0.866 × 0.017453 ≈
    // 0.015115.
    EXPECT_NEAR(CalcMeridianConvergence(60 * kDeg, 31, 30), 0.015115, 1e-6);
}

TEST_F(Plan, MissingInputsFailWithTheStatus)
{
    VCourse course;
    EXPECT_FALSE(course.Load(ds));
    // Each calculation reports ParameterNotLoaded when its inputs are missing.
    EXPECT_EQ(course.GetStatus(), VDataStatusText::ParameterNotLoaded);
    VCourseRich rich;
    EXPECT_FALSE(rich.Load(ds, -1));
    EXPECT_EQ(rich.GetStatus(), VDataStatusText::ParameterNotLoaded);
    VIdealPlanReal ideal;
    EXPECT_FALSE(ideal.Load(ds));
    EXPECT_EQ(ideal.GetStatus(), VDataStatusText::ParameterNotLoaded);
    VPlanOffsetReal offset;
    EXPECT_FALSE(offset.Load(ds));
    EXPECT_EQ(offset.GetStatus(), VDataStatusText::ParameterNotLoaded);
    VIdealCourse idealCourse;
    EXPECT_FALSE(idealCourse.Load(ds));
    EXPECT_EQ(idealCourse.GetStatus(), VDataStatusText::ParameterNotLoaded);
}

TEST_F(Plan, CourseFromAlignmentIntegratesTheCurvature)
{
    ds.SetParameter(RICH_LEFT, [](double) { return 10.0; });
    VCourseRich withoutKurs;
    ASSERT_TRUE(withoutKurs.Load(ds, -1));
    EXPECT_EQ(withoutKurs.GetItem(0), 0.0f);
    // For a constant alignment of 10, the course grows by this amount per metre, so 300 m gives
    // 300 × perMetre.
    const double perMetre = 1.4017381553125878 * 10 / 50000;
    EXPECT_NEAR(withoutKurs.GetItem(1200), perMetre * 300, 1e-6);

    ds.SetParameter(KURS, [](double) { return 0.3; });
    VCourseRich withKurs;
    ASSERT_TRUE(withKurs.Load(ds, -1));
    // With KURS present the course starts from KURS, and after 400 frames (100 m) it has gained
    // 100 × perMetre.
    EXPECT_FLOAT_EQ(withKurs.GetItem(0), 0.3f);
    EXPECT_NEAR(withKurs.GetItem(400), 0.3 + perMetre * 100, 1e-6);

    // The second argument selects the side; only the left alignment exists here.
    VCourseRich right;  // no right alignment
    EXPECT_FALSE(right.Load(ds, 1));
}

TEST_F(Plan, StraightIdealPlanIsTheChordAndOffsetsCarryTheirSign)
{
    // A straight at 45 degrees with a 2 cm bump to the right at frame 600.
    const double c = std::sqrt(0.5);
    VPlan& plan = ds.GetPlan();
    plan.Create(1201);
    for (uint64_t i = 1; i < 1201; ++i)
        plan.GetItem(i) = point_t(0.25 * i * c + 1, 0.25 * i * c + 1);
    // The 2 cm bump is shifted perpendicular to the 45° line, x up and y down, to the right of
    // travel.
    plan.GetItem(600).x += 0.02 * c;
    plan.GetItem(600).y -= 0.02 * c;
    ds.SetParameter(COURSE, [](double) { return MATH_PI / 4; });
    SetElements({Element(PLAN_ELEM_STRAIGHT, ds.GetAbsCoord(), 1, 1200)});

    VIdealPlan& ideal = ds.GetIdealPlan(IDEAL_PLAN);
    ASSERT_TRUE(ideal.Load(ds));
    for (uint64_t i = 1; i <= 1200; ++i) {
        ASSERT_NEAR(ideal.GetItem(i).x, 0.25 * i * c + 1, 1e-9) << i;
        ASSERT_NEAR(ideal.GetItem(i).y, 0.25 * i * c + 1, 1e-9) << i;
    }

    VPlanOffsetReal offset;
    ASSERT_TRUE(offset.Load(ds));
    // The bump to the right gives −2, so rightward offsets are negative.
    EXPECT_NEAR(offset.GetItem(600), -2.0, 1e-4);
    EXPECT_NEAR(offset.GetItem(599), 0.0, 1e-4);
    EXPECT_NEAR(offset.GetItem(601), 0.0, 1e-4);
    EXPECT_EQ(offset.GetItem(0), 0.0f);  // before the first non-zero point
    EXPECT_EQ(plan.GetItem(0).x, 0.0);
}

TEST_F(Plan, CurveIdealPlanFollowsTheCurveModel)
{
    VCurve curve;
    // A plan value of 100 gives a curvature of 100 / 50000 = 1/500 per metre, the R 500 in the
    // comment.
    curve.SetPlanMarks(Marks({100, 300, 700, 900}, {0, 100, 100, 0}));  // R 500
    ds.GetCurveList(CURVE_MARKS).Add(curve);
    const VAbsCoordData& abs = ds.GetAbsCoord();
    // The course of the model curve itself.
    VParameter& kurs = ds.SetParameter(KURS, [](double) { return 0.2; });
    double angle = 0.2;
    for (uint64_t i = 101; i < 1201; ++i) {
        // Trapezoid integration over each 0.25 m step of the model curvature, divided by 100000.
        angle += (curve.GetPlanValue(i - 1, abs) + curve.GetPlanValue(i, abs)) * 0.25 / 100000;
        kurs.GetItem(i) = static_cast<float>(angle);
    }
    kurs.ResetCaches();
    LoadPlan();
    // The curve element carries number 0, the index of the curve added to CURVE_MARKS above.
    SetElements({Element(PLAN_ELEM_STRAIGHT, abs, 0, 100), Element(PLAN_ELEM_CURVE, abs, 100, 900, 0),
                 Element(PLAN_ELEM_STRAIGHT, abs, 900, 1200)});
    VIdealPlan& ideal = ds.GetIdealPlan(IDEAL_PLAN);
    ASSERT_TRUE(ideal.Load(ds));
    for (uint64_t i = 151; i < 850; ++i) {  // clear of the smoothed joints
        ASSERT_NEAR(ideal.GetItem(i).x, ds.GetPlan().GetItem(i).x, 0.005) << i;
        ASSERT_NEAR(ideal.GetItem(i).y, ds.GetPlan().GetItem(i).y, 0.005) << i;
    }
}

TEST_F(Plan, JointsAreSmoothedAndOnePointSpansKept)
{
    // Two straights meeting at frame 600 with a corner.
    VPlan& plan = ds.GetPlan();
    plan.Create(1201);
    // x grows 0.001 per frame up to frame 600, then 0.011, which leaves a corner at 600.
    for (uint64_t i = 0; i < 1201; ++i)
        plan.GetItem(i) = point_t(i <= 600 ? 1.0 + 0.001 * i : 1.6 + 0.011 * (i - 600.0), 1.0 + 0.25 * i);
    ds.SetParameter(COURSE, [](double) { return 0.1; });
    const VAbsCoordData& abs = ds.GetAbsCoord();
    SetElements({Element(PLAN_ELEM_STRAIGHT, abs, 0, 600), Element(PLAN_ELEM_STRAIGHT, abs, 600, 1200)});
    VIdealPlan& ideal = ds.GetIdealPlan(IDEAL_PLAN);
    ASSERT_TRUE(ideal.Load(ds));
    // Span 550 .. 650: the corner becomes (P0 + 2 P1 + P2) / 4.
    EXPECT_NEAR(ideal.GetItem(600).x, (1.55 + 2 * 1.6 + 2.15) / 4, 1e-9);
    // Just outside the span the raw points stay: 1.549 at 549, and 1.6 + 0.011 × 51 = 2.161 at
    // 651.
    EXPECT_NEAR(ideal.GetItem(549).x, 1.549, 1e-9);
    EXPECT_NEAR(ideal.GetItem(651).x, 2.161, 1e-9);

    // A joint whose span is a single point keeps it (no division by zero).
    VIdealPlanReal single;
    // The first element begins and ends on frame 5, so the joint span is that one frame.
    SetElements({Element(PLAN_ELEM_SIDEWAY, abs, 5, 5), Element(PLAN_ELEM_SIDEWAY, abs, 5, 6)});
    ASSERT_TRUE(single.Load(ds));
    EXPECT_EQ(single.GetItem(5).x, plan.GetItem(5).x);
    EXPECT_FALSE(std::isnan(single.GetItem(5).y));
}

TEST_F(Plan, IdealCourseIsStraightPerElement)
{
    VParameter& course = ds.SetParameter(COURSE, [](double x) { return 0.001 * x + 0.01 * std::sin(x); });
    const VAbsCoordData& abs = ds.GetAbsCoord();
    VPlanElemList& detailed = ds.DetailedElements();
    detailed.Add(Element(PLAN_ELEM_STRAIGHT, abs, 0, 400));
    // A transition whose begin and end coordinates coincide although its frames differ.
    VPlanElement degenerate = Element(PLAN_ELEM_TRANSITION, abs, 400, 800);
    degenerate.end = degenerate.begin;  // both ends at one coordinate
    detailed.Add(degenerate);
    detailed.SetLoaded(abs.GetCount());

    VIdealCourse ideal;
    ASSERT_TRUE(ideal.Load(ds));
    const double c0 = course.GetItem(0);
    const double c1 = course.GetItem(400);
    // Over the straight, the ideal course runs linearly between the end courses, so at the
    // midpoint it is their mean.
    EXPECT_NEAR(ideal.GetItem(200), (c0 + c1) / 2, 1e-6);
    // The degenerate element keeps the course at its begin frame.
    EXPECT_FLOAT_EQ(ideal.GetItem(700), course.GetItem(400));
    EXPECT_EQ(ds.LoadCalls().back(), MODEL_CURVES);  // the model curves by default
}

TEST(PlanElements, LookUpsAndNames)
{
    VPlanElemList list;
    auto add = [&](int32_t kind, double b, double e) {
        VPlanElement el;
        el.kind = kind;
        el.begin = b;
        el.end = e;
        list.Add(el);
    };
    add(PLAN_ELEM_STRAIGHT, 0, 100);
    add(PLAN_ELEM_CIRCULAR, 100, 200);
    add(PLAN_ELEM_SIDEWAY, 200, 300);
    // At 100 the straight and the circular element meet; the straight comes first, so the answer
    // is false.
    EXPECT_FALSE(list.IsCurveAt(100));  // the first element holding x decides
    EXPECT_TRUE(list.IsCurveAt(150));
    EXPECT_TRUE(list.HasElementAt(250));
    EXPECT_FALSE(list.HasElementAt(350));
    // The closed interval reaches the curve start at 100; the next check's interval stops at 99.
    EXPECT_TRUE(list.HasCurveIn(VInterval(50, 100, true, true)));
    EXPECT_FALSE(list.HasCurveIn(VInterval(40, 99, true, true)));
    EXPECT_TRUE(list.HasSidewayIn(VInterval(290, 400, true, true)));
    // Kind 7 has its own name, while kind 8 gets the fallback name.
    EXPECT_EQ(GetPlanElementKindName(7), L"переходная кривая");
    EXPECT_EQ(GetPlanElementKindName(8), L"неизвестный тип");
}

}  // namespace

}  // namespace plan_test
