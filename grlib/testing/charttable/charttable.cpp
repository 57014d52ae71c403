/*
 * Builds a fixed table of chart points for tests. One transaction creates the table and commits
 * it, then a second runs a single server-side block that inserts every row and commits. Each row's
 * data comes from its index alone, so repeated runs give the same table.
 */
#include "grlib/testing/charttable/charttable.h"

#include "dblib/ibdatabase.h"
#include "dblib/ibvalue.h"

namespace testing_support {

void CreateChartTable(VIBDatabase& database, const std::string& table, uint64_t rows)
{
    {
        VIBTransactionGuard ddl(database);
        database.ExecuteImmediate(ddl.Get(),
                                  ("CREATE TABLE " + table +
                                   " (X DOUBLE PRECISION, Y DOUBLE PRECISION, SIZE_X DOUBLE PRECISION,"
                                   " SIZE_Y DOUBLE PRECISION, LABEL VARCHAR(40), SHORT_LABEL VARCHAR(10),"
                                   " FLAGS BIGINT)")
                                      .c_str());
        ddl.Commit();
    }
    VIBTransactionGuard fill(database);
    VIBDataHandler none;
    const std::string block = "EXECUTE BLOCK (N BIGINT = ?) AS DECLARE I BIGINT = 0; BEGIN WHILE (I < N) DO BEGIN"
                              " INSERT INTO " + table +
                              " (X, Y, SIZE_X, SIZE_Y, LABEL, SHORT_LABEL, FLAGS) VALUES (10 * :I,"
                              " ROUND(40 * SIN(:I / 3.0), 1), 6, 0, 'т' || :I, :I,"
                              " IIF(MOD(:I, 5) = 4, 1, 0)); I = I + 1; END END";
    // N is the block's only parameter, and the block returns nothing, hence the empty handler.
    database.ExecuteStatement(fill.Get(), block.c_str(), none,
                              VIBParameters().AddInteger(static_cast<int64_t>(rows)));
    fill.Commit();
}

}  // namespace testing_support
