/*
 * Checks what LoadAprinfo builds for way 10301, track 1, over km 10 to 15: distance bounds and
 * their error report, divisions under USE_PDB, temporary speeds, test runs, subgrade sections and
 * RFID labels. Each test edits the fixture's tables with Exec and then calls Load. Those edits
 * stay in force for any later load in the same test.
 */
#include <gtest/gtest.h>

#include "calclib/aprload/aprload.h"
#include "calclib/aprload/tests/aprtestdb.h"
#include "calclib/options/detectoptions.h"
#include "dblib/testing/fbtest.h"

namespace entrysections_test {

namespace {

// The test way's kilometres: km 10 from 10001, km 11 from 11001, km 12 from
// 12001 (999 m), km 13 from 13000 (1005 m), km 14 from 14005 to 15005.
class EntrySectionsTest : public aprtestdb::TestWayFixture {
protected:
    VAprinfo Load()
    {
        std::tm t{};
        t.tm_year = 124;
        t.tm_mon = 4;
        t.tm_mday = 1;
        VWayRange stretch;
        stretch.begin = VWayCoord(10, 0);
        stretch.end = VWayCoord(15, 0);
        VAprinfo apr(1);
        // A true return is expected even when the test then finds apr.error set: bad bounds go
        // into apr.message while the records stay, and EXPECT_TRUE lets the test still read the
        // returned apr.
        EXPECT_TRUE(LoadAprinfo(apr, *db_, L"10301", L"1", stretch, VTime(t), options_));
        return apr;
    }

