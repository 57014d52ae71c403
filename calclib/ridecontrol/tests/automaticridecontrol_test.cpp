// The automatic start and stop with a fake window and fake track databases:
// the choice of the database of each section, the direction names, the
// route lines, and what the window is asked to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/ridecontrol/automaticridecontrol.h"
#include "calclib/ridecontrol/testing/fakeridedatabases.h"
#include "calclib/ridecontrol/testing/fakeridewindow.h"

namespace automaticridecontrol_test {

using testing_support::FakeRideDatabases;
using testing_support::FakeRideWindow;
using testing_support::LogCapture;

// The current database "cur" (identifier "id-cur"), the known list "a"
// ("id-a") and "b" ("id-b"); sections by (direction, track).
class AutomaticRide : public ::testing::Test {
protected:
    // Every base names directions 100, 200 and 300 with its own name in the text, so a test can
    // tell from a section's direction name which base it was read from.
    void SetUp() override
    {
        dbs_.known = {FakeRideDatabases::Entry(L"a"), FakeRideDatabases::Entry(L"b")};
        dbs_.bases[L"cur"].id = L"id-cur";
        dbs_.bases[L"a"].id = L"id-a";
        dbs_.bases[L"b"].id = L"id-b";
        for (const wchar_t* base : {L"cur", L"a", L"b"})
            for (const wchar_t* code : {L"100", L"200", L"300"})
                dbs_.bases[base].names[code] = {std::wstring(L"Направление ") + code + L" в " + base};
    }

    // One section per code, all on way 1: the first spans 10 to 15 km, the next 20 to 25 km, and
    // so on. The current database is given only as entry text, which a test may overwrite.
    std::shared_ptr<VMvRideDescr> Ride(const std::vector<std::wstring>& codes)
    {
        auto ride = std::make_shared<VMvRideDescr>();
        ride->formText = L"json";
        ride->config.currentDatabaseText = FakeRideDatabases::Entry(L"cur").ToString();
        int km = 10;
        for (const std::wstring& code : codes) {
            auto way = std::make_shared<VDirWay>();
            way->dirCode = code;
            way->wayCode = L"1";
            way->range = VWayRange{20, VWayCoord(km, 0), VWayCoord(km + 5, 0)};
            ride->route.emplace_back(way, std::make_shared<VWayPoint>(), std::make_shared<VWayPoint>());
            km += 10;
        }
        return ride;
    }

    VHostInfo RideId()
    {
        VHostInfo id;
        id.guid = L"g";
        id.fragment = L"f";
        return id;
    }

    // A new controller for each start, so only what window_ and dbs_ record is carried from one
    // start to the next.
    void Start(const std::shared_ptr<VMvRideDescr>& ride, const std::wstring& id)
    {
        VAutomaticRideControl control(window_, dbs_);
        control.Start(ride, id, RideId());
    }

    // The database chosen for each route section, in route order; an empty string where none was
    // chosen.
    static std::vector<std::wstring> Bases(const VMvRideDescr& ride)
    {
        std::vector<std::wstring> out;
        for (const auto& s : ride.route)
            out.push_back(s.baseEntry.database);
        return out;
    }

    // Questions asked of the fake databases, kept by their leading word, such as "id", "section"
    // or "names", in the order they were asked.
    std::vector<std::wstring> Questions(const std::wstring& kind) const
    {
        std::vector<std::wstring> out;
        for (const auto& q : dbs_.questions)
            if (q.compare(0, kind.size(), kind) == 0)
                out.push_back(q);
        return out;
    }

