#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "baselib/testing/logcapture.h"
#include "baselib/log.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/options/detectoptions.h"

namespace coordcorrection_test {

namespace {

using testing_support::LogCapture;

VMarker Measured(int32_t type, int64_t id, double x)
{
    return VMarker(-1, x, id, type, 0, 0, VTime::Zero(), L"измерения");
}

VDetectOptions Options(const wchar_t* noDelay, const wchar_t* slidingWindow = L"Да")
{
    VDetectOptions options;
    options.GetOption(L"NO_CORRECTION_DELAY").SetValue(noDelay);
    options.GetOption(L"NO_ALL_MARKERS").SetValue(slidingWindow);
    options.GetOption(L"COORDINATES_CORRECTION_RFID").SetValue(L"Да");
    return options;
}

// Kilometre posts 1 ... 60 every 1000 m in the passport; a database curve.
VAprinfo Posts()
{
    VAprinfo a(1);
    for (int km = 1; km <= 60; ++km)
        a.markers_passport.markers.push_back(
            VMarker(-1, km * 1000.0, km, MARKER_KM, 0, 0, VTime::Zero(), L"паспорт"));
    a.markers.markers.push_back(VMarker(-1, 2500.0, 1010, MARKER_CURVE_BEGIN, 0, 0, VTime::Zero(), L"факт"));
    return a;
}

TEST(CoordCorrectionTest, ConstantLineAtOnceForAPostWithoutDelay)
{
    VCoordCorrection c;
    c.Init(Posts(), 18, 30);
    EXPECT_FALSE(c.HasBindings());
    EXPECT_EQ(c.Correct(1234.0), 1234.0);
    EXPECT_EQ(c.GetMeanError(), 0.0);
    EXPECT_EQ(c.GetWheelFactor(), 1.0);

    LogCapture log;
    c.BindMarkers(Measured(MARKER_KM, 3, 3007.0), Options(L"Да"));
    ASSERT_TRUE(c.HasBindings());
    EXPECT_DOUBLE_EQ(c.GetCorrection(0.0), 7.0);
    EXPECT_DOUBLE_EQ(c.Correct(10000.0), 9993.0);
    ASSERT_EQ(c.GetMessageCount(), 1u);
    EXPECT_EQ(c.GetMessage(0).first, 3007.0);
    EXPECT_EQ(c.GetMessage(0).second, L"Привязка Км: 7 м");
    EXPECT_THROW(c.GetMessage(1), std::out_of_range);
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"Привязка: [км столб 0x3 с координатой 3007 м] к [км столб 0x3 с координатой "
                                    L"3000 м]. Поправка: 7.00 м [7.00]"),
              1u);

    // The same post again is the used marker: nothing changes.
    c.BindMarkers(Measured(MARKER_KM, 3, 3012.0), Options(L"Да"));
    EXPECT_EQ(c.GetWindow().size(), 1u);
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"Маркер уже использован"), 1u);
    // A post the a-priori lists do not know.
    c.BindMarkers(Measured(MARKER_KM, 99, 3012.0), Options(L"Да"));
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"Маркер: [км столб 0x63 с координатой 3012 м]. Не найдено соответствие в базе."),
              1u);
    EXPECT_EQ(c.GetWindow().size(), 1u);
}

TEST(CoordCorrectionTest, MarkerWithoutAUsableCoordinateNeverBinds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    VAprinfo a = Posts();
    a.markers_passport.markers[1].abscoord = nan;                                     // km 2
    a.markers_passport.markers[3].abscoord = std::numeric_limits<double>::infinity();  // km 4
    VCoordCorrection c;
    c.Init(a, 18, 30);
    LogCapture log;
    for (int km : {2, 4})
        c.BindMarkers(Measured(MARKER_KM, km, km * 1000.0 + 5.0), Options(L"Да"));
    c.BindMarkers(Measured(MARKER_KM, 3, nan), Options(L"Да"));
    EXPECT_FALSE(c.HasBindings());
    EXPECT_TRUE(c.GetWindow().empty());
    EXPECT_EQ(log.Count(VLOG_ERROR, L"не число или вне диапазона, маркер пропущен"), 1u);
    // Later markers still bind, and the corrected coordinates are numbers.
    c.BindMarkers(Measured(MARKER_KM, 3, 3007.0), Options(L"Да"));
    c.BindMarkers(Measured(MARKER_KM, 5, 5007.0), Options(L"Да"));
    ASSERT_TRUE(c.HasBindings());
    EXPECT_EQ(c.GetWindow().size(), 2u);
    EXPECT_DOUBLE_EQ(c.Correct(10000.0), 9993.0);
}

