#pragma once

#include <cstdint>
#include <span>

class VOptionSet;

// One option of a set's table: kind, key, default, description and the
// choices joined by ";" (an empty text: a free value).
struct VOptionRow {
    uint32_t kind;
    const wchar_t* key;
    const wchar_t* defaultValue;
    const wchar_t* description;
    const wchar_t* choices;
};

// One page of a set: its name (the group of its options) and its options in
// the order of the file and of the dialog.
struct VOptionPage {
    const wchar_t* name;
    std::span<const VOptionRow> rows;
};

std::span<const VOptionPage> GetCalcOptionTable();
std::span<const VOptionPage> GetReportOptionTable();
std::span<const VOptionPage> GetExportOptionTable();
std::span<const VOptionPage> GetDetectOptionTable();

// Registers the pages of a table in order and, after each page, its options
// with their defaults and their choices one by one.
void BuildOptionSet(VOptionSet& set, std::span<const VOptionPage> table);