    FakeRideWindow window_;
    FakeRideDatabases dbs_;
};

TEST_F(AutomaticRide, StopWithoutRide)
{
    LogCapture log;
    VAutomaticRideControl control(window_, dbs_);
    // An empty route still produces exactly these three window calls, and no database is asked
    // anything.
    control.Stop(*Ride({}));
    EXPECT_EQ(window_.calls,
              (std::vector<std::wstring>{L"status Автоматическая остановка поездки", L"finish 0", L"reconnect cur"}));
    EXPECT_TRUE(dbs_.questions.empty());
}

TEST_F(AutomaticRide, ByIdentifier)
{
    struct Case {
        const wchar_t* id;
        const wchar_t* chosen;      // the database of every section
        const wchar_t* line;        // the choice's record; nullptr: none
        std::vector<std::wstring> idQuestions;
    };
    // Bases are asked for the identifier in the order cur, a, b until one matches. For example,
    // id-b asks all three and stops at b, while id-none asks all three and falls back to cur with
    // no choice record.
    const Case cases[] = {
        {L"id-cur", L"cur", L"Выбрана текущая база: cur", {L"id cur"}},
        {L"id-b", L"b", L"Выбрана база: b", {L"id cur", L"id a", L"id b"}},
        {L"id-a", L"a", L"Выбрана база: a", {L"id cur", L"id a"}},
        {L"id-none", L"cur", nullptr, {L"id cur", L"id a", L"id b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.id)));
        // The fake keeps its questions across cases, so each case clears them first.
        dbs_.questions.clear();
        LogCapture log;
        auto ride = Ride({L"100", L"200"});
        Start(ride, c.id);
        EXPECT_TRUE(log.Has(std::wstring(L"Поиск базы по ID: ") + c.id));
        if (c.line)
            EXPECT_TRUE(log.Has(c.line));
        else
            EXPECT_FALSE(log.Contains(L"Выбрана"));
        EXPECT_EQ(Bases(*ride), (std::vector<std::wstring>{c.chosen, c.chosen}));
        EXPECT_EQ(Questions(L"id"), c.idQuestions);
        // The database is known for every section: no search by section.
        EXPECT_TRUE(Questions(L"section").empty());
        // The direction name comes from the chosen base, which shows the sections really read from
        // it.
        EXPECT_EQ(ride->route[1].dirWay->dirName, std::wstring(L"Направление 200 в ") + c.chosen);
    }
}

TEST_F(AutomaticRide, CurrentDatabaseWithoutIdentifierAndUnreadableCurrent)
{
    LogCapture log;
    auto ride = Ride({L"100"});
    // An empty identifier means no search by identifier or by section: the current base is used as
    // it is.
    Start(ride, L"");
    EXPECT_TRUE(log.Has(L"Не указан dbid, при поездке будет использована заранее выбранная пользователем база"));
    EXPECT_EQ(Bases(*ride), (std::vector<std::wstring>{L"cur"}));
    EXPECT_TRUE(Questions(L"id").empty());
    EXPECT_TRUE(Questions(L"section").empty());

    // A current database whose text cannot be read: an empty one, then the
    // search by section finds the base.
    log.Restart();
    dbs_.bases[L"b"].sections.insert({L"100", L"1"});
    ride = Ride({L"100"});
    // Text with no fields fails to parse. Without a readable current base, the section search is
    // what finds b, the only base holding 100-1.
    ride->config.currentDatabaseText = L"no fields here";
    Start(ride, L"");
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Ошибка разбора строки"));
    EXPECT_EQ(Bases(*ride), (std::vector<std::wstring>{L"b"}));
}

TEST_F(AutomaticRide, BySectionCarriesTheFoundBaseForward)
{
    dbs_.bases[L"a"].sections.insert({L"100", L"1"});
    dbs_.bases[L"b"].sections.insert({L"200", L"1"});
    dbs_.bases[L"b"].sections.insert({L"300", L"1"});
    LogCapture log;
    auto ride = Ride({L"100", L"200", L"300", L"999"});
    Start(ride, L"default");
    // The second section is tried first against the base of the first; the
    // third is on the base found for the second; the fourth on none.
    EXPECT_EQ(Questions(L"section"),
              (std::vector<std::wstring>{L"section cur 100-1", L"section a 100-1", L"section a 200-1",
                                         L"section a 200-1", L"section b 200-1", L"section b 300-1",
                                         L"section b 999-1", L"section a 999-1", L"section b 999-1"}));
    // The fourth section, 999-1, is in no base, so it is left with an empty database.
    EXPECT_EQ(Bases(*ride), (std::vector<std::wstring>{L"a", L"b", L"b", L""}));
    EXPECT_TRUE(Questions(L"id").empty());
    EXPECT_TRUE(log.Has(L"Поиск базы по участку направления-пути: 100-1 () 10 км 0 м - 15 км 0 м"));
    EXPECT_TRUE(log.Has(L"Выбрана база: a"));
    // Section 300 was found on b, the base carried over from section 200, and that is recorded as
    // the current base.
    EXPECT_TRUE(log.Has(L"Выбрана текущая база: b"));
    // The section without a base: its name cannot be asked.
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Не удалось открыть базу "));
    // One route line per section, with its base.
    EXPECT_TRUE(log.Has(L"Участок маршрута 100-1 (Направление 100 в a) 10 км 0 м - 15 км 0 м: база base a / "
                        L"подключение a / файлы /rides/a"));
    // One route line for each of the four sections, including the one that has no base.
    EXPECT_EQ(log.Count(VLOG_INFO, L"Участок маршрута "), 4u);
}

TEST_F(AutomaticRide, DirectionNames)
{
    // Two names for 100, so the first is taken with one warning; no row for 200, so an error and
    // an empty name.
    dbs_.bases[L"cur"].names[L"100"] = {L"Первое", L"Второе"};
    dbs_.bases[L"cur"].names.erase(L"200");
    LogCapture log;
    auto ride = Ride({L"100", L"200"});
    Start(ride, L"");
    EXPECT_TRUE(log.Has(L"Определяем имя направления с кодом 100"));
    EXPECT_EQ(log.Count(VLOG_WARN, L"Не уникальная запись имени направления"), 1u);
    EXPECT_EQ(ride->route[0].dirWay->dirName, L"Первое");
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Отсутствует запись имени направления"));
    EXPECT_EQ(ride->route[1].dirWay->dirName, L"");
    EXPECT_EQ(Questions(L"names"), (std::vector<std::wstring>{L"names cur 100", L"names cur 200"}));

    // A failed query: its error, then no rows.
    log.Restart();
    // The fake fails every names query on cur with this text.
    dbs_.bases[L"cur"].queryError = L"table unknown";
    ride = Ride({L"100"});
    Start(ride, L"");
    EXPECT_TRUE(log.Has(L"Ошибка чтения имени направления (table unknown)"));
    EXPECT_TRUE(log.Has(L"Отсутствует запись имени направления"));
    EXPECT_EQ(ride->route[0].dirWay->dirName, L"");
}

TEST_F(AutomaticRide, NewRideWhenNoneRuns)
{
    dbs_.bases[L"cur"].sections.insert({L"100", L"1"});
    auto ride = Ride({L"100"});
    // AutoStart starts off false, so the start has to turn it on.
    ride->config.AutoStart = false;
    Start(ride, L"default");
    // No ride is running, so the window gets the ride as its current one and then prepares it, in
    // exactly this order.
    EXPECT_EQ(window_.calls, (std::vector<std::wstring>{L"status Автоматический запуск поездки", L"rideid g/f",
                                                        L"progress Выбор базы данных", L"current", L"prepare"}));
    EXPECT_EQ(window_.currentRide, ride);
    EXPECT_TRUE(ride->config.AutoStart.value);
    EXPECT_EQ(window_.rideId.guid, L"g");
    // The progress window: titled, the preparation, each step, closed before
    // the ride is prepared.
    const auto& progress = *window_.progressCalls;
    // At least the title, the preparation text and the close are needed for the checks below.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress[0], L"title Выбор базы данных");
    EXPECT_EQ(progress[1], L"text 0 Подготовка данных");
    EXPECT_NE(std::find(progress.begin(), progress.end(),
                        L"text 0 Поиск базы по участку направления-пути: 100-1 () 10 км 0 м - 15 км 0 м"),
              progress.end());
    EXPECT_EQ(progress.back(), L"close");
}

TEST_F(AutomaticRide, RunningRideGetsTheFirstSectionAsEmergencyChange)
{
    // With a ride running, no new ride is prepared; the first section is handed over as an
    // emergency change.
    window_.rideRunning = true;
    // The a-priori data loads but carries a message, which is logged as an error and kept on the
    // change.
    window_.aprinfoMessage = L"нет скоростей";
    LogCapture log;
    auto ride = Ride({L"100", L"200"});
    Start(ride, L"");
    ASSERT_EQ(window_.emergencyChanges.size(), 1u);
    EXPECT_EQ(window_.emergencyChanges[0].dirWay->dirCode, L"100");
    ASSERT_TRUE(window_.emergencyChanges[0].aprinfo);
    EXPECT_EQ(window_.emergencyChanges[0].aprinfo->message, L"нет скоростей");
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"нет скоростей"));
    EXPECT_TRUE(log.Has(L"Назначена смена направления-пути -> 100-1 (Направление 100 в cur)"));
    EXPECT_EQ(std::count(window_.calls.begin(), window_.calls.end(), L"prepare"), 0);
    EXPECT_EQ(std::count(window_.calls.begin(), window_.calls.end(), L"current"), 0);
    EXPECT_EQ(std::count(window_.calls.begin(), window_.calls.end(), L"load 100-1 (Направление 100 в cur)"), 1);

    // Its a-priori data failing: one message box, no change.
    window_ = FakeRideWindow();
    window_.rideRunning = true;
    // The load fails, so its message goes into one message box and no change is made.
    window_.aprinfoLoads = false;
    window_.aprinfoMessage = L"Не удалось загрузить";
    Start(Ride({L"100", L"200"}), L"");
    EXPECT_TRUE(window_.emergencyChanges.empty());
    EXPECT_EQ(std::count_if(window_.calls.begin(), window_.calls.end(),
                            [](const std::wstring& c) { return c.compare(0, 8, L"message ") == 0; }),
              1);
    EXPECT_NE(std::find(window_.calls.begin(), window_.calls.end(),
                        L"message 100-1 (Направление 100 в cur): Не удалось загрузить"),
              window_.calls.end());
    // Even when the load fails, the running ride is not replaced by a prepared one.
    EXPECT_EQ(std::count(window_.calls.begin(), window_.calls.end(), L"prepare"), 0);
}

}  // namespace automaticridecontrol_test
