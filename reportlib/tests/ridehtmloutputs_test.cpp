/*
 * Drives the HTML ride outputs through their access interface across two parts, each in its own
 * temporary folder, and checks where notice files land and how they are numbered. Deviations of
 * group 1 are written as their own notice as soon as they are recorded. Those of group 2 wait in a
 * pending list until the operator asks for notices or the next part starts. The numbers in the
 * file names run on across both parts. The clock in the settings is fixed, so the written notices
 * carry a known time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "calclib/ridecontrol/ridemessages.h"
#include "reportlib/ridehtmloutputs.h"
#include "reportlib/testing/rideoutputsway.h"

namespace ridehtmloutputs_test {

using testing_support::MakeTime;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// Every deviation built here restricts speed with degree 4, so each one qualifies for a notice.
VMvMessageData Deviation(double coord, uint32_t type, int group)
{
    testing_support::DeviationSpec spec(coord, type, group, 4);
    spec.restricts = true;
    VMvMessageData m(kMessageDeviation, std::wstring(), VWayCoord());
    m.deviation = testing_support::MakeDeviation(spec);
    return m;
}

}  // namespace

TEST(RideHtmlOutputs, PartsPagesAndNotifications)
{
    TempDir first;
    TempDir second;
    const VAprinfo way = testing_support::MakeOutputsWay();
    VNotificationSettings settings;
    settings.clock = [] { return MakeTime(2026, 12, 14, 8, 0); };
    VRideHtmlOutputs outputs(settings);
    VRideOutputAccess& access = outputs;

    // Each record names the folder and part it belongs to, matching the part that was started.
    access.StartPart(first.wpath(), L"p1", way);
    access.SetFrameTime(MakeTime(2026, 12, 13, 9, 41));
    access.Record(VMvMessageData(kMessageMark, L"Пикет", VWayCoord(10, 100.0f)), first.wpath(), L"p1");
    // The group 1 deviation becomes notice #1 at once, and the group 2 one only joins the pending
    // list.
    access.Record(Deviation(1250, 1, 1), first.wpath(), L"p1");
    access.Record(Deviation(300, 21, 2), first.wpath(), L"p1");
    access.Record(VMvMessageData(MakeTime(2026, 12, 13, 9, 42)), first.wpath(), L"p1");
    const fs::path notices = fs::path(first.path()) / "Уведомления";
    EXPECT_TRUE(fs::exists(notices / "p1 #1 11 км 250 м Уш .html"));
    EXPECT_NE(testing_support::ReadBytes((notices / "p1 #1 11 км 250 м Уш .html").string()).find("13.12.2026"),
              std::string::npos);
    // Still pending, so the collective notice does not exist yet.
    EXPECT_FALSE(fs::exists(notices / "p1ПЧ-5 доп.пар #2 уведомление.html"));

    // The operator's request writes the pending list.
    access.WriteNotifications();
    EXPECT_TRUE(fs::exists(notices / "p1ПЧ-5 доп.пар #2 уведомление.html"));

    // Recorded after the request, so it is pending again when the part closes.
    access.Record(Deviation(310, 22, 2), first.wpath(), L"p1");
    access.ClosePart(first.wpath(), L"p1");
    // The next part writes what was pending into the part it belongs to,
    // and numbers on.
    access.StartPart(second.wpath(), L"p2", way);
    EXPECT_TRUE(fs::exists(notices / "p1ПЧ-5 доп.пар #3 уведомление.html"));
    access.Record(Deviation(1250, 1, 1), second.wpath(), L"p2");
    // The single notice of the second part lands in the second folder as #4, so one counter serves
    // both parts.
    EXPECT_TRUE(fs::exists(fs::path(second.path()) / "Уведомления" / "p2 #4 11 км 250 м Уш .html"));

    // The closed part's pages have been finished with the table and body ends.
    const std::string marks = testing_support::ReadBytes(first.file("p1_marks.html"));
    EXPECT_NE(marks.find("</tbody></table>\r\n</body>"), std::string::npos);
    EXPECT_TRUE(fs::exists(first.file("p1_ovr_geometry.html")));
    EXPECT_TRUE(fs::exists(first.file("p1_ovr_extra.html")));
    EXPECT_TRUE(fs::exists(second.file("p2_ovr_geometry.html")));
}

}  // namespace ridehtmloutputs_test