// A binding that would move the ride by more than the way's length (from
// the a-priori data's base and end) is refused with a log line; a way of no
// known length limits nothing.
TEST(CoordCorrectionTest, BindingFartherThanTheWayIsRefused)
{
    struct Case {
        double end;  // of the way starting at 0; 0: no known length
        double measured;
        bool binds;
    };
    const Case cases[] = {{60000.0, 63000.0, true},       {60000.0, 63000.01, false}, {60000.0, -57000.0, true},
                          {60000.0, -57000.01, false},    {60000.0, -3.7e10, false},  {0.0, -3.7e10, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.measured);
        VAprinfo a = Posts();
        a.absCoordEnd = k.end;
        VCoordCorrection c;
        c.Init(a, 18, 30);
        LogCapture log;
        c.BindMarkers(Measured(MARKER_KM, 3, k.measured), Options(L"Да"));
        EXPECT_EQ(c.HasBindings(), k.binds);
        EXPECT_EQ(log.Count(VLOG_ERROR, L"привязка отклонена"), k.binds ? 0u : 1u);
        // The post stays free for a binding from a sound coordinate.
        if (!k.binds) {
            c.BindMarkers(Measured(MARKER_KM, 3, 3004.0), Options(L"Да"));
            EXPECT_DOUBLE_EQ(c.GetCorrection(0.0), 4.0);
        }
    }
}

TEST(CoordCorrectionTest, CurveMarkerWaitsForTheMinimum)
{
    VCoordCorrection c;
    c.Init(Posts(), 18, 30);
    c.BindMarkers(Measured(MARKER_CURVE_BEGIN, 1100, 2540.0), Options(L"Да"));
    EXPECT_EQ(c.GetWindow().size(), 1u);
    EXPECT_FALSE(c.HasBindings());
    EXPECT_EQ(c.GetMessageCount(), 0u);  // only posts and GNSS points are messages
}

// Posts measured 0.5 % long: x measured = 1.005 × x passport.
TEST(CoordCorrectionTest, MinimumAndMaximumPointCounts)
{
    for (const wchar_t* sliding : {L"Да", L"Нет"}) {
        VCoordCorrection c;
        c.Init(Posts(), 18, 30);
        const VDetectOptions options = Options(L"Нет", sliding);
        for (int km = 1; km <= 40; ++km) {
            c.BindMarkers(Measured(MARKER_KM, km, km * 1005.0), options);
            EXPECT_EQ(c.HasBindings(), km >= 18) << km;
            const size_t expected = std::wstring(sliding) == L"Да" ? std::min(km, 30) : km;
            EXPECT_EQ(c.GetWindow().size(), expected) << km;
        }
        EXPECT_EQ(c.GetLineCount(), 23u);
        // Every line has the slope of the wheel's error.
        EXPECT_NEAR(c.GetMeanError(), 1000.0 * 0.005 / 1.005, 1e-6);
        EXPECT_NEAR(c.GetWheelFactor(), 1.0 - 0.005 / 1.005, 1e-9);
        if (std::wstring(sliding) == L"Да") {
            EXPECT_EQ(c.GetWindow().front().x, 11 * 1005.0);
        }
    }
}

