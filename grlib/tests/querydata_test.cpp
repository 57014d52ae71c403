/*
 * Tests VQueryData, a data provider filled from a SQL query that runs in a shared transaction
 * against a four-row chart table. Columns are matched by name in any case; absent or null ones
 * read as zero or empty, and sizes, even negative ones, enter the extent. The tests also cover the
 * visible range, bad queries, a missing database or transaction, bound parameters, and Reload
 * running the same query again.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dblib/testing/fbtest.h"
#include "grlib/querydata.h"
#include "grlib/testing/charttable/charttable.h"

namespace querydata_test {

// A fresh database with a table of four points at x = 0, 10, 20, 30, and a
// transaction the providers run in.
class QueryDataTest : public testing_support::BaseFixture {
protected:
    // db_ comes from BaseFixture, so its setup must run first; every provider made through Make
    // then shares the one transaction started here.
    void SetUp() override
    {
        BaseFixture::SetUp();
        testing_support::CreateChartTable(*db_, "GR_POINTS", 4);
        transaction_ = std::make_shared<VIBTransaction>();
        db_->StartTransaction(*transaction_);
    }
    void TearDown() override
    {
        // Rolling back undoes whatever a test changed through the transaction, such as the delete
        // before Reload.
        db_->RollbackAfterFailure(*transaction_);
        BaseFixture::TearDown();
    }
    std::unique_ptr<VQueryData> Make(const std::wstring& sql, const VIBParameters& parameters = VIBParameters())
    {
        return std::make_unique<VQueryData>(db_, transaction_, sql, parameters);
    }
    // Counts the rows through a separate query, used to show that the table still holds its four
    // rows.
    int64_t Rows() { return Query(L"SELECT COUNT(*) FROM GR_POINTS")->GetField(0, 0).GetInteger(); }

    std::shared_ptr<VIBTransaction> transaction_;
};

TEST_F(QueryDataTest, AbsentColumnsGiveZerosAndEmptyTexts)
{
    const auto data = Make(L"SELECT X, Y FROM GR_POINTS ORDER BY X");
    ASSERT_EQ(data->GetCount(), 4u);
    EXPECT_EQ(data->GetX(3), 30);
    EXPECT_DOUBLE_EQ(data->GetY(3), 33.7);  // 40 sin(1), rounded
    for (uint64_t i = 0; i < 4; ++i) {
        EXPECT_EQ(data->GetSizeX(i), 0);
        EXPECT_EQ(data->GetSizeY(i), 0);
        EXPECT_EQ(data->GetLabel(i), L"");
        EXPECT_EQ(data->GetShortLabel(i), L"");
        EXPECT_EQ(data->GetLabelX(i), L"");
        EXPECT_EQ(data->GetLabelY(i), L"");
        EXPECT_EQ(data->GetFlags(i), 0u);
    }
    // GetYAt answers NoValue even at x = 10, where a row exists.
    EXPECT_EQ(data->GetYAt(10), VDataProvider::NoValue);
    EXPECT_THROW(data->GetX(4), std::out_of_range);
}

TEST_F(QueryDataTest, EveryColumnByNameWhateverItsCase)
{
    // Each alias differs in case from the name it must match, and LABEL_X is a number that has to
    // come out as text.
    const auto data = Make(
        L"SELECT LABEL AS \"Label\", X AS \"x\", Y AS \"Y\", SIZE_X AS \"Size_X\", 2.5 AS \"SIZE_y\","
        L" SHORT_LABEL, 1234.5 AS LABEL_X, 'л' AS \"label_Y\", FLAGS AS \"Flags\" FROM GR_POINTS ORDER BY X");
    ASSERT_EQ(data->GetCount(), 4u);
    EXPECT_EQ(data->GetX(2), 20);
    EXPECT_EQ(data->GetY(0), 0);
    EXPECT_EQ(data->GetSizeX(1), 6);
    EXPECT_EQ(data->GetSizeY(1), 2.5);
    EXPECT_EQ(data->GetLabel(3), L"т3");
    EXPECT_EQ(data->GetShortLabel(3), L"3");
    EXPECT_EQ(data->GetLabelX(0), L"1234.5");  // the classic locale: a point, no grouping
    EXPECT_EQ(data->GetLabelY(0), L"л");
    EXPECT_EQ(data->GetFlags(3), 0u);
    EXPECT_EQ(data->GetFlags(0), 0u);
    // The extent takes the sizes in: x up to 30 + 6, y up to 33.7 + 2.5.
    EXPECT_EQ(data->GetMinX(), 0);
    EXPECT_EQ(data->GetMaxX(), 36);
    EXPECT_EQ(data->GetMinY(), 0);
    EXPECT_DOUBLE_EQ(data->GetMaxY(), 33.7 + 2.5);
}

TEST_F(QueryDataTest, NegativeSizesNullsAndAFlaggedRow)
{
    // The first row carries a null Y, label and flags and a negative size: they read as 0, empty
    // and 0, and the extent starts at 10 + (-4) = 6.
    const auto data = Make(
        L"SELECT 10.0 AS X, CAST(NULL AS DOUBLE PRECISION) AS Y, -4.0 AS SIZE_X, CAST(NULL AS VARCHAR(5)) AS LABEL,"
        L" CAST(NULL AS BIGINT) AS FLAGS FROM RDB$DATABASE UNION ALL"
        L" SELECT 11.0, 3.0, 0, 'a', 7 FROM RDB$DATABASE");
    ASSERT_EQ(data->GetCount(), 2u);
    EXPECT_EQ(data->GetY(0), 0);
    EXPECT_EQ(data->GetLabel(0), L"");
    EXPECT_EQ(data->GetFlags(0), 0u);
    EXPECT_EQ(data->GetFlags(1), 7u);
    EXPECT_EQ(data->GetMinX(), 6);
    EXPECT_EQ(data->GetMaxX(), 11);
}

TEST_F(QueryDataTest, VisibleRangeByLowerBounds)
{
    const auto data = Make(L"SELECT X, Y FROM GR_POINTS ORDER BY X");
    // Every expected pair follows one rule over x = 0, 10, 20, 30: begin is one before the first x
    // not below from, end is the first x not below to, both clamped to 0..3; so 12..18 gives 1 (x
    // 10) to 2 (x 20).
    struct Case {
        double from, to;
        std::vector<uint64_t> range;
    } cases[] = {{12, 18, {1, 2}}, {-5, 40, {0, 3}}, {35, 50, {3, 3}}, {10, 20, {0, 2}},
                 {10.5, 20.5, {1, 3}}, {-20, -10, {0, 0}}};
    // Starts with a stray value, so each call is seen to replace the vector rather than append to
    // it.
    std::vector<uint64_t> range = {99};
    for (const auto& c : cases) {
        data->GetVisibleRange(range, c.from, 1e9, c.to, -1e9);
        EXPECT_EQ(range, c.range) << c.from << " " << c.to;
    }
}

TEST_F(QueryDataTest, NoRowsGiveNothingToDrawAndAnInvertedExtent)
{
    const auto data = Make(L"SELECT X, Y FROM GR_POINTS WHERE X > 1000");
    EXPECT_EQ(data->GetCount(), 0u);
    // Stale indices that must be cleared, since there is no row to point at.
    std::vector<uint64_t> range = {1, 2};
    data->GetVisibleRange(range, -1e9, 1e9, 1e9, -1e9);
    EXPECT_TRUE(range.empty());
    EXPECT_GT(data->GetMinX(), data->GetMaxX());
    EXPECT_GT(data->GetMinY(), data->GetMaxY());
    EXPECT_EQ(data->GetMinX(), std::numeric_limits<double>::max());
}

TEST_F(QueryDataTest, FewerThanTwoColumnsIsAnErrorInTheQuery)
{
    const std::wstring sql = L"SELECT X FROM GR_POINTS";
    try {
        Make(sql);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The message is a fixed prefix followed by the query text exactly as given.
        EXPECT_STREQ(e.what(), "Ошибка в запросе: SELECT X FROM GR_POINTS");
    }
    EXPECT_THROW(Make(L"SELECT NOSUCH, Y FROM GR_POINTS"), std::exception);
    // A null database or a null transaction is rejected when the provider is constructed.
    EXPECT_THROW(VQueryData(nullptr, transaction_, L"SELECT X, Y FROM GR_POINTS"), std::runtime_error);
    EXPECT_THROW(VQueryData(db_, nullptr, L"SELECT X, Y FROM GR_POINTS"), std::runtime_error);
}

TEST_F(QueryDataTest, ParametersAreBoundNeverPastedIn)
{
    // The quotes in this value would widen the WHERE clause if spliced into the text; bound as a
    // string, it equals no label.
    const std::wstring hostile = L"т1' OR ''='";
    const auto none = Make(L"SELECT X, Y FROM GR_POINTS WHERE LABEL = ? ORDER BY X",
                           VIBParameters().AddString(hostile));
    EXPECT_EQ(none->GetCount(), 0u);
    const auto one = Make(L"SELECT X, Y FROM GR_POINTS WHERE LABEL = ? AND X >= ? ORDER BY X",
                          VIBParameters().AddString(L"т1").AddDouble(5));
    ASSERT_EQ(one->GetCount(), 1u);
    EXPECT_EQ(one->GetX(0), 10);
    // Reload runs the query again with the same values.
    one->Reload();
    EXPECT_EQ(one->GetCount(), 1u);
    EXPECT_EQ(Rows(), 4);
}

TEST_F(QueryDataTest, ReloadReplacesTheRowsAndTheExtent)
{
    const auto data = Make(L"SELECT X, Y, LABEL FROM GR_POINTS ORDER BY X");
    ASSERT_EQ(data->GetCount(), 4u);
    VIBDataHandler none;
    // The delete runs in the provider's own transaction, so the query that runs again sees it.
    db_->ExecuteStatementW(*transaction_, L"DELETE FROM GR_POINTS WHERE X > 5", none);
    data->Reload();
    ASSERT_EQ(data->GetCount(), 1u);
    EXPECT_EQ(data->GetLabel(0), L"т0");
    EXPECT_EQ(data->GetMaxX(), 0);
}

}  // namespace querydata_test
