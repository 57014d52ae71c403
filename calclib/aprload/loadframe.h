#pragma once

// The frame every section of the a-priori load shares: one statement at a
// time in the load's transaction into one reused result, a failing
// statement recorded in the a-priori data's message instead of ending the
// load, and the rows read one by one so that a row that cannot be read is
// reported and skipped while its neighbours are still loaded.

#include <cstdint>
#include <exception>
#include <string>

#include "baselib/vtime.h"
#include "calclib/aprinfo/aprinfo.h"
#include "dblib/dblib.h"

class VAprinfoLoadFrame {
public:
    VAprinfoLoadFrame(VAprinfo& apr, VIBDatabase& db, VIBTransaction& transaction, int64_t wayId, const VTime& date);

    VAprinfo& Apr() { return apr_; }
    VIBDatabase& Db() { return db_; }
    VIBTransaction& Transaction() { return transaction_; }
    int64_t WayId() const { return wayId_; }
    const VTime& Date() const { return date_; }

    // Runs the statement into the shared result and gives its row count. A
    // failure appends the database error text of the statement with a line
    // feed to message, sets error and counts as no rows.
    uint64_t Run(const std::wstring& sql, const VIBParameters& parameters = VIBParameters());
    // The filter of a table of periods for the way and the date, its values
    // added to parameters.
    std::wstring PeriodFilter(const std::wstring& alias, VIBParameters& parameters) const;
    // Runs head + "where " + the filter of the periods aliased "p" + tail,
    // the filter's values bound.
    uint64_t RunForPeriod(const std::wstring& head, const std::wstring& tail);

    const VIBDataHandlerParameter& Result() const { return result_; }
    uint64_t RowCount() const { return failed_ ? 0 : result_.GetRowCount(); }
    const std::wstring& Statement() const { return statement_; }

    // Calls read(row) for every row of the last result. A row whose reading
    // throws is skipped: the statement's error text naming the row and the
    // failure, then a line feed, go to message and error is set. read must
    // change nothing before its last read of a value.
    template <class Read>
    void ReadRows(Read read)
    {
        const uint64_t count = failed_ ? 0 : result_.GetRowCount();
        for (uint64_t row = 0; row < count; ++row) {
            try {
                read(row);
            } catch (const std::exception& e) {
                ReportBadRow(row, e);
            }
        }
    }

    // Absolute coordinate of a km column and a metre column of a row.
    double ReadAbsCoord(uint64_t row, uint64_t kmColumn, uint64_t metreColumn) const;
    std::wstring ReadString(uint64_t row, uint64_t column) const;
    int32_t ReadInt32(uint64_t row, uint64_t column) const;
    VTime ReadDate(uint64_t row, uint64_t column) const;

    // Appends to message and sets error.
    void ReportError(const std::wstring& text);

private:
    void ReportBadRow(uint64_t row, const std::exception& e);

    VAprinfo& apr_;
    VIBDatabase& db_;
    VIBTransaction& transaction_;
    int64_t wayId_;
    VTime date_;
    VIBDataHandlerParameter result_;
    std::wstring statement_;
    bool failed_ = false;
};

// The text of a failure for the operator: a program exception's description
// and details, any other exception's message.
std::wstring DescribeException(const std::exception& e);

// -1, 0 or 1 by the sign of a side code.
inline int SideSign(int64_t side) { return side < 0 ? -1 : (side > 0 ? 1 : 0); }

// A date for a DATE parameter.
std::tm ToDateTm(const VTime& date);
