/*
 * Writes ride messages one at a time to the HTML pages of one ride stem in a temporary folder and
 * checks the results. The checks cover whole pages against stored expected files, single rows,
 * what closing does, and what happens when a page cannot be written. The fixture's VRidePages,
 * built over the test way, keeps its state between writes. CloseRideHtmlPages finishes the pages
 * at the end. Each message kind goes to a page named by the stem plus a suffix.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/sourcedir.h"
#include "baselib/testing/tempdir.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/ridecontrol/ridemessages.h"
#include "reportlib/ridehtmlpages.h"
#include "reportlib/testing/rideoutputsway.h"

namespace ridehtmlpages_test {

using testing_support::DeviationSpec;
using testing_support::MakeDeviation;
using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

const std::wstring kStem = L"ride_01";

VMvMessageData Text(int kind, const std::wstring& text, const VWayCoord& coord)
{
    return VMvMessageData(kind, text, coord);
}

// A deviation with the value and length, restricting or excluded.
DeviationSpec Spec(double coord, uint32_t type, int group, int64_t degree, double value = 12, double length = 5,
                   bool restricts = false, bool excluded = false, int penalty = 0)
{
    // Unless given, the value is 12 and the length 5, and the deviation neither restricts nor is
    // excluded and has no penalty.
    DeviationSpec s(coord, type, group, degree);
    s.value = value;
    s.length = length;
    s.restricts = restricts;
    s.excluded = excluded;
    s.penalty = penalty;
    return s;
}

VMvMessageData Deviation(const DeviationSpec& spec)
{
    VMvMessageData m(kMessageDeviation, std::wstring(), VWayCoord());
    m.deviation = MakeDeviation(spec);
    return m;
}

// A kilometre message for km 11, spanning 1000 to 2000 with one group 1 overstep of degree 2 at
// 1100, instruction 2 and speeds 120/80, which goes to the kilometre result page.
VMvMessageData Kilometre()
{
    VMVKmPlace place;
    place.km.km = 11;
    place.km.base = 1000;
    place.km.end = 2000;
    place.km.len = 1000;
    place.instruction = 2;
    place.maxSpeeds = VSpeeds(120, 80);
    auto km = std::make_shared<VMVKmData>(place);
    km->AddOverstep(MakeDeviation(Spec(1100, 2, 1, 2)));
    VMvMessageData m(kMessageKilometre, std::wstring(), VWayCoord());
    m.kilometre = km;
    return m;
}

std::string PageOf(const TempDir& dir, const std::string& suffix)
{
    // Pages sit directly in the folder, named by the stem followed by the suffix.
    return ReadBytes(dir.path() + "/" + WStringToString(kStem) + suffix);
}

// The page against its expected file beside the tests; MV_UPDATE_GOLDEN=1
// writes the expected file anew.
void ExpectGolden(const std::string& bytes, const std::string& name)
{
    // Expected files live in the source tree, so with MV_UPDATE_GOLDEN=1 the file is first
    // rewritten from the bytes and the comparison that follows passes in that run.
    const std::filesystem::path expected = testing_support::SourceRoot() / "reportlib/tests/ridepages" / name;
    if (const char* update = std::getenv("MV_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1")
        testing_support::WriteBytes(expected.string(), bytes);
    EXPECT_EQ(bytes, ReadBytes(expected.string())) << name;
}

class RidePages : public ::testing::Test {
protected:
    TempDir dir;
    VRidePages pages{testing_support::MakeOutputsWay()};

    void Write(const VMvMessageData& m) { WriteHtml(m, dir.wpath(), kStem, nullptr, pages); }
};

}  // namespace

TEST_F(RidePages, ScriptedRideAgainstExpectedPages)
{
    // Notices go to the log page, and marks go to the marks page.
    Write(Text(kMessageNotice, L"Направление: Москва - Тверь (11201-1)", VWayCoord(10, 0.0f)));
    Write(Text(kMessageMark, L"Пикет", VWayCoord(10, 100.0f)));
    DeviationSpec narrow = Spec(120.4, 2, 1, 2, 1524.5, 7);
    narrow.comments = {L"м"};
    Write(Deviation(narrow));
    // The brackets, ampersand and quotes must appear escaped in the expected log page.
    Write(Text(kMessageNotice, L"Станция <Южная> & \"Сев\"", VWayCoord(12, 345.6f)));
    // Restricting with a penalty of 150, a prefix, and comments that include markup characters.
    DeviationSpec wide = Spec(1210, 1, 1, 4, 1560, 12, true, false, 150);
    wide.prefixes = {L"з"};
    wide.comments = {L"<ис>", L"?"};
    Write(Deviation(wide));
    // Excluded, with a penalty of 40; its row shows no points, restriction or degree.
    Write(Deviation(Spec(1300, 1, 1, 3, 1540, 4, false, true, 40)));
    // Groups 5 and 6 go to the express page, and group 2 (the next line) goes to the extra page.
    Write(Deviation(Spec(1400, 93, 5, 2)));
    Write(Deviation(Spec(1410, 94, 6, 2)));
    Write(Deviation(Spec(1500, 21, 2, 0, 35, 0)));
    // Groups 3, 4, 8 and 0 all go to the service page.
    for (int group : {3, 4, 8, 0})
        Write(Deviation(Spec(1600.0 + group, 10035, group, 0)));
    Write(Kilometre());
    // Kinds without a page change nothing.
    for (int kind : {kMessagePartBoundary, kMessageRailGap}) {
        // Counting the folder's entries before and after shows that no page file is created.
        const size_t before = std::distance(std::filesystem::directory_iterator(dir.path()), {});
        Write(Text(kind, L"x", VWayCoord(10, 0.0f)));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before);
    }
    CloseRideHtmlPages(dir.wpath(), kStem, pages);

    for (const char* suffix : {"_aprinfo_log.html", "_marks.html", "_ovr_geometry.html", "_ovr_express.html",
                               "_ovr_extra.html", "_ovr_service.html", "_kmresult.html"}) {
        const std::string page = PageOf(dir, suffix);
        ASSERT_FALSE(page.empty()) << suffix;
        // No byte order mark, and the first line feed follows a carriage return.
        EXPECT_NE(page.substr(0, 3), "\xEF\xBB\xBF") << suffix;
        EXPECT_EQ(page.find("\n"), page.find("\r\n") + 1) << suffix;
        ExpectGolden(page, std::string("ride") + suffix);
    }
}

TEST_F(RidePages, RowDetails)
{
    // The coordinate 345.6 m rounds to 346 m in the row.
    Write(Text(kMessageMark, L"Км. столб", VWayCoord(12, 345.6f)));
    // Restricts and excluded are both set; exclusion wins, as the geometry row below shows.
    Write(Deviation(Spec(1300, 1, 1, 3, 1540, 4, true, true, 40)));
    const std::string marks = PageOf(dir, "_marks.html");
    EXPECT_NE(marks.find("<tr><td>12 км 346 м</td><td class=left>Км. столб</td></tr>\r\n"), std::string::npos);
    // Excluded: no points, no restriction, no degree.
    const std::string geometry = PageOf(dir, "_ovr_geometry.html");
    EXPECT_NE(geometry.find("<td class=left></td><td>&nbsp;</td><td>120/80</td><td>&nbsp;</td>"), std::string::npos)
        << geometry;
    // A page that exists gets no second head.
    Write(Text(kMessageMark, L"Пикет", VWayCoord(12, 400.0f)));
    const std::string again = PageOf(dir, "_marks.html");
    EXPECT_EQ(again.find("<!DOCTYPE html>"), again.rfind("<!DOCTYPE html>"));
    EXPECT_EQ(again.find("<thead>"), again.rfind("<thead>"));
}

TEST_F(RidePages, ClosingLeavesPagesThatNeverStartedAbsent)
{
    // Only a notice and a geometry deviation are written, so the marks and kilometre pages are
    // never opened.
    Write(Text(kMessageNotice, L"Мост (25 м)", VWayCoord(10, 10.0f)));
    Write(Deviation(Spec(1300, 1, 1, 2)));
    CloseRideHtmlPages(dir.wpath(), kStem, pages);
    EXPECT_FALSE(std::filesystem::exists(dir.file(WStringToString(kStem) + "_marks.html")));
    EXPECT_FALSE(std::filesystem::exists(dir.file(WStringToString(kStem) + "_kmresult.html")));
    // Closing appends this table and document end only to pages that were started.
    const std::string end = "</tbody></table>\r\n</body>\r\n</html>\r\n\r\n";
    for (const char* suffix : {"_aprinfo_log.html", "_ovr_geometry.html"}) {
        const std::string page = PageOf(dir, suffix);
        ASSERT_GE(page.size(), end.size());
        EXPECT_EQ(page.substr(page.size() - end.size()), end) << suffix;
    }
}

TEST_F(RidePages, PageThatCannotBeWrittenIsLoggedOnceAndTheRideGoesOn)
{
    // A folder in the page's place: it exists, so no head, and no append.
    const std::string blocked = dir.file(WStringToString(kStem) + "_marks.html");
    // A folder in the page's place: the existence check passes, so no head is written, and opening
    // for append fails.
    std::filesystem::create_directory(blocked);
    testing_support::LogCapture log;
    Write(Text(kMessageMark, L"Пикет", VWayCoord(10, 100.0f)));
    Write(Text(kMessageMark, L"Пикет", VWayCoord(10, 200.0f)));
    Write(Text(kMessageNotice, L"Мост (25 м)", VWayCoord(10, 10.0f)));
    // Two failed writes to the same page produce a single error entry.
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Страница поездки не записана: " + dir.wpath() + L"/" + kStem + L"_marks.html"),
              1u);
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Страница поездки"), 1u);
    // The other pages are still written despite the failure.
    EXPECT_NE(PageOf(dir, "_aprinfo_log.html").find("Мост (25 м)"), std::string::npos);

    // Once it can be written, a new failure is reported again.
    std::filesystem::remove(blocked);
    Write(Text(kMessageMark, L"Пикет", VWayCoord(10, 300.0f)));
    EXPECT_NE(PageOf(dir, "_marks.html").find("10 км 300 м"), std::string::npos);
    // This removes the now-written page so that a folder can take its place again.
    std::filesystem::remove(blocked);
    std::filesystem::create_directory(blocked);
    Write(Text(kMessageMark, L"Пикет", VWayCoord(10, 400.0f)));
    // The successful write in between allows the next failure to be logged anew.
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Страница поездки"), 2u);
}

}  // namespace ridehtmlpages_test
