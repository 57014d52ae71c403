#include "uilib/sectionselection.h"

#include <algorithm>

#include "calclib/dataset/headeraddon.h"

bool SelectedSectionLess(const VSelectedSection& a, const VSelectedSection& b)
{
    const VUtf16KeyLess less;
    if (a.directionCode != b.directionCode)
        return less(a.directionCode, b.directionCode);
    if (a.wayCode != b.wayCode)
        return less(a.wayCode, b.wayCode);
    if (a.range.start.km != b.range.start.km)
        return a.range.start.km < b.range.start.km;
    return a.range.start.m < b.range.start.m;
}

void VSectionSelection::Clear()
{
    sections.clear();
    wayType = -1;
}

void VSectionSelection::Add(const VSelectedSection& section)
{
    sections.insert(std::upper_bound(sections.begin(), sections.end(), section, SelectedSectionLess), section);
}

void VSectionSelection::Add(const std::vector<VSelectedSection>& more)
{
    sections.insert(sections.end(), more.begin(), more.end());
    std::stable_sort(sections.begin(), sections.end(), SelectedSectionLess);
}
