/*
 * Builds the parameter grid's rows from a report builder and checks a typed value against one row,
 * without touching any window.
 */
#include "uilib/reportparameters.h"

#include <algorithm>

#include "reportlib/xmlreportbuilder.h"

std::vector<VReportParameterRow> ReadReportParameterRows(const VXMLReportBuilder& report,
                                                         const std::shared_ptr<VIBDatabase>& database)
{
    // Rows are indexed like the builder's parameters, so the grid writes row i back as parameter
    // i.
    std::vector<VReportParameterRow> rows(report.GetParameterCount());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].label = report.GetParameterDescription(i);
        rows[i].value = report.GetParameterValue(i);
        rows[i].choices = report.GetParameterChoices(i, database);
    }
    return rows;
}

std::optional<std::wstring> CheckReportParameterValue(const VReportParameterRow& row, const std::wstring& value)
{
    // The length check runs first, so a value that is both too long and outside the choices is
    // refused for its length.
    if (value.size() > kMaxParameterValue)
        return L"Значение параметра \"" + row.label + L"\" длиннее " + std::to_wstring(kMaxParameterValue) +
               L" знаков";
    // Matching is exact, letter case included. An empty choice list accepts any text within the
    // length limit.
    if (!row.choices.empty() && std::find(row.choices.begin(), row.choices.end(), value) == row.choices.end())
        return L"Значение \"" + value + L"\" параметра \"" + row.label + L"\" не из списка допустимых";
    return std::nullopt;
}
