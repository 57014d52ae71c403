#pragma once

// The way sections a choice in a railway-structure tree stands for: each
// with its direction code, way code and railway range, kept sorted by
// direction code and way code (by their UTF-16 code units, a proper prefix
// first), then start kilometre and start metre; and the way type of the
// choice (-1: none). Plain code: the trees fill it, the host reads it.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/waycoord.h"

// One chosen way section. The range is a VRideSection: 20, start, end.
struct VSelectedSection {
    std::wstring directionCode;
    std::wstring wayCode;
    VRideSection range;
};

// The order of the selection: direction code, way code, start km, start m.
bool SelectedSectionLess(const VSelectedSection& a, const VSelectedSection& b);

class VSectionSelection {
public:
    // In the section-set tree the name of the set last selected whole;
    // empty in the other trees. Clear keeps it.
    std::wstring name;
    std::vector<VSelectedSection> sections;
    int32_t wayType = -1;

    // Empties the sections and sets the way type to -1.
    void Clear();
    // Adds one section where the order puts it.
    void Add(const VSelectedSection& section);
    // Adds many: appended, then sorted once (the same sections in the same
    // order as adding them one by one, without sorting the whole list again
    // for each).
    void Add(const std::vector<VSelectedSection>& more);
    void SetWayType(int32_t type) { wayType = type; }
};
