/*
 * Orders way sections and keeps a selection's list sorted by that order. Inserting one section
 * puts it after any equal ones. A bulk add appends and then stable-sorts, so equal sections keep
 * the order in which they arrived.
 */
#include "uilib/sectionselection.h"

#include <algorithm>

#include "baselib/utf16order.h"

// The end of the range is not compared, so two sections differing only in their end are equal.
bool SelectedSectionLess(const VSelectedSection& a, const VSelectedSection& b)
{
    if (const int order = CompareUtf16(a.directionCode, b.directionCode))
        return order < 0;
    if (const int order = CompareUtf16(a.wayCode, b.wayCode))
        return order < 0;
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
