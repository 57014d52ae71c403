/*
 * Creates the report_rows table and fills it with generated rows for the report tests, in two
 * transactions: the table is committed before the insert runs.
 */
#include "reportlib/testing/reportdatabase.h"

#include <string>

#include "dblib/ibdatabase.h"

namespace testing_support {

void CreateReportTables(VIBDatabase& db, int rowCount)
{
    VIBDataHandler none;
    {
        VIBTransactionGuard tr(db);
        db.ExecuteStatementW(tr.Get(),
                             L"create table report_rows (id integer not null primary key, name varchar(40), "
                             L"amount double precision, stamp timestamp, picture blob sub_type 0, "
                             L"mime_type varchar(20), note varchar(20))",
                             none);
        tr.Commit();
    }
    VIBTransactionGuard tr(db);
    // One execute block inserts every row on the server, ids 1 through rowCount; with rowCount 0
    // or less the loop inserts nothing. For i = 4 the row gets amount 4.25, a stamp four seconds
    // after the base and a NULL note.
    db.ExecuteStatementW(tr.Get(),
                         L"execute block as declare i integer = 1; begin while (i <= " + std::to_wstring(rowCount) +
                             L") do begin insert into report_rows values (:i, 'Строка ' || :i, :i + 0.25, "
                             L"dateadd(:i second to timestamp '2024-03-05 07:08:09'), "
                             L"cast('PIC-' || :i as blob sub_type 0), 'image/png', "
                             L"iif(mod(:i, 2) = 1, 'n' || :i, null)); i = i + 1; end end",
                         none);
    tr.Commit();
}

}  // namespace testing_support
