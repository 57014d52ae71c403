/*
 * Implements the load frame. Run executes one statement at a time into the shared result and
 * remembers its text and whether it failed. The Read helpers turn fields of that result into
 * coordinates, texts, numbers and dates. Failures reach the VAprinfo's message through
 * ReportError, and ReportBadRow names the last statement and the row.
 */
#include "calclib/aprload/loadframe.h"

#include "baselib/encoding.h"
#include "baselib/exception.h"

#include <cstdint>
#include <stdexcept>

#include <ibase.h>
#include "calclib/aprload/aprload.h"

VAprinfoLoadFrame::VAprinfoLoadFrame(VAprinfo& apr, VIBDatabase& db, VIBTransaction& transaction, int64_t wayId,
                                     const VTime& date)
    : apr_(apr), db_(db), transaction_(transaction), wayId_(wayId), date_(date)
{
}

uint64_t VAprinfoLoadFrame::Run(const std::wstring& sql, const VIBParameters& parameters)
{
    // statement_ is saved first so ReportBadRow can name it. failed_ is reset so that a new
    // success clears an earlier failure.
    statement_ = sql;
    failed_ = false;
    try {
        db_.ExecuteStatementW(transaction_, sql, result_, parameters);
        return result_.GetRowCount();
    } catch (...) {
        failed_ = true;
        ReportError(MakeDbErrorText(sql, db_.GetErrorTextW()) + L"\n");
        return 0;
    }
}

std::wstring VAprinfoLoadFrame::PeriodFilter(const std::wstring& alias, VIBParameters& parameters) const
{
    return MakePeriodFilter(alias, date_, wayId_, parameters);
}

uint64_t VAprinfoLoadFrame::RunForPeriod(const std::wstring& head, const std::wstring& tail)
{
    VIBParameters parameters;
    const std::wstring filter = PeriodFilter(L"p", parameters);
    return Run(head + L"where " + filter + tail, parameters);
}

double VAprinfoLoadFrame::ReadAbsCoord(uint64_t row, uint64_t kmColumn, uint64_t metreColumn) const
{
    return apr_.GetAbsCoord(ReadWayCoord(result_, row, kmColumn, metreColumn), false);
}

std::wstring VAprinfoLoadFrame::ReadString(uint64_t row, uint64_t column) const
{
    return result_.GetField(row, column).GetString(std::locale::classic());
}

int32_t VAprinfoLoadFrame::ReadInt32(uint64_t row, uint64_t column) const
{
    const VIBValue& value = result_.GetField(row, column);
    // Codes kept as texts (a road's code) are read as the numbers they hold;
    // a text that is not one makes the row unreadable.
    const int type = value.GetType() & ~1;
    if ((type == SQL_TEXT || type == SQL_VARYING) && !value.IsNull()) {
        const std::wstring text = value.GetString(std::locale::classic());
        size_t used = 0;
        // stoll skips leading spaces and throws invalid_argument if no digits start the text.
        // Worked case: "12 " gives 12, "12a" is rejected below, and 3000000000 fails the range
        // check. Every one of these throws a std::exception, so ReadRows skips the row.
        const long long number = std::stoll(text, &used);
        if (text.find_first_not_of(L' ', used) != std::wstring::npos)
            throw std::invalid_argument("not a number: " + WStringToString(text));
        if (number < INT32_MIN || number > INT32_MAX)
            throw std::out_of_range("beyond 32 bits: " + WStringToString(text));
        return static_cast<int32_t>(number);
    }
    return static_cast<int32_t>(value.GetInteger());
}

VTime VAprinfoLoadFrame::ReadDate(uint64_t row, uint64_t column) const
{
    return VTime(result_.GetField(row, column).GetDateTime());
}

void VAprinfoLoadFrame::ReportError(const std::wstring& text)
{
    apr_.message += text;
    apr_.error = true;
}

void VAprinfoLoadFrame::ReportBadRow(uint64_t row, const std::exception& e)
{
    // row + 1 makes the row number in the report count from 1.
    ReportError(MakeDbErrorText(statement_, L"Строка " + std::to_wstring(row + 1) +
                                                L" пропущена: " + DescribeException(e)) +
                L"\n");
}

std::wstring DescribeException(const std::exception& e)
{
    if (const auto* v = dynamic_cast<const VException*>(&e))
        return v->Format();
    return StringToWString(e.what());
}

std::tm ToDateTm(const VTime& date)
{
    // The struct is zeroed first, so the time fields are 0. The year is stored as an offset from
    // 1900, and the month counts from 0.
    std::tm t{};
    t.tm_year = date.year - 1900;
    t.tm_mon = date.month - 1;
    t.tm_mday = date.day;
    return t;
}
