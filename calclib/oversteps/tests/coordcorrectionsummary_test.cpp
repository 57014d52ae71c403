/*
 * Checks that WriteCoordCorrectorEnd writes the process-wide VCoordCorrection's summary to the
 * debug log and then clears that correction. Each test starts from a VScopedCoordCorrection, sets
 * the singleton up under CoordCorrectionMutex, and only then captures the log around the summary
 * call. Every touch of the singleton here takes that mutex.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/coordcorrectionsummary.h"

namespace coordcorrectionsummary_test {

namespace {

// A process-wide correction with one binding: the post of km 3 measured 7 m
// too far.
void BindOnePost()
{
    VAprinfo a(1);
    // The passport holds km posts 1 to 5, each at km * 1000 m, so post 3 is at 3000 m.
    for (int km = 1; km <= 5; ++km)
        a.markers_passport.markers.push_back(
            VMarker(-1, km * 1000.0, km, MARKER_KM, 0, 0, VTime::Zero(), L"паспорт"));
    VDetectOptions options;
    options.GetOption(L"NO_CORRECTION_DELAY").SetValue(L"Да");
    options.GetOption(L"NO_ALL_MARKERS").SetValue(L"Да");
    // The lock is held through both Init and BindMarkers, so the two steps see one consistent
    // singleton.
    std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
    VCoordCorrection& c = VCoordCorrection::Instance();
    c.Init(a, 18, 30);
    // The measured post of km 3 lies at 3007 m against 3000 m in the passport, which is the 7 m
    // start error that the first test expects in the log.
    c.BindMarkers(VMarker(-1, 3007.0, 3, MARKER_KM, 0, 0, VTime::Zero(), L"измерения"), options);
}

bool HasBindings()
{
    std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
    return VCoordCorrection::Instance().HasBindings();
}

}  // namespace

TEST(CoordCorrectionSummary, ThreeRecordsThenTheCorrectionIsCleared)
{
    const VScopedCoordCorrection fresh;
    BindOnePost();
    ASSERT_TRUE(HasBindings());
    const testing_support::LogCapture log(VLOG_DEBUG);
    WriteCoordCorrectorEnd(true);
    // The expected records are a zero per-km error, the 7 m start error, a wheel-diameter factor
    // of 1 and a closing line.
    EXPECT_EQ(log.Texts(), (std::vector<std::wstring>{L"Ошибка координаты: 0.000000 м/км",
                                                           L"Ошибка старта: 7.000000",
                                                           L"Коэффициент поправки диаметра колеса: 1.000000",
                                                           L"VCoordCorrector: Необработанные данные..."}));
    // The summary call leaves the correction with no bindings.
    EXPECT_FALSE(HasBindings());
}

TEST(CoordCorrectionSummary, NoBindingsNoRecordsAndStillCleared)
{
    const VScopedCoordCorrection fresh;
    // A curve marker waits in the window for more points: no binding yet.
    {
        VAprinfo a(1);
        a.markers.markers.push_back(VMarker(-1, 2500.0, 1010, MARKER_CURVE_BEGIN, 0, 0, VTime::Zero(), L"факт"));
        VDetectOptions options;
        options.GetOption(L"NO_CORRECTION_DELAY").SetValue(L"Да");
        options.GetOption(L"NO_ALL_MARKERS").SetValue(L"Да");
        std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
        VCoordCorrection& c = VCoordCorrection::Instance();
        c.Init(a, 18, 30);
        c.BindMarkers(VMarker(-1, 2540.0, 1100, MARKER_CURVE_BEGIN, 0, 0, VTime::Zero(), L"измерения"), options);
        // The measured curve marker stays in the window, and nothing is bound.
        ASSERT_EQ(c.GetWindow().size(), 1u);
        ASSERT_FALSE(c.HasBindings());
    }
    const testing_support::LogCapture log(VLOG_DEBUG);
    WriteCoordCorrectorEnd(false);
    // With no bindings, nothing is logged.
    EXPECT_TRUE(log.Texts().empty());
    std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
    // The window is emptied all the same.
    EXPECT_TRUE(VCoordCorrection::Instance().GetWindow().empty());
}

}  // namespace coordcorrectionsummary_test
