/*
 * Tests the notification writer, which collects a ride's deviations and writes HTML notices into a
 * subfolder of the ride folder. Listed deviations of one track distance build up into a collective
 * notice and a slip. These are written when the 26th deviation arrives, when the track distance
 * changes, or on Flush. A restricting geometry deviation is written at once as its own page and
 * takes the next notice number. Tests check file names and row counts, golden page bytes, line
 * endings and escaping, and retrying after an unwritable folder. They also check writing from the
 * destructor.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/sourcedir.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "reportlib/notificationwriter.h"
#include "reportlib/testing/rideoutputsway.h"

namespace notificationwriter_test {

using testing_support::DeviationSpec;
using testing_support::MakeDeviation;
using testing_support::MakeTime;
using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// Ride stem that starts every file name, placed directly before the track-distance part or the
// space before the number.
const std::wstring kStem = L"ride_01";

// Fixed value 35 and length 0.5. Type 21 is listed on its own, type 90 only next to a type like 4,
// and restricts=false makes the deviation restrict nothing.
std::shared_ptr<VBasicOverstep> Gap(double coord, uint32_t type = 21, bool restricts = true)
{
    DeviationSpec s(coord, type, 2, 0);
    s.value = 35;
    s.length = 0.5;
    s.restricts = restricts;
    return MakeDeviation(s);
}

// Geometry deviation; the fourth spec value and the restricts flag switch together, and only the
// restricting one gets a page of its own in these tests.
std::shared_ptr<VBasicOverstep> Geometry(double coord, bool restricts)
{
    DeviationSpec s(coord, 1, 1, restricts ? 4 : 2);
    s.value = 1560;
    s.length = 12;
    s.restricts = restricts;
    return MakeDeviation(s);
}

// A deviation whose length has no text.
class NoLengthOverstep : public VOverstepAnalysis {
public:
    using VOverstepAnalysis::VOverstepAnalysis;
    // Empty length text, so ExpectedFiles can check that the row gets an empty cell without a
    // unit.
    std::wstring GetLengthText() const override { return std::wstring(); }
};

class Notifications : public ::testing::Test {
protected:
    TempDir dir;
    // dir is declared first, so the folder exists when the constructor body calls SetRide with it.
    VNotificationWriter writer{MakeTime(2026, 12, 13, 10, 15), Settings()};

    Notifications() { writer.SetRide(dir.wpath(), kStem, testing_support::MakeOutputsWay()); }

    static VNotificationSettings Settings()
    {
        VNotificationSettings s;
        s.carNumber = L"ЗАЛ-7";
        s.chief = L"Петров & сын";
        // Fixed clock; the date in a notice heading follows this clock and not the time passed to
        // the constructor.
        s.clock = [] { return MakeTime(2026, 12, 14, 8, 30, 5); };
        return s;
    }

    fs::path Folder() const { return fs::path(dir.path()) / "Уведомления"; }

    // Returns an empty set when the folder is absent, so "nothing written" holds whether or not
    // the folder was created.
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        if (fs::exists(Folder()))
            for (const auto& e : fs::directory_iterator(Folder()))
                names.insert(e.path().filename().string());
        return names;
    }

    std::string Read(const std::string& name) const { return ReadBytes((Folder() / name).string()); }

    // The rows of a collective file.
    static size_t Rows(const std::string& page)
    {
        size_t n = 0;
        for (size_t at = page.find("<tr>"); at != std::string::npos; at = page.find("<tr>", at + 1))
            ++n;
        return n;
    }
};

void ExpectGolden(const std::string& bytes, const std::string& name)
{
    const fs::path expected = testing_support::SourceRoot() / "reportlib/tests/notices" / name;
    // With MV_UPDATE_GOLDEN set to "1", the golden file is rewritten from the page first, so the
    // comparison that follows passes by construction.
    if (const char* update = std::getenv("MV_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1")
        testing_support::WriteBytes(expected.string(), bytes);
    EXPECT_EQ(bytes, ReadBytes(expected.string())) << name;
}

}  // namespace

// Twenty-five listed deviations stay pending. The 26th writes them as notice #1 and its slip and
// stays pending itself. A batch written this way carries no flush marker.
TEST_F(Notifications, TwentySixthGapWritesTheTwentyFiveFirst)
{
    for (int i = 0; i < 25; ++i)
        writer.AddOverstep(Gap(100 + 10 * i));
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(writer.GetPendingCount(), 25u);
    writer.AddOverstep(Gap(400));
    EXPECT_EQ(Files(), (std::set<std::string>{"ride_01ПЧ-5 доп.пар #1 уведомление.html",
                                               "ride_01ПЧ-5 доп.пар #1 отр.талон.html"}));
    EXPECT_EQ(Rows(Read("ride_01ПЧ-5 доп.пар #1 уведомление.html")), 25u);
    EXPECT_EQ(Rows(Read("ride_01ПЧ-5 доп.пар #1 отр.талон.html")), 25u);
    EXPECT_EQ(Read("ride_01ПЧ-5 доп.пар #1 уведомление.html").find("<!-- flush -->"), std::string::npos);
    EXPECT_EQ(writer.GetPendingCount(), 1u);
    EXPECT_EQ(writer.GetCounter(), 1u);
}

// The first two deviations share a track distance and the third does not. Adding it writes the
// first two under the old distance, and the third becomes the pending one.
TEST_F(Notifications, AnotherTrackDistanceWritesThePendingUnderTheOldOne)
{
    writer.AddOverstep(Gap(2400));
    writer.AddOverstep(Gap(2450, 22));
    writer.AddOverstep(Gap(2600));
    EXPECT_EQ(Files().count("ride_01ПЧ-5 доп.пар #1 уведомление.html"), 1u);
    EXPECT_EQ(Rows(Read("ride_01ПЧ-5 доп.пар #1 уведомление.html")), 2u);
    EXPECT_EQ(writer.GetPendingPch(), L"ПЧ-7");
    // Outside every track distance.
    writer.AddOverstep(Gap(4500));
    EXPECT_EQ(Files().count("ride_01ПЧ-7 доп.пар #2 уведомление.html"), 1u);
    EXPECT_EQ(writer.GetPendingPch(), L"ПЧ-0");
    // Flush writes the last list with a flush marker and CRLF line ends, in both the notice and
    // the slip.
    writer.Flush();
    const std::string last = Read("ride_01ПЧ-0 доп.пар #3 уведомление.html");
    EXPECT_NE(last.find("<p class=right>Начальнику ПЧ-0\r\n"), std::string::npos);
    EXPECT_NE(last.find("<!-- flush -->\r\n"), std::string::npos);
    EXPECT_NE(Read("ride_01ПЧ-0 доп.пар #3 отр.талон.html").find("<!-- flush -->\r\n"), std::string::npos);
}

// Type-90 deviations alone stay pending even through Flush and use no number. Once a type-4
// deviation joins them, the list is written, and both headings name side wear.
TEST_F(Notifications, ListWithoutGapOrWearWaitsForOne)
{
    writer.AddOverstep(Gap(100, 90));
    writer.AddOverstep(Gap(150, 90));
    writer.Flush();
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(writer.GetPendingCount(), 2u);
    EXPECT_EQ(writer.GetCounter(), 0u);
    writer.AddOverstep(Gap(200, 4));
    writer.Flush();
    const std::string notice = Read("ride_01ПЧ-5 доп.пар #1 уведомление.html");
    EXPECT_EQ(Rows(notice), 3u);
    EXPECT_NE(notice.find(" обнаружен боковой износ рельсов:</p>"), std::string::npos);
    EXPECT_NE(Read("ride_01ПЧ-5 доп.пар #1 отр.талон.html").find(" по боковому износу рельсов:</p>"),
              std::string::npos);
}

// The non-restricting deviations write nothing. The restricting geometry page is written at once
// as #1, though the pending gap came first; the gap then gets #2 on Flush.
TEST_F(Notifications, GeometryGetsItsOwnPageWithTheNextNumber)
{
    writer.AddOverstep(Geometry(120, false));
    writer.AddOverstep(Gap(300, 90, false));  // restricts nothing
    EXPECT_TRUE(Files().empty());
    writer.AddOverstep(Gap(200));
    writer.AddOverstep(Geometry(120, true));
    EXPECT_EQ(Files(), (std::set<std::string>{"ride_01 #1 10 км 120 м Уш .html"}));
    EXPECT_EQ(writer.GetPendingCount(), 1u);
    writer.Flush();
    EXPECT_EQ(Files().count("ride_01ПЧ-5 доп.пар #2 уведомление.html"), 1u);
}

TEST_F(Notifications, ExpectedFiles)
{
    writer.AddOverstep(Gap(1210.4));
    DeviationSpec wear(1300, 33, 2, 0);
    wear.value = 18.5;
    wear.length = 7;
    wear.restricts = true;
    wear.comments = {L"<ис>"};
    writer.AddOverstep(MakeDeviation(wear));
    VOverstepData data;
    data.coord = data.begin = data.end = 1400;
    data.wayCoord = VWayCoord(11, 400.0f);
    data.type = 22;
    data.prkSpeeds = VSpeeds(120, 80);
    data.restrictedSpeeds = VSpeeds(60, 40);
    writer.AddOverstep(std::make_shared<NoLengthOverstep>(data, 2, 1, 0));
    writer.Flush();
    // The check date is set after the Flush, so it can affect only the geometry page written after
    // it.
    writer.SetCheckDate(MakeTime(2026, 12, 13, 11, 0));
    writer.AddOverstep(Geometry(1250.7, true));

    ExpectGolden(Read("ride_01ПЧ-5 доп.пар #1 уведомление.html"), "collective.html");
    ExpectGolden(Read("ride_01ПЧ-5 доп.пар #1 отр.талон.html"), "slip.html");
    ExpectGolden(Read("ride_01 #2 11 км 251 м Уш .html"), "single.html");
    for (const std::string& name : Files()) {
        const std::string page = Read(name);
        EXPECT_EQ(page.substr(0, 3), "\xEF\xBB\xBF") << name;
        // Each page starts with the UTF-8 byte order mark, and its first line feed directly
        // follows a carriage return.
        EXPECT_EQ(page.find('\n'), page.find("\r\n") + 1) << name;
    }
    const std::string collective = Read("ride_01ПЧ-5 доп.пар #1 уведомление.html");
    // The empty length: an empty cell, no " м".
    EXPECT_NE(collective.find("<tr><td>11 км 400 м</td><td>Заз.пр </td><td>0</td><td></td>"), std::string::npos)
        << collective;
    // The ampersand from the settings and the angle brackets from a comment are written as
    // entities.
    EXPECT_NE(collective.find("Петров &amp; сын"), std::string::npos);
    EXPECT_NE(collective.find("<td>&lt;ис&gt;</td>"), std::string::npos);
}

TEST_F(Notifications, FileNamesKeepToTheFolder)
{
    // Whatever text the name is made of, a "/" or a control character in
    // it stays in the name.
    writer.SetRide(dir.wpath(), L"../a/b\t", testing_support::MakeOutputsWay());
    writer.AddOverstep(Geometry(1250, true));
    writer.AddOverstep(Gap(100));
    writer.Flush();
    EXPECT_EQ(Files(), (std::set<std::string>{".._a_b_ #1 11 км 250 м Уш .html", ".._a_b_ПЧ-5 доп.пар #2 уведомление.html",
                                               ".._a_b_ПЧ-5 доп.пар #2 отр.талон.html"}));
}

TEST_F(Notifications, UnwritableFolderKeepsTheNoticeAndItsNumber)
{
    // A file where the folder should be.
    testing_support::WriteBytes(Folder().string(), "x");
    testing_support::LogCapture log;
    writer.AddOverstep(Gap(100));
    writer.Flush();
    writer.AddOverstep(Geometry(1250, true));
    // Each notice number logs one error line, with the file path and the reason for the collective
    // notice and the deviation's place for the geometry page.
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Уведомление № 1 не записано: "), 1u);
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"/Уведомления/ride_01ПЧ-5 доп.пар #1 уведомление.html (папка не создана)"));
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Уведомление № 2 не записано: "), 1u);
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"; отступление: 11 км 250 м"));
    EXPECT_EQ(writer.GetUnwrittenCount(), 2u);

    // Tried again without a second error line.
    writer.Flush();
    // The retry on Flush fails again but adds no error line.
    EXPECT_EQ(log.Count(VLOG_ERROR, L"не записано"), 2u);

    fs::remove(Folder());
    // Once the folder can be created, the next add writes both kept notices under their original
    // numbers. The new gap stays pending.
    writer.AddOverstep(Gap(200));
    EXPECT_EQ(Files(), (std::set<std::string>{"ride_01ПЧ-5 доп.пар #1 уведомление.html",
                                               "ride_01ПЧ-5 доп.пар #1 отр.талон.html",
                                               "ride_01 #2 11 км 250 м Уш .html"}));
    EXPECT_NE(Read("ride_01ПЧ-5 доп.пар #1 уведомление.html").find("<h3>Уведомление № 1 от 14.12.2026</h3>"),
              std::string::npos);
    EXPECT_EQ(writer.GetUnwrittenCount(), 0u);
    EXPECT_EQ(writer.GetPendingCount(), 1u);
}

// The destructor writes whatever is still pending. When that fails, it logs the unwritten numbers
// and does not throw.
TEST_F(Notifications, DestructorWritesThePendingAndNeverThrows)
{
    TempDir other;
    {
        VNotificationWriter last(MakeTime(2026, 12, 13, 10, 15));
        last.SetRide(other.wpath(), kStem, testing_support::MakeOutputsWay());
        last.AddOverstep(Gap(100));
    }
    EXPECT_TRUE(fs::exists(fs::path(other.path()) / "Уведомления" / "ride_01ПЧ-5 доп.пар #1 уведомление.html"));

    testing_support::LogCapture log;
    {
        VNotificationWriter lost(MakeTime(2026, 12, 13, 10, 15));
        // A folder that cannot be created, so the destructor's write fails.
        lost.SetRide(L"/proc/no such folder", kStem, testing_support::MakeOutputsWay());
        lost.AddOverstep(Gap(100));
    }
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Уведомления не записаны до конца поездки: № 1"));
}

}  // namespace notificationwriter_test
