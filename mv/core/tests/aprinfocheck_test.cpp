/*
 * Tests the way-sections SQL and the check run built on it. The tests cover: the text
 * MakeWaySectionsSql gives for each selection mode; how MakeWaySectionsBatches splits the route
 * text by length and by ways per statement; and how PrepareWaySectionsSql, against a test
 * database, yields a text within the limit with the same rows. Last, they check how
 * RunAprinfoCheck builds reports through its seams. CheckDatabase fills adm_direction and adm_way
 * and loads them into list_. CheckRun adds template and output folders and records what the seams
 * receive.
 */
#include "mv/core/aprinfocheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/recordingprogress.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/ridedescr.h"
#include "baselib/singleton.h"
#include "calclib/options/reportoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "dblib/dblib.h"
#include "dblib/testing/fbtest.h"
#include "mv/core/routeeditor.h"
#include "mv/core/testing/wayobjectlist.h"
#include "reportlib/xmlreportbuilder.h"

namespace aprinfocheck_test {

using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

// Counts non-overlapping matches by restarting the search after the end of each one: "aaaa" with
// part "aa" gives 2.
size_t Count(const std::wstring& text, const std::wstring& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

TEST(WaySectionsSql, TextByMode)
{
    VWayObjectList list = testing_support::MakeWayObjectList(2, 10);
    // A quote in the direction code checks that the SQL doubles it, as in 'О''Нил'.
    list[1].way->dirCode = L"О'Нил";
    VRouteItem section = MakeWholeWaySection(list[1].way);
    // Fractional and negative metres check the conversion to whole numbers: 400.7 becomes 400 and
    // -3.9 becomes -3 in the expected text.
    section.startPoint->coord = VWayCoord(12, 400.7f);
    section.endPoint->coord = VWayCoord(15, -3.9f);

    const VWaySectionsSql main = MakeWaySectionsSql(kSelectionMainWay, &section, list);
    EXPECT_EQ(main.message, L"");
    EXPECT_EQ(main.text,
              L"select a_w.id as adm_way_id, 12 as start_km, 400 as start_m, 15 as end_km, -3 as end_m, "
              L"cast((SELECT ABSCOORD FROM get_abscoord_fast(a_w.id, 12, 400, CURRENT_DATE)) as integer) as start_abs, "
              L"cast((SELECT ABSCOORD FROM get_abscoord_fast(a_w.id, 15, -3, CURRENT_DATE)) as integer) as end_abs "
              L"from ADM_WAY a_w inner join ADM_DIRECTION a_d on a_d.id = a_w.adm_direction_id "
              L"where a_w.code = '2' and a_d.code = 'О''Нил'");

    // The way is copied before its code is cleared, so list[1].way keeps "О'Нил" for the route
    // text checked further down.
    section.dirWay = std::make_shared<VDirWay>(*section.dirWay);
    section.dirWay->dirCode.clear();
    const VWaySectionsSql noCode = MakeWaySectionsSql(kSelectionMainWay, &section, list);
    EXPECT_EQ(noCode.text, L"");
    EXPECT_EQ(noCode.message, L"Выберите направление и путь");
    EXPECT_EQ(MakeWaySectionsSql(kSelectionMainWay, nullptr, list).message, L"Выберите направление и путь");

    // The station page gives neither a statement nor a message.
    const VWaySectionsSql station = MakeWaySectionsSql(kSelectionStationWay, &section, list);
    EXPECT_EQ(station.text, L"");
    EXPECT_EQ(station.message, L"");

    // Route mode ignores the section and unions one select per way of the list. Two ways give one
    // "union " and a text ending in a space.
    const std::wstring route = MakeWaySectionsSql(kSelectionRoute, nullptr, list).text;
    const std::wstring first =
        L"select ADM_DIRECTION.code as direction_code, ADM_WAY.code as way_code, ADM_WAY.id as ADM_WAY_ID, "
        L"1 as start_km, 0 as start_m, 11 as end_km, 0 as end_m, "
        L"(select abscoord from get_abscoord_fast(ADM_WAY.id, 1, 0, current_date)) as start_abs, "
        L"(select abscoord from get_abscoord_fast(ADM_WAY.id, 11, 0, current_date)) as end_abs  "
        L"from ADM_WAY inner join ADM_DIRECTION on ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id "
        L"where ADM_WAY.code='1' and ADM_DIRECTION.code='90001' ";
    // The text must begin with the first way's select (1 km 0 m to 11 km 0 m for lengthKm 10),
    // followed by "union ".
    EXPECT_EQ(route.substr(0, first.size() + 6), first + L"union ");
    EXPECT_EQ(Count(route, L"union "), 1u);
    EXPECT_NE(route.find(L"ADM_DIRECTION.code='О''Нил' "), std::wstring::npos);
    EXPECT_EQ(route.back(), L' ');
}

TEST(WaySectionsSql, BatchesFitTheLimitsAndKeepTheOrder)
{
    // 300 ways with no points keep the text large without building switches or stations.
    const VWayObjectList list = testing_support::MakeWayObjectList(300, 1, false);
    const std::wstring whole = MakeWaySectionsSql(kSelectionRoute, nullptr, list).text;
    struct Case {
        size_t limit;
        size_t batches;
    };
    // By the number of ways; by the length, just above and just below one
    // batch of fifty.
    size_t fifty = 0;
    // The longest batch under the default limit. Using it as a limit must give the same split; one
    // character less must add a batch (6 becomes 7).
    for (const std::wstring& batch : MakeWaySectionsBatches(list))
        fifty = std::max(fifty, batch.size());
    for (const Case c : {Case{kWaySectionsSqlLimit, 6}, Case{fifty, 6}, Case{fifty - 1, 7}}) {
        const auto batches = MakeWaySectionsBatches(list, c.limit);
        EXPECT_EQ(batches.size(), c.batches) << c.limit;
        std::wstring joined;
        for (const std::wstring& batch : batches) {
            EXPECT_LE(batch.size(), c.limit);
            EXPECT_LE(Count(batch, L"union "), kWaySectionsPerStatement - 1);
            // Joining the batches back with "union " must give the whole text, so the splits fall
            // only between selects and keep their order.
            joined += (joined.empty() ? L"" : L"union ") + batch;
        }
        EXPECT_EQ(joined, whole);
    }
    // A list that fits is one batch, the text itself.
    const VWayObjectList two = testing_support::MakeWayObjectList(2, 1, false);
    // A list that fits yields exactly one batch, equal to the text.
    EXPECT_EQ(MakeWaySectionsBatches(two), std::vector<std::wstring>{MakeWaySectionsSql(kSelectionRoute, nullptr, two).text});
}

// A database of many short ways, read into an object list.
class CheckDatabase : public testing_support::BaseFixture {
protected:
    // Inserts one direction with a quote in its code and count ways with id and code 1..count,
    // each from 1 km 0 m to 2 km 500 m. It then loads them and asserts that the list has every
    // way.
    void AddWays(int count)
    {
        Exec(L"insert into adm_direction (id, code, name) values (1, 'О''Нил', 'Направление')");
        Exec(L"execute block as declare i integer = 1; begin while (i <= " + std::to_wstring(count) +
             L") do begin insert into adm_way (id, adm_direction_id, code, start_km, start_m, end_km, end_m) "
             L"values (:i, 1, :i, 1, 0, 2, 500); i = i + 1; end end");
        std::wstring error;
        ASSERT_TRUE(LoadWayObjects(*db_, VTime(), false, nullptr, list_, error)) << WStringToUtf8(error);
        ASSERT_EQ(list_.size(), static_cast<size_t>(count));
    }
    // Wraps the text in a count(*) subquery, so any statement the database refuses surfaces here
    // as the exception the tests expect.
    uint64_t Rows(const std::wstring& sql)
    {
        return Query(L"select count(*) from (" + sql + L")")->GetField(0, 0).GetInteger();
    }

    VWayObjectList list_;
};

TEST_F(CheckDatabase, ThousandWaysReadInBatchesAsOneStatementWould)
{
    AddWays(1000);
    // Over the statement's limits the database refuses the one text, and
    // already the text of the first hundred ways.
    EXPECT_THROW(Rows(MakeWaySectionsSql(kSelectionRoute, nullptr, list_).text), std::exception);
    const VWayObjectList hundred(list_.begin(), list_.begin() + 100);
    EXPECT_THROW(Rows(MakeWaySectionsSql(kSelectionRoute, nullptr, hundred).text), std::exception);

    VIBTransactionGuard tr(*db_);
    std::wstring message;
    // Runs the batches inside the transaction and returns a text short enough for one statement.
    const std::wstring sql = PrepareWaySectionsSql(*db_, tr.Get(), kSelectionRoute, nullptr, list_, message);
    EXPECT_EQ(message, L"");
    EXPECT_LE(sql.size(), kWaySectionsSqlLimit);
    VIBDataHandlerParameter rows;
    db_->ExecuteStatementW(tr.Get(), L"select count(*), min(start_abs), max(end_abs), count(distinct ADM_WAY_ID) from (" +
                                         sql + L")",
                           rows);
    EXPECT_EQ(rows.GetField(0, 0).GetInteger(), 1000);
    // All thousand ways share the same stretch, so the smallest start and the largest end are the
    // absolute coordinates of 1:0 and 2:500 for each of them.
    EXPECT_EQ(rows.GetField(0, 1).GetDouble(), 1000.0);
    EXPECT_EQ(rows.GetField(0, 2).GetDouble(), 2500.0);
    EXPECT_EQ(rows.GetField(0, 3).GetInteger(), 1000);
    tr.Commit();
    // The gathered rows end with the transaction.
    EXPECT_EQ(Rows(L"select * from tmp_way_sections"), 0u);
}

TEST_F(CheckDatabase, SmallBatchesGiveTheRowsOfTheOneText)
{
    AddWays(kWaySectionsPerStatement);
    const std::wstring whole = MakeWaySectionsSql(kSelectionRoute, nullptr, list_).text;
    EXPECT_EQ(Rows(whole), kWaySectionsPerStatement);
    VIBTransactionGuard tr(*db_);
    std::wstring message;
    // A limit of 2000 is too small for the whole text, so the prepared text must differ and go
    // through the batches.
    const std::wstring sql = PrepareWaySectionsSql(*db_, tr.Get(), kSelectionRoute, nullptr, list_, message, 2000);
    ASSERT_NE(sql, whole);
    const std::wstring columns = L"direction_code, way_code, ADM_WAY_ID, start_km, start_m, end_km, end_m, "
                                 L"start_abs, end_abs";
    VIBDataHandlerParameter a, b;
    db_->ExecuteStatementW(tr.Get(), L"select " + columns + L" from (" + whole + L") order by ADM_WAY_ID", a);
    db_->ExecuteStatementW(tr.Get(), L"select " + columns + L" from (" + sql + L") order by ADM_WAY_ID", b);
    ASSERT_EQ(a.GetRowCount(), kWaySectionsPerStatement);
    ASSERT_EQ(b.GetRowCount(), kWaySectionsPerStatement);
    for (uint64_t r = 0; r < kWaySectionsPerStatement; ++r)
        for (uint64_t c = 0; c < 9; ++c)
            EXPECT_EQ(a.GetField(r, c).GetString(), b.GetField(r, c).GetString()) << r << ":" << c;
    // The quoted direction code reads back as stored, with a single quote.
    EXPECT_EQ(b.GetField(0, 0).GetString(), L"О'Нил");
}

class CheckRun : public CheckDatabase {
protected:
    // Writes a template whose QUERY runs sql and writes column n in place of %N%, with an output
    // file named after the report. It then loads the template into a new builder.
    std::shared_ptr<VXMLReportBuilder> Builder(const std::string& name, const std::string& sql)
    {
        const std::string path = templates_.file(name + ".xml");
        testing_support::WriteBytes(path, "<t><report out_file=\"" + name + ".xml\"/><QUERY sql=\"" + sql +
                                              "\"><n>%N%</n></QUERY></t>");
        auto builder = std::make_shared<VXMLReportBuilder>(false);
        builder->LoadTemplate(Utf8ToWString(path));
        return builder;
    }
    // Connects every seam to the fixture's records and returns what RunAprinfoCheck returns, which
    // the tests compare with the number of reports built.
    size_t Run(const std::vector<std::shared_ptr<VXMLReportBuilder>>& builders, int32_t mode, int cancelAfter = -1)
    {
        VAprinfoCheckRequest request;
        request.mode = mode;
        request.list = &list_;
        request.currentSection = &section_;
        request.outFolder = out_.wpath();
        VAprinfoCheckSeams seams;
        seams.makeProgress = [cancelAfter] {
            auto progress = std::make_unique<testing_support::RecordingProgress>();
            progress->cancelAfter = cancelAfter;
            return progress;
        };
        seams.showMessage = [this](const std::wstring& text) { messages_.push_back(text); };
        // Rethrows so that what() can be read. Only std::exception texts are collected; failures_
        // counts every call.
        seams.reportFailure = [this](std::exception_ptr error) {
            ++failures_;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                failureTexts_.push_back(e.what());
            }
        };
        seams.openDocument = [this](const std::wstring& path) { opened_.push_back(path); };
        return RunAprinfoCheck(builders, db_, request, seams);
    }

    void SetUp() override
    {
        CheckDatabase::SetUp();
        // The reports as built, not transformed: the templates here are no
        // stylesheets.
        VSingleton<VBuildReportOptions>::Instance().GetOption(L"REPORT_FILE_FORMAT").SetValue(L"XML");
        // The option is set before the set is marked as initialized.
        VSingleton<VBuildReportOptions>::SetInitialized();
    }

    testing_support::ScopedOptions options_;
    TempDir templates_;
    TempDir out_;
    // Starts with no way or points. The main-way cases assign a section before running.
    VRouteItem section_{nullptr, nullptr, nullptr};
    std::vector<std::wstring> messages_;
    std::vector<std::wstring> opened_;
    int failures_ = 0;
    std::vector<std::string> failureTexts_;
};

// %SQL_WAY_SECTIONS% is replaced by the way-sections text, so n is the number of selected ways (3
// for three ways in route mode).
const char* const kCountSql = "select count(*) as n from (%SQL_WAY_SECTIONS%)";

TEST_F(CheckRun, AFailingReportIsReportedAndTheNextBuilt)
{
    AddWays(3);
    const auto broken = Builder("broken", "select n from no_such_table");
    const auto counted = Builder("counted", kCountSql);
    // The broken report comes first, so this checks that its failure does not stop the counted
    // one, giving a count of 1.
    EXPECT_EQ(Run({broken, counted}, kSelectionRoute), 1u);
    EXPECT_EQ(failures_, 1);
    ASSERT_EQ(failureTexts_.size(), 1u) << failureTexts_[0] << "\n" << failureTexts_[1];
    EXPECT_NE(failureTexts_[0].find("NO_SUCH_TABLE"), std::string::npos) << failureTexts_[0];
    ASSERT_EQ(opened_.size(), 1u);
    // The opened path is the output folder joined with the template's out_file.
    EXPECT_EQ(opened_[0], out_.wpath() + L"/counted.xml");
    EXPECT_NE(testing_support::ReadBytes(out_.file("counted.xml")).find("<n>3</n>"), std::string::npos);

    // The main way: the chosen stretch of its way.
    section_ = MakeWholeWaySection(list_[1].way);
    // In main-way mode the text comes from this section alone, so start_m is 400, the whole part
    // of 400.7.
    section_.startPoint->coord = VWayCoord(1, 400.7f);
    EXPECT_EQ(Run({Builder("main", "select start_m as n from (%SQL_WAY_SECTIONS%)")}, kSelectionMainWay), 1u);
    EXPECT_NE(testing_support::ReadBytes(out_.file("main.xml")).find("<n>400</n>"), std::string::npos);
}

TEST_F(CheckRun, NothingToCheckBuildsNothing)
{
    AddWays(2);
    // The station page yields no statement and no message, so nothing is built and nothing is
    // shown.
    EXPECT_EQ(Run({Builder("station", kCountSql)}, kSelectionStationWay), 0u);
    EXPECT_TRUE(messages_.empty());
    // A main way without a direction code: its message once per builder.
    section_ = MakeWholeWaySection(std::make_shared<VDirWay>());
    EXPECT_EQ(Run({Builder("a", kCountSql), Builder("b", kCountSql)}, kSelectionMainWay), 0u);
    EXPECT_EQ(messages_, (std::vector<std::wstring>(2, L"Выберите направление и путь")));
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(failures_, 0);
}

TEST_F(CheckRun, CancellingEndsTheCheck)
{
    AddWays(2);
    LogCapture log;
    // A cancelAfter of 0 ends the run before any report is built, so nothing is opened, no failure
    // is reported, and the second file is never written.
    EXPECT_EQ(Run({Builder("first", kCountSql), Builder("second", kCountSql)}, kSelectionRoute, 0), 0u);
    EXPECT_TRUE(log.Has(L"Построение ведомости прервано пользователем"));
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"Построение ведомости прервано пользователем"));
    EXPECT_EQ(failures_, 0);
    EXPECT_TRUE(opened_.empty());
    EXPECT_FALSE(std::filesystem::exists(out_.file("second.xml")));
}

}  // namespace

}  // namespace aprinfocheck_test
