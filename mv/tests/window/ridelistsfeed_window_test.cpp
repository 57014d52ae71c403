// The lists fed by a real ride: a generated ride run to its end through
// the ride controller, its registration restarted once on the way, every
// batch of messages it publishes handed to the main window as its timer
// hands them. The lists show them in the order taken: one kilometre row
// per kilometre of each part, a separator per part boundary, each
// deviation row leading to the deviation of its message.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ridecontrol/ridecontrol.h"
#include "calclib/ridecontrol/ridemessages.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"
#include "mv/core/ridelistrows.h"
#include "mv/core/rideevents.h"
#include "mv/kmlist.h"
#include "mv/ovrlist.h"
#include "mv/tests/window/mainwindowfixture.h"

namespace ridelistsfeed_window_test {

namespace {

using namespace std::chrono_literals;

class RideListsFeedTest : public mainwindowfixture::MainWindowFixture {};

}  // namespace

TEST_F(RideListsFeedTest, RideMessagesReachTheListsInTheOrderTaken)
{
    Open();
    testing_support::TempDir dir;
    testing_support::VGeneratedRide ride(testing_support::MakeDefectRideSpec());
    const std::string frameFile = dir.file("ride.inm");
    ASSERT_TRUE(ride.WriteFrameFile(frameFile));
    testing_support::VRideProcessScope process(ride);
    // Deviations of every rank listed, by the settings of the window's ride.
    frame_->GetCurrentRide()->config.IndicateOvrs = 5;
    std::filesystem::create_directories(dir.file("work"));
    VMvRideControl control(testing_support::MakeTestRideSetup(dir.wfile(L"work")));
    ASSERT_TRUE(control.Start(testing_support::DescribeGeneratedRide(ride, frameFile, testing_support::TestRideStart())));

    std::vector<VMvMessageData> taken;
    bool restarted = false;
    const auto limit = std::chrono::steady_clock::now() + 180s;
    for (bool last = false; !last;) {
        last = control.finished.get() || control.failed_flag.get() || std::chrono::steady_clock::now() > limit;
        std::deque<VMvMessageData> batch = control.TakeMessages();
        taken.insert(taken.end(), batch.begin(), batch.end());
        frame_->ProcessRideEvents(std::move(batch));
        if (!restarted && control.frameCount.get() > 6000) {
            control.restartRequest.set();
            restarted = true;
        }
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(control.finished.get());
    ASSERT_FALSE(control.failed_flag.get());
    control.Stop();

    std::vector<std::wstring> kms;
    std::size_t boundaries = 0;
    std::map<int, std::vector<const VBasicOverstep*>> routed;
    for (const VMvMessageData& m : taken) {
        if (m.kind == kMessageKilometre) {
            ASSERT_TRUE(m.kilometre);
            kms.push_back(std::to_wstring(m.kilometre->GetKmNum()));
        } else if (m.kind == kMessagePartBoundary) {
            kms.push_back(kSeparatorCell);
            ++boundaries;
        } else if (m.kind == kMessageDeviation) {
            ASSERT_TRUE(m.deviation);
            const VDeviationRoute route = RouteDeviation(m.deviation->GetGroup(), false, false, false);
            if (route.list >= 0)
                routed[route.list].push_back(m.deviation.get());
        }
    }
    EXPECT_EQ(boundaries, 1u);
    for (const std::wstring& t : log_.Texts())
        if (t.find(L"Не удалось добавить") != std::wstring::npos)
            ADD_FAILURE() << std::string(t.begin(), t.end()).substr(0, 200);

    // One row per kilometre message and part boundary, in their order; each
    // part shows each of its kilometres once, and the ride's four in all.
    VMvKmList* kmList = frame_->GetKmList();
    ASSERT_NE(kmList, nullptr);
    std::vector<std::wstring> shown;
    for (std::size_t i = 0; i < kmList->GetRowCount(); ++i)
        shown.push_back(kmList->GetRow(i).at(0));
    EXPECT_EQ(shown, kms);
    std::map<std::wstring, int> perPart;
    std::map<std::wstring, int> all;
    for (const std::wstring& km : shown) {
        if (km == kSeparatorCell) {
            perPart.clear();
            continue;
        }
        EXPECT_EQ(++perPart[km], 1) << "km " << std::string(km.begin(), km.end());
        ++all[km];
    }
    EXPECT_EQ(all.size(), 4u);

    // The deviation rows lead to the deviations of the messages, in order,
    // the separator between them to none.
    std::size_t deviations = 0;
    for (int i = 0; i < 4; ++i) {
        VMvOvrList* list = frame_->GetOvrList(i);
        ASSERT_NE(list, nullptr);
        std::vector<const VBasicOverstep*> rows;
        std::size_t separators = 0;
        for (std::size_t row = 0; row < list->GetRowCount(); ++row) {
            const std::shared_ptr<VBasicOverstep> d = list->GetRowOverstep(static_cast<long>(row));
            if (d) {
                rows.push_back(d.get());
            } else {
                EXPECT_EQ(list->GetRow(row).at(0), kSeparatorCell) << row;
                ++separators;
            }
        }
        EXPECT_EQ(rows, routed[i]) << i;
        EXPECT_EQ(separators, boundaries) << i;
        deviations += rows.size();
    }
    EXPECT_GT(deviations, 0u);
}

}  // namespace ridelistsfeed_window_test
