#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The kinds of graph element a description's graph may be ("type" of a
// "static_graph"): each code with the Russian name the set-up dialog offers.
// A constant table, complete before the program's first line runs.
class VGraphKindTable {
public:
    struct Row {
        std::wstring_view code;
        std::wstring_view name;
    };
    static constexpr std::size_t kCount = 23;

    const std::array<Row, kCount>& GetRows() const { return rows_; }
    // The code of the display name, the empty fallback for a name not in the
    // table (letter case counts).
    std::wstring GetCode(std::wstring_view name) const;
    // The display name of the code, the empty fallback for a code not in
    // the table.
    std::wstring GetName(std::wstring_view code) const;

    static const VGraphKindTable& Instance();

private:
    static const std::array<Row, kCount> rows_;
};
