/*
 * Tests VDataTree as an ordered map from names to typed VDataValue entries. Typed getters return
 * the default instead of converting, and setters replace a whole value but keep its place.
 * Insertion order and name look-up survive copy, move, growth and clearing, and stored values keep
 * their addresses as the tree grows. Further cases cover sorting by UTF-16 code units, time, speed
 * and coordinate values, the TryGet methods that parse text, and the helpers that build and
 * extract numbered list items.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/datatree.h"

namespace datatree_test {

namespace {

// Returns the names in the order iteration yields them, so tests can check insertion order.
std::vector<std::wstring> NamesInOrder(const VDataTree& tree)
{
    std::vector<std::wstring> names;
    for (const auto& [name, value] : tree)
        names.push_back(name);
    return names;
}

TEST(DataTree, GettersNeverConvertBetweenTypes)
{
    VDataTree t;
    t.SetDouble(L"d", 2.5);
    t.SetInt64(L"i", -7);
    t.SetString(L"s", L"1");
    t.SetBool(L"b", true);

    EXPECT_EQ(t.GetDouble(L"d", 0), 2.5);
    // A double asked for as an int64 gives the default 42, not 2.
    EXPECT_EQ(t.GetInt64(L"d", 42), 42);
    EXPECT_EQ(t.GetInt64(L"i", 0), -7);
    EXPECT_EQ(t.GetDouble(L"i", 1.25), 1.25);
    // GetBool reads an int64 as a truth value, so -7 counts as true.
    EXPECT_TRUE(t.GetBool(L"i", false));
    EXPECT_FALSE(t.GetBool(L"s", false));  // text "1" is not a bool
    EXPECT_TRUE(t.GetBool(L"b", false));
    // SetBool stores an Int64, so reading it as an int64 gives 1, and the next line checks the
    // type.
    EXPECT_EQ(t.GetInt64(L"b", 5), 1);
    EXPECT_EQ(t.GetChild(L"b").type, VDataValue::Int64);

    const std::wstring def = L"def";
    EXPECT_EQ(t.GetString(L"i", def), def);
    EXPECT_EQ(t.GetString(L"s", def), L"1");
    // A missing name gives a reference to an empty string rather than failing.
    EXPECT_EQ(t.GetStringRef(L"missing"), L"");
    EXPECT_TRUE(t.HasString(L"s"));
    EXPECT_FALSE(t.HasString(L"d"));
    EXPECT_FALSE(t.HasString(L"missing"));

    EXPECT_FALSE(t.HasChild(L"missing"));
    // A missing child comes back as an Undefined value, so callers can test IsDefined instead of
    // checking for existence first.
    EXPECT_EQ(t.GetChild(L"missing").type, VDataValue::Undefined);
    EXPECT_FALSE(t.GetChild(L"missing").IsDefined());
    EXPECT_EQ(t.GetCount(), 4u);
}

TEST(DataTree, SetterReplacesWholeValueInPlace)
{
    VDataTree t;
    t.SetString(L"a", L"x");
    t.SetDouble(L"b", 1);
    t.SetInt64(L"a", 3);  // the name keeps its place
    t.SetString(L"c", L"z");

    EXPECT_EQ(NamesInOrder(t), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    const VDataValue& a = t.GetChild(L"a");
    EXPECT_EQ(a.type, VDataValue::Int64);
    EXPECT_EQ(a.integer, 3);
    EXPECT_EQ(a.text, L"");  // the old text is gone

    t.SetString(L"b", L"text");
    // Replacing a double with a text also zeroes real, so no field of the old value remains.
    EXPECT_EQ(t.GetChild(L"b").real, 0.0);
    EXPECT_EQ(t.GetCount(), 3u);

    t.ClearChildren();
    EXPECT_EQ(t.GetCount(), 0u);
    EXPECT_FALSE(t.HasChild(L"a"));
    EXPECT_EQ(t.begin(), t.end());
}

TEST(DataTree, InsertionOrderSurvivesCopiesAndManyNames)
{
    VDataTree t;
    // Names go in from k999 down to k0, so insertion order is the reverse of numeric order, and a
    // copy that reordered them would fail.
    for (int i = 999; i >= 0; --i)
        t.SetInt64(L"k" + std::to_wstring(i), i);
    VDataTree copy(t);
    VDataTree assigned;
    assigned.SetString(L"old", L"gone");
    assigned = t;
    t.SetInt64(L"k5", -1);  // copies are independent

    std::vector<std::wstring> expected;
    for (int i = 999; i >= 0; --i)
        expected.push_back(L"k" + std::to_wstring(i));
    EXPECT_EQ(NamesInOrder(copy), expected);
    EXPECT_EQ(NamesInOrder(assigned), expected);
    // The copy still holds 5, even though the original's k5 was set to -1.
    EXPECT_EQ(copy.GetInt64(L"k5", 0), 5);
    EXPECT_FALSE(assigned.HasChild(L"old"));

    VDataTree moved(std::move(copy));
    EXPECT_EQ(NamesInOrder(moved), expected);
    EXPECT_EQ(moved.GetInt64(L"k999", 0), 999);

    // The index of a moved tree still finds every name, short names kept
    // inside the string included, and takes new ones.
    VDataTree target;
    target.SetInt64(L"x", 1);
    // Move assignment drops target's own x and takes over all of moved's names.
    target = std::move(moved);
    EXPECT_FALSE(target.HasChild(L"x"));
    for (int i : {0, 5, 500, 999})
        EXPECT_EQ(target.GetInt64(L"k" + std::to_wstring(i), -1), i);
    // Setting an existing name replaces its value; a new name adds one entry, making 1000 + 1, and
    // goes last.
    target.SetInt64(L"k5", 55);
    target.SetInt64(L"new", 7);
    EXPECT_EQ(target.GetCount(), 1001u);
    EXPECT_EQ(target.GetInt64(L"k5", 0), 55);
    EXPECT_EQ(NamesInOrder(target).back(), L"new");
}

TEST(DataTree, ValuesStayPutWhileTheTreeGrows)
{
    // Readers keep references to stored values while a tree is filled; the
    // entries never move, across the look-up being sized in advance or grown.
    VDataTree t;
    t.SetString(L"first", L"text that lives on the heap");
    // Both references are taken before 2000 more entries are added and Reserve is called; the
    // checks below compare their addresses afterwards.
    const std::wstring& first = t.GetStringRef(L"first");
    const VDataValue* firstValue = &t.GetChild(L"first");
    // Reserves 600 slots while 2000 entries follow, so the tree must still grow past its reserved
    // size.
    t.Reserve(600);
    for (int i = 0; i < 2000; ++i) {
        t.SetInt64(L"item." + std::to_wstring(i), i);
        if (i == 1000)
            t.Reserve(10);  // smaller than the tree: nothing to do
    }
    EXPECT_EQ(&t.GetChild(L"first"), firstValue);
    EXPECT_EQ(&t.GetStringRef(L"first"), &first);
    EXPECT_EQ(first, L"text that lives on the heap");
    EXPECT_EQ(t.GetCount(), 2001u);
    // Starts at -1 to skip the first entry, the text. The rest must run item.0 to item.1999 in
    // order, leaving expected at 2000.
    int64_t expected = -1;
    for (const auto& [name, value] : t) {
        if (expected >= 0) {
            EXPECT_EQ(name, L"item." + std::to_wstring(expected));
            EXPECT_EQ(value.integer, expected);
        }
        ++expected;
    }
    EXPECT_EQ(expected, 2000);
    // A few names from the start, the middle and the end, each found with its own value after all
    // the growth.
    for (int i : {0, 7, 8, 23, 24, 1999})
        EXPECT_EQ(t.GetInt64(L"item." + std::to_wstring(i), -1), i);
}

TEST(DataTree, LookUpsInAnyOrderFindTheRightValues)
{
    // Names read in stored order are found from the last one found; any
    // other order, a missing name, a replaced value, a cleared or moved tree
    // must still give the right answer.
    VDataTree t;
    for (int i = 0; i < 50; ++i)
        t.SetInt64(L"n." + std::to_wstring(i), i);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(t.GetInt64(L"n." + std::to_wstring(i), -1), i);
    // Reading backwards in steps of 3 departs from the stored order that look-ups follow most
    // cheaply.
    for (int i = 49; i >= 0; i -= 3)
        EXPECT_EQ(t.GetInt64(L"n." + std::to_wstring(i), -1), i);
    EXPECT_EQ(t.GetInt64(L"n.7", -1), 7);
    // A name past the end is missing, and the look-up right after it still finds n.8.
    EXPECT_FALSE(t.HasChild(L"n.50"));
    EXPECT_EQ(t.GetInt64(L"n.8", -1), 8);
    // A replaced value reads back as the new one, not the one found earlier.
    t.SetInt64(L"n.9", 90);
    EXPECT_EQ(t.GetInt64(L"n.9", -1), 90);

    VDataTree moved(std::move(t));
    EXPECT_EQ(moved.GetInt64(L"n.10", -1), 10);
    // After the move, t no longer reports n.11.
    EXPECT_FALSE(t.HasChild(L"n.11"));
    VDataTree target;
    target.SetInt64(L"other", 1);
    // target has done a look-up of its own before the move assignment, so that state must not
    // survive it.
    EXPECT_EQ(target.GetInt64(L"other", -1), 1);
    target = std::move(moved);
    EXPECT_EQ(target.GetInt64(L"n.0", -1), 0);
    EXPECT_FALSE(target.HasChild(L"other"));
    // After ClearChildren a name is missing, and it can then be added again.
    target.ClearChildren();
    EXPECT_FALSE(target.HasChild(L"n.1"));
    target.SetInt64(L"n.1", 11);
    EXPECT_EQ(target.GetInt64(L"n.1", -1), 11);
}

TEST(DataTree, SortedNamesFollowUtf16CodeUnits)
{
    VDataTree t;
    t.SetInt64(L"b", 1);
    t.SetInt64(L"B", 1);
    t.SetInt64(L"\uFF21", 1);       // fullwidth A, U+FF21
    t.SetInt64(L"\U0001F600", 1);   // above U+FFFF: a surrogate pair in UTF-16
    t.SetInt64(L"a", 1);
    t.SetInt64(L"я", 1);
    // U+1F600 is the surrogate pair starting 0xD83D in UTF-16, which is below 0xFF21, so it sorts
    // before fullwidth A even though its code point is larger. Uppercase B (0x42) precedes a
    // (0x61).
    EXPECT_EQ(t.GetSortedNames(),
              (std::vector<std::wstring>{L"B", L"a", L"b", L"я", L"\U0001F600", L"\uFF21"}));
}

TEST(DataTree, TimeValues)
{
    VDataTree t;
    // A time built from a time64_t with 250 milliseconds added, to show that SetTime keeps the
    // millisecond field.
    VTime when(static_cast<time64_t>(1700000000));
    when.millisecond = 250;
    t.SetTime(L"t", when);
    t.SetString(L"s", L"x");
    EXPECT_EQ(t.GetTime(L"t"), when);
    // A text or a missing name gives an empty time with year 0.
    EXPECT_TRUE(t.GetTime(L"s").IsEmpty());
    EXPECT_TRUE(t.GetTime(L"missing").IsEmpty());
    EXPECT_EQ(t.GetTime(L"missing").year, 0);

    t.SetString(L"t", L"now text");  // the old time does not linger
    EXPECT_EQ(t.GetChild(L"t").time.year, 0);
    // A default VDataValue also has a zero year.
    EXPECT_EQ(VDataValue().time.year, 0);
}

TEST(DataTree, SpeedsAndCoordinates)
{
    VDataTree t;
    VSpeeds speeds(VSpeed(120), VSpeed(80));
    t.SetSpeeds(L"v", speeds);
    t.SetWayCoord(L"c", VWayCoord(712, 345.5f));
    EXPECT_EQ(t.GetSpeeds(L"v"), speeds);
    EXPECT_EQ(t.GetWayCoord(L"c"), VWayCoord(712, 345.5f));
    // Asking the wrong type, as with speeds from a coordinate or a coordinate from speeds, gives
    // an empty or default result.
    EXPECT_TRUE(t.GetSpeeds(L"c").empty());
    EXPECT_EQ(t.GetWayCoord(L"v"), VWayCoord());
    EXPECT_TRUE(t.GetSpeeds(L"missing").empty());

    // A copy owns its own speed map.
    VDataTree copy(t);
    speeds.SetSpeed(0, VSpeed(60));
    t.SetSpeeds(L"v", speeds);
    // Changing and storing the original's speeds must leave the copy at 120.
    EXPECT_EQ(copy.GetSpeeds(L"v").GetSpeed(0), VSpeed(120));

    // A text over a speed set leaves no speeds behind.
    t.SetString(L"v", L"x");
    EXPECT_EQ(t.GetChild(L"v").type, VDataValue::String);
    EXPECT_TRUE(t.GetChild(L"v").speeds.empty());
    EXPECT_EQ(t.GetChild(L"v").coordinate, VWayCoord());
}

TEST(DataTree, RecCount)
{
    VDataTree t;
    EXPECT_EQ(t.GetRecCount(), 0);
    t.SetString(L"recCount", L"5");
    // A text named recCount does not count; GetRecCount reads only the Int64 entry that
    // SetRecCount stores.
    EXPECT_EQ(t.GetRecCount(), 0);
    t.SetRecCount(5);
    EXPECT_EQ(t.GetRecCount(), 5);
    EXPECT_EQ(t.GetChild(L"recCount").type, VDataValue::Int64);
}

struct TryGetCase {
    const wchar_t* text;  // nullptr: the name is missing
    bool intResult;
    int intValue;
    bool boolResult;
    bool boolValue;
};

TEST(DataTree, TryGettersReadNumbersFromTextsOnly)
{
    // Defaults: int 77, bool true.
    const TryGetCase cases[] = {
        {L"12", true, 12, true, true},
        {L"  -3", true, -3, true, true},
        {L"0", true, 0, true, false},
        {L"1", true, 1, true, true},
        {L"2", true, 2, true, true},
        {L"7 ; note", true, 7, true, true},
        {L"abc", false, 77, false, true},
        {L"", false, 77, false, true},
        {L"   ", false, 77, false, true},
        {L"Да", false, 77, false, true},
        {L"99999999999", false, 77, true, true},  // does not fit an int
        {nullptr, false, 77, false, true},
    };
    // Each row starts i at -100 and b at false, so a failed read is seen to store the default, 77
    // or true. A number too large for int fails TryGetInt yet still reads as true for TryGetBool,
    // and "0" alone gives false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : L"<missing>");
        VDataTree t;
        if (c.text)
            t.SetString(L"k", c.text);
        int i = -100;
        EXPECT_EQ(t.TryGetInt(L"k", &i, 77), c.intResult);
        EXPECT_EQ(i, c.intValue);
        bool b = false;
        EXPECT_EQ(t.TryGetBool(L"k", &b, true), c.boolResult);
        EXPECT_EQ(b, c.boolValue);
        // With a null output pointer the methods still report whether the text parses.
        EXPECT_EQ(t.TryGetInt(L"k", nullptr, 77), c.intResult);
        EXPECT_EQ(t.TryGetBool(L"k", nullptr, true), c.boolResult);
    }

    VDataTree t;
    t.SetInt64(L"n", 5);  // numbers are read from texts only
    int i = 0;
    EXPECT_FALSE(t.TryGetInt(L"n", &i, 9));
    // On failure the default 9 is written into i.
    EXPECT_EQ(i, 9);
}

TEST(DataTree, TryGetString)
{
    VDataTree t;
    t.SetString(L"s", L"value");
    t.SetDouble(L"d", 1);
    std::wstring out = L"before";
    EXPECT_TRUE(t.TryGetString(L"s", &out, L"def"));
    EXPECT_EQ(out, L"value");
    EXPECT_FALSE(t.TryGetString(L"d", &out, L"def"));
    EXPECT_EQ(out, L"def");
    EXPECT_FALSE(t.TryGetString(L"missing", nullptr, L"def"));
    std::wstring self = L"self";
    // The default is the same variable as the output: on failure it keeps its value, and on
    // success it takes the stored text.
    EXPECT_FALSE(t.TryGetString(L"missing", &self, self));
    EXPECT_EQ(self, L"self");
    EXPECT_TRUE(t.TryGetString(L"s", &self, self));
    EXPECT_EQ(self, L"value");
}

TEST(DataTree, ListKeysAndItems)
{
    // MakeListKey joins the parts with dots and leaves out empty ones, so ("", 3, "km") gives
    // "3.km"; the full 64-bit maximum is written in decimal.
    EXPECT_EQ(VDataTree::MakeListKey(L"pk", 3, L"km"), L"pk.3.km");
    EXPECT_EQ(VDataTree::MakeListKey(L"", 3, L"km"), L"3.km");
    EXPECT_EQ(VDataTree::MakeListKey(L"pk", 3, L""), L"pk.3");
    EXPECT_EQ(VDataTree::MakeListKey(L"", 0, L""), L"0");
    EXPECT_EQ(VDataTree::MakeListKey(L"a", 1020, L"b"), L"a.1020.b");
    EXPECT_EQ(VDataTree::MakeListKey(L"a", UINT64_MAX, L""), L"a.18446744073709551615");
    EXPECT_EQ(VDataTree::MakeFieldKey(L"crvFact.curvePlanList", L"recCount"), L"crvFact.curvePlanList.recCount");

    VDataTree item;
    item.SetInt64(L"km", 12);
    item.SetString(L"", L"whole");
    VDataTree list;
    list.SetString(L"2.km", L"kept");  // an existing name keeps its value
    list.AddListItem(2, item);
    // The item's empty name maps to the bare index "2", while "2.km" already existed and keeps
    // both its place and its text.
    EXPECT_EQ(NamesInOrder(list), (std::vector<std::wstring>{L"2.km", L"2"}));
    EXPECT_EQ(list.GetStringRef(L"2.km"), L"kept");
    EXPECT_EQ(list.GetStringRef(L"2"), L"whole");

    VDataTree other;
    other.SetInt64(L"km", 99);
    list.AddListItem(1, other);
    list.AddListItem(10, other);
    list.AddListItem(11, other);

    // GetListItem strips the "2." prefix and gives back "km" and the empty name in stored order.
    VDataTree back = list.GetListItem(2);
    EXPECT_EQ(NamesInOrder(back), (std::vector<std::wstring>{L"km", L""}));
    EXPECT_EQ(back.GetStringRef(L""), L"whole");

    VDataTree one = list.GetListItem(1);  // not "10.km" nor "11.km"
    EXPECT_EQ(one.GetCount(), 1u);
    EXPECT_EQ(one.GetInt64(L"km", 0), 99);
    // An index with no entries gives an empty tree.
    EXPECT_EQ(list.GetListItem(7).GetCount(), 0u);
}

}  // namespace

}  // namespace datatree_test
