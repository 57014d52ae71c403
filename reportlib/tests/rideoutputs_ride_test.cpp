/*
 * Replays a generated ride with planted defects through the ride controller, with the real HTML
 * outputs writing pages into a work folder. The controller runs on its own while the test polls
 * for its messages until it has finished, has failed, or two minutes have passed. It then takes
 * the messages left over after the loop. From the collected messages the test works out how many
 * rows each page should have. It compares that with the rows found in the page files and counts
 * the single and collective notice files.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ridecontrol/ridecontrol.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"
#include "reportlib/ridehtmloutputs.h"

namespace rideoutputs_ride_test {

using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// A fixed clock for the folder names and the ride's description, so runs are repeatable.
VTime Clock() { return testing_support::MakeTime(2026, 3, 13, 11, 59); }

size_t Count(const std::string& text, const std::string& part)
{
    // Overlapping matches count, because each search resumes one past the last match: "aa" occurs
    // twice in "aaa".
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The page of the suffix somewhere under the folder; empty when none.
std::string FindPage(const fs::path& folder, const std::string& suffix)
{
    // Returns the first file whose name is longer than the suffix and ends with it, so each suffix
    // is expected to occur once under the folder.
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return ReadBytes(e.path().string());
    }
    return std::string();
}

}  // namespace

// The generated ride with its planted deviations through the ride
// controller, written by the real outputs.
TEST(RideOutputsRide, ReplayedRideLeavesItsPagesAndNotices)
{
    TempDir dir;
    testing_support::VGeneratedRide ride(testing_support::MakeDefectRideSpec());
    testing_support::VRideProcessScope process(ride);
    const std::string frameFile = dir.file("ride.inm");
    ASSERT_TRUE(ride.WriteFrameFile(frameFile));

    VRideControlSetup setup = testing_support::MakeTestRideSetup(dir.wfile(L"work"));
    // The work folder is created before the controller starts.
    fs::create_directories(dir.file("work"));
    setup.folderClock = Clock;
    // The factory gives the controller the real HTML outputs.
    setup.makeOutputs = [] { return std::make_shared<VRideHtmlOutputs>(); };
    VMvRideControl control(std::move(setup));
    ASSERT_TRUE(control.Start(testing_support::DescribeGeneratedRide(ride, frameFile, Clock())));
    std::deque<VMvMessageData> messages;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!control.finished.get() && !control.failed_flag.get() && std::chrono::steady_clock::now() < limit) {
        for (VMvMessageData& m : control.TakeMessages())
            messages.push_back(std::move(m));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Drains messages queued after the loop saw the finish flag, so they are counted too.
    for (VMvMessageData& m : control.TakeMessages())
        messages.push_back(std::move(m));
    ASSERT_TRUE(control.finished.get());
    control.Stop();

    std::map<std::string, size_t> expected;
    size_t restrictingGeometry = 0;
    size_t restrictingExtra = 0;
    for (const VMvMessageData& m : messages) {
        if (m.kind == kMessageNotice)
            ++expected["_aprinfo_log.html"];
        else if (m.kind == kMessageMark)
            ++expected["_marks.html"];
        else if (m.kind == kMessageKilometre)
            ++expected["_kmresult.html"];
        else if (m.kind == kMessageDeviation) {
            const int group = m.deviation->GetGroup();
            // Group 1 goes to geometry, 2 to extra, 5 or 6 to express, and any other group to
            // service.
            ++expected[group == 1 ? "_ovr_geometry.html"
                                  : group == 2 ? "_ovr_extra.html"
                                               : group == 5 || group == 6 ? "_ovr_express.html" : "_ovr_service.html"];
            if (m.deviation->RestrictsSpeed() && group == 1)
                ++restrictingGeometry;
            const uint32_t type = m.deviation->GetType();
            if (m.deviation->RestrictsSpeed() && group == 2 && (type == 21 || type == 22 || type == 4 || type == 33 ||
                                                                 type == 34))
                ++restrictingExtra;
        }
    }
    // The planted ride must yield notices, geometry deviations and kilometres; otherwise the page
    // checks below would prove little.
    ASSERT_GT(expected["_aprinfo_log.html"], 0u);
    ASSERT_GT(expected["_ovr_geometry.html"], 0u);
    ASSERT_GT(expected["_kmresult.html"], 0u);
    const fs::path work = dir.file("work");
    for (const char* suffix : {"_aprinfo_log.html", "_marks.html", "_ovr_geometry.html", "_ovr_express.html",
                               "_ovr_extra.html", "_ovr_service.html", "_kmresult.html"}) {
        const std::string page = FindPage(work, suffix);
        const size_t rows = expected.count(suffix) ? expected.at(suffix) : 0;
        // A page with no expected rows must not exist, which reads as empty.
        if (rows == 0) {
            EXPECT_TRUE(page.empty()) << suffix;
            continue;
        }
        ASSERT_FALSE(page.empty()) << suffix;
        // A kilometre row opens with its number as a header cell; so does
        // the second row of the table's head.
        const size_t written = std::string(suffix) == "_kmresult.html"
                                   ? Count(page, "<tr><th>") - 1 + Count(page, "<tr class=bad><th>")
                                   : Count(page, "<tr><td>");
        EXPECT_EQ(written, rows) << suffix;
        // Each page is written with exactly one head and is closed properly.
        EXPECT_EQ(Count(page, "<!DOCTYPE html>"), 1u) << suffix;
        EXPECT_NE(page.find("</tbody></table>\r\n</body>\r\n</html>\r\n\r\n"), std::string::npos) << suffix;
    }

    // The planted restricting deviations have their notices.
    size_t singles = 0;
    size_t collectives = 0;
    for (const auto& e : fs::recursive_directory_iterator(work)) {
        const std::string name = e.path().filename().string();
        // Only files directly inside a Уведомления folder are counted; collective names contain "
        // уведомление.html", and names with " отр.талон.html" are not counted as singles.
        if (e.path().parent_path().filename() != "Уведомления")
            continue;
        if (name.find(" уведомление.html") != std::string::npos)
            ++collectives;
        else if (name.find(" отр.талон.html") == std::string::npos)
            ++singles;
    }
    EXPECT_GT(restrictingGeometry + restrictingExtra, 0u);
    // There is one single notice per restricting geometry deviation, and collective notices exist
    // exactly when there are restricting extra deviations.
    EXPECT_EQ(singles, restrictingGeometry);
    EXPECT_EQ(collectives > 0, restrictingExtra > 0);
}

}  // namespace rideoutputs_ride_test
