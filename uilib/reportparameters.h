#pragma once

// The rows the report parameter grid shows for one report, and the check of
// a value typed into one, as plain code.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VIBDatabase;
class VXMLReportBuilder;

struct VReportParameterRow {
    // The parameter's description, its label in the grid.
    std::wstring label;
    std::wstring value;
    // The values it may take (its query's rows or its list); empty: any
    // text.
    std::vector<std::wstring> choices;
};

// Every parameter of the report in order, its choices asked on the
// connection; what the builder or the query throws is passed on.
std::vector<VReportParameterRow> ReadReportParameterRows(const VXMLReportBuilder& report,
                                                         const std::shared_ptr<VIBDatabase>& database);

// Why a value typed for a parameter is refused, nullopt when it is taken: a
// text longer than the builder takes, or one outside the parameter's
// choices.
std::optional<std::wstring> CheckReportParameterValue(const VReportParameterRow& row, const std::wstring& value);