    VDetectOptions options_;
};

TEST_F(EntrySectionsTest, DistanceBoundsAreReportedAndTheDistanceKept)
{
    // Km 12 has only 999 m, so end metre 1500 is invalid; the distance is reported but still
    // yields the two records checked below.
    Exec(L"update tpl_dist_section set end_m = 1500 where adm_distantion_id = 1");
    VAprinfo one = Load();
    EXPECT_TRUE(one.error);
    EXPECT_NE(one.message.find(L"Границы дистанций:\n12 км 1500 м: некорректный метр на км\n\n"), std::wstring::npos)
        << one.message;
    EXPECT_EQ(one.pchList.Size(), 2u);

    // Km 10 has 1000 m, so start metre 1200 is invalid too; with both bounds bad the report lists
    // the start bound before the end, one line each, closed by a blank line.
    Exec(L"update tpl_dist_section set start_m = 1200 where adm_distantion_id = 1");
    VAprinfo two = Load();
    EXPECT_NE(two.message.find(L"Границы дистанций:\n10 км 1200 м: некорректный метр на км\n"
                               L"12 км 1500 м: некорректный метр на км\n\n"),
              std::wstring::npos)
        << two.message;
}

TEST_F(EntrySectionsTest, DistanceBeforeTheSectionIsDropped)
{
    // Distance 2 lies on km 5 to 6, wholly before the section at km 10, and is expected to add no
    // record; the first kept record begins at the section start yet keeps its own end of 12500.
    Exec(L"insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         L"end_m) values (1, 2, 5, 1, 6, 1)");
    VAprinfo apr = Load();
    ASSERT_EQ(apr.pchList.Size(), 2u);
    EXPECT_DOUBLE_EQ(apr.pchList.At(0).base, apr.absCoordBase);
    EXPECT_DOUBLE_EQ(apr.pchList.At(0).end, 12500.0);
    EXPECT_DOUBLE_EQ(apr.pchList.At(1).end, apr.absCoordEnd);
}

// The pd rows are deleted only in the last case and never restored, so the case order matters.
// With pd rows present and USE_PDB off, the first division ends at 12500 with no pdb code; with
// USE_PDB on, or with no pd rows, it ends at 12700 with code 111.
TEST_F(EntrySectionsTest, DivisionForm)
{
    struct Case {
        bool pdRows;
        const wchar_t* usePdb;
        const wchar_t* pdbCode;
        double firstEnd;
    };
    const Case cases[] = {
        {true, L"Да", L"111", 12700.0},
        {true, L"Нет", L"", 12500.0},
        {false, L"Нет", L"111", 12700.0},
    };
    for (const Case& c : cases) {
        if (!c.pdRows)
            Exec(L"delete from tpl_pd_section");
        options_.GetOption(L"USE_PDB").SetValue(c.usePdb);
        VAprinfo apr = Load();
        ASSERT_EQ(apr.divisionList.Size(), 2u) << c.usePdb;
        const VAprinfoDivisionRecord& first = apr.divisionList.At(0);
        EXPECT_TRUE(first.isThere);
        EXPECT_EQ(first.pdbCode, c.pdbCode);
        EXPECT_EQ(first.pdCode, L"11");
        EXPECT_EQ(first.pchuFio, L"Жуков В. И.");
        EXPECT_EQ(first.pchName, L"Берёзовская");
        EXPECT_EQ(first.distType, L"ПЧ");
        EXPECT_DOUBLE_EQ(first.end, c.firstEnd);
        EXPECT_FALSE(apr.error) << apr.message;
    }
}

TEST_F(EntrySectionsTest, NoDivisionsGetTheDefaultAtTheEnd)
{
    Exec(L"delete from tpl_pdb_section");
    VAprinfo apr = Load();
    ASSERT_EQ(apr.divisionList.Size(), 1u);
    EXPECT_TRUE(apr.divisionList.isDefault);
    EXPECT_DOUBLE_EQ(apr.divisionList.At(0).base, apr.absCoordBase);
    EXPECT_DOUBLE_EQ(apr.divisionList.At(0).end, apr.absCoordEnd);
}

TEST_F(EntrySectionsTest, TemporarySpeedsTestRunsSubgradeAndLabels)
{
    // Outside the section: the speed is dropped, the label stays.
    Exec(L"insert into apr_tempspeed (apr_tempspeed_period_id, enu_tempspeed_reason_id, speed1, speed2, speed3, "
         L"start_km, start_m, end_km, end_m) values (1, 1, 15, 15, 15, 30, 1, 30, 200)");
    Exec(L"insert into apr_rfid (apr_rfid_period_id, km, m, name) values (1, 30, 5, 'Дальняя')");
    VAprinfo apr = Load();

    // Reason 0 marks the filler records between limits, so only the two limits from rows inside
    // the section remain; the km 30 row adds none.
    std::vector<VAprinfoTempSpeedRecord> limits;
    for (const auto& r : apr.speedTmpList.records)
        if (r.reason_id != 0)
            limits.push_back(r);
    ASSERT_EQ(limits.size(), 2u);
    // speed1 0, speed2 60, speed3 -1: freight 60 only.
    EXPECT_FALSE(limits[0].spd.GetSpeed(VTrainCategory(0)).IsSet());
    EXPECT_EQ(limits[0].spd.GetSpeed(VTrainCategory(1)).GetValue(), 60);
    EXPECT_FALSE(limits[0].spd.GetSpeed(VTrainCategory(2)).IsSet());
    // speed2 0 is a freight speed of 0.
    EXPECT_EQ(limits[1].spd.GetSpeed(VTrainCategory(0)).GetValue(), 40);
    EXPECT_EQ(limits[1].spd.GetSpeed(VTrainCategory(1)).GetValue(), 0);
    EXPECT_EQ(limits[1].reason_short, L"ПУЧ");
    EXPECT_DOUBLE_EQ(apr.speedTmpList.records.front().base, apr.absCoordBase);
    EXPECT_DOUBLE_EQ(apr.speedTmpList.records.back().end, apr.absCoordEnd);

    // Labels are not cut to the section: the one on km 30 is kept and comes third, after the two
    // from the fixture.
    ASSERT_EQ(apr.rfidList.Size(), 3u);
    EXPECT_EQ(apr.rfidList.At(2).name, L"Дальняя");

    // Runs on km 11 m 1-501 and km 13 m 1-201: absent, present, absent,
    // present, absent.
    std::vector<std::tuple<double, double, bool>> runs;
    // Km 11 starts at 11001 and km 13 at 13000, so m 1 maps to 11001 and 13000, m 501 on km 11 to
    // 11501 and m 201 on km 13 to 13200; the gaps run up to the section end at 15005.
    for (const auto& r : apr.testrunList.records)
        runs.emplace_back(r.base, r.end, r.isThere);
    const std::vector<std::tuple<double, double, bool>> wantRuns = {
        {10001, 11001, false}, {11001, 11501, true}, {11501, 13000, false}, {13000, 13200, true}, {13200, 15005, false}};
    EXPECT_EQ(runs, wantRuns);
    EXPECT_EQ(apr.testrunList.At(1).machine, 3);
    EXPECT_EQ(apr.testrunList.At(1).spd.GetSpeed(VTrainCategory(2)).GetValue(), 60);

    std::vector<std::tuple<double, double, bool, std::wstring>> subgrade;
    // Km 12 starts at 12001, so the subgrade row on m 101 to 201 lies at 12101 to 12201, with
    // empty fillers on either side.
    for (const auto& r : apr.subgradeList.records)
        subgrade.emplace_back(r.base, r.end, r.isThere, r.descr);
    const std::vector<std::tuple<double, double, bool, std::wstring>> wantSubgrade = {
        {10001, 12101, false, L""}, {12101, 12201, true, L"Просадка насыпи"}, {12201, 15005, false, L""}};
    EXPECT_EQ(subgrade, wantSubgrade);
}

}  // namespace

}  // namespace entrysections_test
