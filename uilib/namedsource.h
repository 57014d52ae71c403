#pragma once

// The source of data two set-up dialogs offer (datasourcedialogs.h): a
// choice whose entries 0, 1 and 2 are fixed sources and whose further
// entries are named sources, entry k + 3 being source k. Plain code.

#include <string>
#include <vector>

struct VNamedSource {
    std::wstring name;
    std::wstring value;
};

// The chosen source: mode 0, 1 or 2 for a fixed entry; mode 3 for a named
// source, with copies of its name and value.
struct VSourceChoice {
    int mode = 0;
    std::wstring name;
    std::wstring value;
};

// The source of a choice's selection; false, changing nothing, when the
// selection names no entry (nothing chosen, or past the named sources).
bool ResolveSourceChoice(int selection, const std::vector<VNamedSource>& sources, VSourceChoice& choice);
