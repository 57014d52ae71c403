/*
 * Fills the passport with a marker at every kilometre up to 400 and initialises the process-wide
 * correction from it under the mutex. Three threads then run until the binder has bound all
 * measured markers. Afterwards one binding message must exist per marker. The correction is
 * cleared so that later tests in the same process start empty.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/options/detectoptions.h"

namespace coordcorrection_tsan_test {

// The ride thread binds markers into the process-wide correction while the
// coordinate binding corrects coordinates and the window's graphs read the
// binding messages; everyone holds the correction's mutex.
TEST(CoordCorrectionThreads, BindWhileCorrectingAndReading)
{
    const VScopedCoordCorrection fresh;
    VAprinfo a(1);
    for (int km = 1; km <= 400; ++km)
        a.markers_passport.markers.push_back(VMarker(-1, km * 1000.0, km, MARKER_KM, 0, 0, VTime::Zero(), L"паспорт"));
    VDetectOptions options;
    options.GetOption(L"NO_CORRECTION_DELAY").SetValue(L"Да");
    {
        std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
        VCoordCorrection::Instance().Init(a, 5, 30);
    }
    std::atomic<bool> done{false};
    std::atomic<long> reads{0};

    std::thread binder([&] {
        for (int km = 1; km <= 400; ++km) {
            // Each measured marker lies 3 m per kilometre beyond its passport marker (1003 against
            // 1000), so every binding carries a growing error.
            const VMarker measured(-1, km * 1003.0, km, MARKER_KM, 0, 0, VTime::Zero(), L"измерения");
            std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
            VCoordCorrection::Instance().BindMarkers(measured, options);
        }
        // Set only after the last bind, so the reader threads keep running until all 400 markers
        // are in.
        done = true;
    });
    std::thread positioner([&] {
        double x = 0;
        while (!done) {
            std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
            const VCoordCorrection& c = VCoordCorrection::Instance();
            if (c.HasBindings())
                x += c.Correct(x + 1.0) - x;
            ++reads;
        }
    });
    std::thread graphs([&] {
        while (!done) {
            std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
            const VCoordCorrection& c = VCoordCorrection::Instance();
            for (size_t i = 0; i < c.GetMessageCount(); ++i)
                (void)c.GetMessage(i);
            (void)c.GetMeanError();
        }
    });
    binder.join();
    positioner.join();
    graphs.join();

    std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
    // One message per bound marker.
    EXPECT_EQ(VCoordCorrection::Instance().GetMessageCount(), 400u);
    EXPECT_TRUE(VCoordCorrection::Instance().HasBindings());
    // Leaves the singleton empty for the tests that run after this one.
    VCoordCorrection::Instance().Clear();
}

}  // namespace coordcorrection_tsan_test
