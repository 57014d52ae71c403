/*
 * Turns a report template's chart element into a built VDBChart. Attribute lookups scan the
 * name-value lists in order, so when a name appears twice the first one wins. Sizes are checked
 * and converted before any graph is added, so a bad width or height fails before Build runs a
 * single query. The switches are set next, then one graph description per child that carries SQL.
 * Build comes last because it reads the switches and graphs already stored on the chart.
 */
#include "grlib/charttemplate.h"

#include <cerrno>
#include <cwchar>
#include <stdexcept>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "grlib/colour.h"

namespace {

// A linear search that returns a pointer into the list, valid while the attributes live, or null
// when the name is absent.
const std::wstring* Find(const VChartAttributes& attributes, const wchar_t* name)
{
    for (const auto& [key, value] : attributes)
        if (key == name)
            return &value;
    return nullptr;
}

std::wstring Get(const VChartAttributes& attributes, const wchar_t* name, const wchar_t* otherwise)
{
    const std::wstring* value = Find(attributes, name);
    return value != nullptr ? *value : std::wstring(otherwise);
}

// A size in whole pixels: blanks around a decimal number from 1 to the
// largest image side cairo draws. Anything else would reach the chart as a
// page cairo refuses only after the queries ran, or as one of billions of
// pixels.
double ParseSize(const VChartAttributes& attributes, const wchar_t* name, double otherwise)
{
    const std::wstring* text = Find(attributes, name);
    if (text == nullptr)
        return otherwise;
    const wchar_t* begin = text->c_str();
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but never clears it, so without this reset a stale value from
    // an earlier call would reject a good size.
    errno = 0;
    const long long value = std::wcstoll(begin, &end, 10);
    // wcstoll already skips leading blanks; this loop skips trailing ones, so " 640 " reads as 640
    // while "640px" stops at 'p' and is rejected.
    while (end != nullptr && *end != L'\0' && std::iswspace(static_cast<wint_t>(*end)))
        ++end;
    // This rejects empty text, text with no digits, leftover characters, overflow, zero, negatives
    // and anything over 32767; for example "0" and "40000" both throw.
    if (end == begin || end == nullptr || *end != L'\0' || errno != 0 || value <= 0 || value > 32767)
        throw MakeRuntimeError(WStringToUtf8(L"Неверное значение атрибута " + std::wstring(name) + L": " + *text),
                               __FILE__, __LINE__);
    return static_cast<double>(value);
}

void SetSwitch(const VChartAttributes& attributes, const wchar_t* name, VDBChart& chart,
               void (VDBChart::*set)(bool))
{
    // Only an exact "1" turns a switch on, so "true" or "yes" turns it off; an absent attribute
    // leaves the chart's default untouched.
    if (const std::wstring* value = Find(attributes, name))
        (chart.*set)(*value == L"1");
}

}  // namespace

std::unique_ptr<VDBChart> MakeChartFromTemplate(std::shared_ptr<VIBDatabase> database,
                                                std::shared_ptr<VIBTransaction> transaction,
                                                const VChartTemplate& chart)
{
    auto result = std::make_unique<VDBChart>(std::move(database), std::move(transaction));
    const VChartAttributes& a = chart.attributes;
    // Both sizes are parsed first, so an invalid one throws before any graph is described or any
    // query runs.
    const double width = ParseSize(a, L"width", 800);
    const double height = ParseSize(a, L"height", 600);
    const std::wstring title = Get(a, L"title", L"");
    SetSwitch(a, L"show_x_lines", *result, &VDBChart::SetShowXLines);
    SetSwitch(a, L"show_x_coord", *result, &VDBChart::SetShowXCoord);
    SetSwitch(a, L"show_y_lines", *result, &VDBChart::SetShowYLines);
    SetSwitch(a, L"show_y_coord", *result, &VDBChart::SetShowYCoord);
    for (const VChartTemplateGraph& graph : chart.graphs) {
        const std::wstring* sql = Find(graph.attributes, L"sql");
        // A graph child without sql is dropped rather than failing the whole chart.
        if (sql == nullptr)
            continue;
        result->AddGraph(VDBChartGraph(*sql, Get(graph.attributes, L"type", L"SQUARE"),
                                       Get(graph.attributes, L"legend", L""),
                                       ParseColour(Get(graph.attributes, L"color", L"0x00FF00FF")),
                                       ParseColour(Get(graph.attributes, L"fill_color", L"0x00FF0050")),
                                       graph.parameters));
    }
    // Build runs each graph's query and fits the axes; its exceptions propagate, and the partly
    // built chart is destroyed with result.
    result->Build(title, width, height);
    return result;
}
