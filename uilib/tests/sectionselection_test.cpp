// The chosen way sections: their order, clearing and the sorted adding of
// many.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "uilib/sectionselection.h"

namespace sectionselection_test {

namespace {

// Each section is one km long from km, m, and only direction, way and start decide its place in
// the order.
VSelectedSection Section(const std::wstring& direction, const std::wstring& way, int32_t km, float m)
{
    VSelectedSection s;
    s.directionCode = direction;
    s.wayCode = way;
    s.range.start = VWayCoord(km, m);
    s.range.end = VWayCoord(km + 1, m);
    return s;
}

std::vector<std::wstring> Keys(const VSectionSelection& selection)
{
    std::vector<std::wstring> keys;
    // Metres are kept as tenths, so 10 km 0.5 m gives 5 and differs from 10 km 0 m without any
    // float text.
    for (const VSelectedSection& s : selection.sections)
        keys.push_back(s.directionCode + L"|" + s.wayCode + L"|" + std::to_wstring(s.range.start.km) + L"|" +
                       std::to_wstring(static_cast<int>(s.range.start.m * 10)));
    return keys;
}

// Direction, then way (UTF-16 units: Latin before Cyrillic, a prefix
// first, upper before lower case), then start km, then start m.
TEST(SectionSelection, OrderOfSections)
{
    // Way 10 at km -5 comes after way 1 at km 11, so the way is compared before the km.
    const std::vector<VSelectedSection> sorted = {
        Section(L"10301", L"1", 10, 0),  Section(L"10301", L"1", 10, 0.5f), Section(L"10301", L"1", 11, 0),
        Section(L"10301", L"10", -5, 0), Section(L"10301", L"B", 0, 0),     Section(L"10301", L"b", 0, 0),
        Section(L"10301", L"Б", 0, 0),   Section(L"10302", L"1", 0, 0),     Section(L"1030Z", L"1", 0, 0),
        Section(L"1030Ж", L"1", 0, 0),
    };
    std::vector<VSelectedSection> shuffled = sorted;
    // A fixed seed makes the 20 shuffles repeatable. Each round checks that adding one section at
    // a time and adding a whole vector give the same order.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        VSectionSelection one;
        for (const VSelectedSection& s : shuffled)
            one.Add(s);
        VSectionSelection many;
        many.Add(shuffled);
        VSectionSelection expected;
        expected.sections = sorted;
        EXPECT_EQ(Keys(one), Keys(expected));
        EXPECT_EQ(Keys(many), Keys(expected));
    }
}

// Clear empties sections and resets wayType to -1, but keeps the name.
TEST(SectionSelection, ClearKeepsTheName)
{
    VSectionSelection selection;
    selection.name = L"Набор";
    selection.Add(Section(L"1", L"1", 1, 0));
    selection.SetWayType(2);
    selection.Clear();
    EXPECT_TRUE(selection.sections.empty());
    EXPECT_EQ(selection.wayType, -1);
    EXPECT_EQ(selection.name, L"Набор");
}

}  // namespace

}  // namespace sectionselection_test
