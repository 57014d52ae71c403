#pragma once

// Lists of key=value pairs as templates write them: "Да=1;Нет=0". Entries
// are separated by ";" (empty entries skipped); each must split at "=" into
// exactly two pieces, both trimmed of white space; the first entry of a key
// wins. A malformed list is a runtime error "Ошибка разбора строки: " with
// the whole text, in the program's location form.

#include <map>
#include <string>
#include <vector>

// Orders wide texts by their upper-case letters.
struct VCaseInsensitiveLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// Substitution lists of template parameters.
std::map<std::wstring, std::wstring> ParseKeyValueList(const std::wstring& text);

// Column headings of a query preview ("NAME=Имя;KM=Километр"): the same
// syntax, with column names compared without regard to case.
std::map<std::wstring, std::wstring, VCaseInsensitiveLess> ParseColumnCaptions(const std::wstring& text);

// The pieces of a ";"-separated list as written: empty pieces kept, nothing
// trimmed.
std::vector<std::wstring> SplitList(const std::wstring& text);