TEST(CoordCorrectionTest, StepDecaysAwayFromWhereTheLineWasAdded)
{
    // A constant line of 7 m at the first post, then posts 17 m off; from the
    // 5th binding (minimum 5) a fitted line brings a jump at 5017 m.
    VCoordCorrection c;
    c.Init(Posts(), 5, VCoordCorrection::kNoLimit);
    const VDetectOptions options = Options(L"Да");
    c.BindMarkers(Measured(MARKER_KM, 1, 1007.0), options);
    for (int km = 2; km <= 4; ++km)
        c.BindMarkers(Measured(MARKER_KM, km, km * 1000.0 + 17.0), options);
    EXPECT_EQ(c.GetLineCount(), 1u);
    c.BindMarkers(Measured(MARKER_KM, 5, 5017.0), options);
    ASSERT_EQ(c.GetLineCount(), 2u);
    EXPECT_EQ(c.GetStepCoord(), 5017.0);
    const double step = c.GetStep();
    ASSERT_GT(std::fabs(step), 1.0);

    // Right at the step coordinate: the correction in force before, 7 m.
    EXPECT_NEAR(c.GetCorrection(5017.0), 7.0, 1e-9);
    // Far away the jump has gone: the new line, read off two distant points.
    const double a = 1e6, b = 2e6;
    const double la = c.GetCorrection(a), lb = c.GetCorrection(b);
    auto line = [&](double x) { return la + (lb - la) * (x - a) / (b - a); };
    EXPECT_NEAR(line(5017.0) - step, 7.0, 1e-6);
    // 5 km away it equals the new line to within e^-5 of the step.
    EXPECT_NEAR(c.GetCorrection(10017.0), line(10017.0) - std::exp(-5.0) * step, 1e-6);
    EXPECT_NEAR(c.GetCorrection(17.0), line(17.0) - std::exp(-5.0) * step, 1e-6);
    EXPECT_LE(std::fabs(c.GetCorrection(10017.0) - line(10017.0)), std::exp(-5.0) * std::fabs(step) + 1e-6);
}

TEST(CoordCorrectionTest, SmallMinimumKeepsTheCorrectionInsteadOfThrowing)
{
    for (uint64_t minimum : {0u, 1u, 2u, 4u}) {
        VCoordCorrection c;
        c.Init(Posts(), minimum, VCoordCorrection::kNoLimit);
        const VDetectOptions options = Options(L"Нет");
        for (int km = 1; km <= 6; ++km) {
            ASSERT_NO_THROW(c.BindMarkers(Measured(MARKER_KM, km, km * 1000.0 + 3.0), options)) << minimum;
            const size_t n = c.GetWindow().size();
            const bool fittable = n >= minimum && n >= 3 && n != 4;
            if (fittable) {
                EXPECT_TRUE(c.HasBindings()) << minimum << " " << km;
            }
        }
        EXPECT_NEAR(c.GetCorrection(4000.0), 3.0, 1e-9);
    }
}

TEST(CoordCorrectionTest, FinishFitAndRecordedRideLimits)
{
    // A recorded ride: both limits -1, so no line while binding; one line at
    // the end from more than 8 points.
    VCoordCorrection c;
    c.Init(Posts(), VCoordCorrection::kNoLimit, VCoordCorrection::kNoLimit);
    const VDetectOptions options = Options(L"Нет");
    for (int km = 1; km <= 8; ++km)
        c.BindMarkers(Measured(MARKER_KM, km, km * 1000.0 + 4.0), options);
    c.FinishFit();
    EXPECT_FALSE(c.HasBindings());
    c.BindMarkers(Measured(MARKER_KM, 9, 9004.0), options);
    c.FinishFit();
    ASSERT_TRUE(c.HasBindings());
    EXPECT_EQ(c.GetStep(), 0.0);
    EXPECT_NEAR(c.GetCorrection(20000.0), 4.0, 1e-9);

    // Init keeps no binding of the ride before; Clear drops the lists too.
    VCoordCorrection copy(c);
    EXPECT_TRUE(copy.HasBindings());
    c.Clear();
    EXPECT_FALSE(c.HasBindings());
    c.BindMarkers(Measured(MARKER_KM, 3, 3000.0), Options(L"Да"));
    EXPECT_FALSE(c.HasBindings());
}

TEST(CoordCorrectionTest, DatabaseListIsSearchedAfterThePassport)
{
    VCoordCorrection c;
    c.Init(Posts(), 18, 30);
    LogCapture log;
    c.BindMarkers(Measured(MARKER_CURVE_BEGIN, 1100, 2540.0), Options(L"Да"));
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"к [начало кривой 0x3f2 с координатой 2500 м]. Поправка: 40.00 м"), 1u);
}

}  // namespace

}  // namespace coordcorrection_test
