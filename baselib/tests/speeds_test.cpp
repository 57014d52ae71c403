/*
 * Tests speed sets keyed by train category: category names and bit flags, a single VSpeed with a
 * "not set" state and its comparisons, and VSpeeds with its max and min readers, limiting and
 * reducing operations, packing to and from a word array headed by a category mask, text forms,
 * copy-on-change sharing between copies, and equality over categories 0 to 13. It also covers
 * small helpers for directions, sides, ride kinds, half-open coordinate ranges, way coordinate
 * text and the byte layout of a mark file record.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "baselib/speeds.h"

namespace speeds_test {

namespace {

// Builds a set through SetSpeed one pair at a time, so tests can list entries in any order; how
// each entry is stored is left to SetSpeed.
VSpeeds Make(std::initializer_list<std::pair<VTrainCategory, int>> entries)
{
    VSpeeds s;
    for (auto [k, v] : entries)
        s.SetSpeed(k, v);
    return s;
}

TEST(TrainCategories, NamesBitsAndLists)
{
    struct Row {
        VTrainCategory k;
        const wchar_t* name;
        uint16_t bit;
    };
    // Bits follow category order except for category 10, which takes 0x2000, while 11 to 13 take
    // 0x0400 to 0x1000.
    const Row rows[] = {
        {0, L"пасс", 0x0001},          {1, L"груз", 0x0002},          {2, L"прж", 0x0004},
        {3, L"ср взв", 0x0008},        {4, L"сапсан", 0x0010},        {5, L"стриж", 0x0020},
        {6, L"ласточка", 0x0040},      {7, L"аллегро", 0x0080},       {8, L"аллегро с нк", 0x0100},
        {9, L"н.эксп.", 0x0200},       {10, L"тальго", 0x2000},       {11, L"груз. до 120", 0x0400},
        {12, L"груз. до 140", 0x0800}, {13, L"эксперимент", 0x1000},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(GetTrainCategoryName(r.k), r.name) << r.k;
        EXPECT_EQ(GetTrainCategoryBit(r.k), r.bit) << r.k;
    }
    // Category 14 and beyond have an empty name and bit 0, and so does 0xFFFF.
    EXPECT_EQ(GetTrainCategoryName(14), L"");
    EXPECT_EQ(GetTrainCategoryBit(14), 0);
    EXPECT_EQ(GetTrainCategoryBit(0xFFFF), 0);

    EXPECT_EQ(GetAllTrainCategories(), std::set<VTrainCategory>(ALL_TRAIN_CATEGORIES.begin(), ALL_TRAIN_CATEGORIES.end()));
    // Extended categories are 4 through 13, that is, every category except the four basic ones.
    EXPECT_EQ(GetExtendedTrainCategories(), (std::set<VTrainCategory>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

TEST(Speed, ComparisonsWithNotSet)
{
    // A default VSpeed is not set, while 0 is a real, set speed.
    const VSpeed none, s60(60), s80(80), zero(0);
    EXPECT_FALSE(none.IsSet());
    EXPECT_TRUE(zero.IsSet());
    EXPECT_EQ(none.ToString(), L"-");
    EXPECT_EQ(s80.ToString(), L"80");

    // A set speed is both less and greater than one that is not set.
    EXPECT_TRUE(s60 < none);
    EXPECT_TRUE(s60 > none);
    // With a not-set speed on the left, every comparison is false, including not set against not
    // set.
    EXPECT_FALSE(none < s60);
    EXPECT_FALSE(none > s60);
    EXPECT_FALSE(none < none);
    EXPECT_TRUE(s60 < s80);
    EXPECT_FALSE(s80 < s60);
    EXPECT_FALSE(s60 < s60);
    EXPECT_TRUE(s80 > 60);
    // Against a plain int, 80 > -1 holds while a not-set speed is not greater than 0.
    EXPECT_TRUE(s80 > -1);
    EXPECT_FALSE(none > 0);
    EXPECT_TRUE(none != s60);
    // VSpeed(-1) equals a default VSpeed, because -1 is the not-set value.
    EXPECT_FALSE(VSpeed(-1) != none);

    // Max returns a reference to one of its arguments: the set one when the other is not set,
    // otherwise the larger one, and b on a tie.
    EXPECT_EQ(&VSpeed::Max(none, s60), &s60);
    EXPECT_EQ(&VSpeed::Max(s60, none), &s60);
    EXPECT_EQ(&VSpeed::Max(s60, s80), &s80);
    EXPECT_EQ(&VSpeed::Max(s80, s60), &s80);
    const VSpeed other60(60);
    EXPECT_EQ(&VSpeed::Max(s60, other60), &other60);  // equal speeds give b
}

TEST(Speeds, Constructors)
{
    // Constructing from one VSpeed fills all 14 categories. Not-set entries are still present, so
    // size is 14, HasSpeed is false for each, and the set differs from an empty one.
    VSpeeds allNotSet{VSpeed()};
    EXPECT_EQ(allNotSet.size(), 14u);
    EXPECT_FALSE(allNotSet.GetMaxSpeed().IsSet());
    for (VTrainCategory k : ALL_TRAIN_CATEGORIES)
        EXPECT_FALSE(allNotSet.HasSpeed(k));
    EXPECT_TRUE(allNotSet != VSpeeds());
    VPackedSpeeds words{};
    // Pack returns the number of words it wrote. Not-set entries are left out, so this set packs
    // to a zero mask and 2 words.
    EXPECT_EQ(allNotSet.Pack(words), 2);
    EXPECT_EQ(words[0], 0);

    VSpeeds all{VSpeed(70)};
    for (VTrainCategory k : ALL_TRAIN_CATEGORIES)
        EXPECT_EQ(all.GetSpeed(k), VSpeed(70));

    // In the two-argument form, -1 leaves the passenger category absent, so only freight (category
    // 1) is stored.
    VSpeeds pf(-1, 90);
    EXPECT_EQ(pf.size(), 1u);
    EXPECT_EQ(pf.GetSpeed(1), VSpeed(90));

    // The four values go to categories 0, 1 and 2 and to every HIGH_SPEED_CATEGORIES entry;
    // category 3 is left absent.
    VSpeeds four(200, 90, 80, 250);
    EXPECT_EQ(four.GetSpeed(0), VSpeed(200));
    EXPECT_EQ(four.GetSpeed(2), VSpeed(80));
    // Categories 11 and 12 take the passenger speed capped at 120 and 140: passenger 200 gives 120
    // and 140, while passenger 100 gives 100 for both.
    EXPECT_EQ(four.GetSpeed(11), VSpeed(120));
    EXPECT_EQ(four.GetSpeed(12), VSpeed(140));
    for (VTrainCategory k : HIGH_SPEED_CATEGORIES)
        EXPECT_EQ(four.GetSpeed(k), VSpeed(250));
    EXPECT_FALSE(four.HasSpeed(3));

    // With only the passenger value given, the set holds category 0 plus the two derived
    // categories, 3 entries in all.
    VSpeeds slow(100, -1, -1, -1);
    EXPECT_EQ(slow.GetSpeed(11), VSpeed(100));
    EXPECT_EQ(slow.GetSpeed(12), VSpeed(100));
    EXPECT_EQ(slow.size(), 3u);
    EXPECT_EQ(VSpeeds(-1, 60, 50, -1).size(), 2u);
}

TEST(Speeds, EmptySetGivesSharedNotSet)
{
    // Every reader of an empty set returns a reference to the one shared object from
    // GetNotSetSpeed, so the test compares addresses, not just values.
    const VSpeeds empty;
    EXPECT_EQ(empty.ToString(), L"-/-");
    EXPECT_EQ(empty.ToShortString(), L"-/-");
    EXPECT_EQ(empty.ToCompactString(), L"-/-");
    EXPECT_EQ(&empty.GetMaxSpeed(), &GetNotSetSpeed());
    EXPECT_EQ(&empty.GetMinSpeed(), &GetNotSetSpeed());
    EXPECT_EQ(&empty.GetPassFreightMaxSpeed(), &GetNotSetSpeed());
    EXPECT_EQ(&empty.GetTopSpeed(true), &GetNotSetSpeed());
    EXPECT_EQ(&empty.GetTopSpeed(false), &GetNotSetSpeed());
    EXPECT_EQ(&empty.GetSpeed(5), &GetNotSetSpeed());
    EXPECT_FALSE(GetNotSetSpeed().IsSet());
}

TEST(Speeds, MaxMinAndPassFreight)
{
    VSpeeds s = Make({{0, 140}, {1, 90}, {4, 250}, {11, 120}});
    EXPECT_EQ(s.GetMaxSpeed(), VSpeed(250));
    EXPECT_EQ(s.GetMinSpeed(), VSpeed(90));
    EXPECT_EQ(s.GetPassFreightMaxSpeed(), VSpeed(140));
    // GetTopSpeed(true) takes in category 4 (250); false stays with passenger and freight, giving
    // 140.
    EXPECT_EQ(s.GetTopSpeed(true), VSpeed(250));
    EXPECT_EQ(s.GetTopSpeed(false), VSpeed(140));

    // First in category order among equals.
    VSpeeds eq = Make({{0, 100}, {1, 100}});
    // Among equal speeds the max, min and passenger/freight readers all return the first entry in
    // category order, here category 0.
    EXPECT_EQ(&eq.GetMaxSpeed(), &eq.GetSpeed(0));
    EXPECT_EQ(&eq.GetMinSpeed(), &eq.GetSpeed(0));
    EXPECT_EQ(&eq.GetPassFreightMaxSpeed(), &eq.GetSpeed(0));

    EXPECT_EQ(Make({{1, 90}}).GetPassFreightMaxSpeed(), VSpeed(90));
    EXPECT_EQ(Make({{0, 60}, {1, 90}}).GetPassFreightMaxSpeed(), VSpeed(90));
    // Without categories 0 and 1 the passenger/freight maximum is not set, whatever else the set
    // holds.
    EXPECT_FALSE(Make({{4, 200}}).GetPassFreightMaxSpeed().IsSet());

    // An entry that is not set counts as the largest and loses the minimum.
    VSpeeds mixed{VSpeed()};
    mixed.SetSpeed(3, 40);
    mixed.SetSpeed(7, 30);
    EXPECT_FALSE(mixed.GetMaxSpeed().IsSet());
    EXPECT_EQ(mixed.GetMinSpeed(), VSpeed(30));
}

TEST(Speeds, Queries)
{
    // HasPassOrFreight looks only at categories 0 and 1, and HasFastFreight is true for 12 but not
    // for 13.
    EXPECT_TRUE(Make({{1, 60}}).HasPassOrFreight());
    EXPECT_FALSE(Make({{2, 60}}).HasPassOrFreight());
    EXPECT_TRUE(Make({{13, 60}}).HasAnySpeed());
    EXPECT_FALSE(VSpeeds().HasAnySpeed());
    EXPECT_TRUE(Make({{11, 60}}).HasExtendedCategories());
    EXPECT_FALSE(Make({{0, 60}, {3, 60}}).HasExtendedCategories());
    EXPECT_TRUE(Make({{12, 60}}).HasFastFreight());
    EXPECT_FALSE(Make({{13, 60}}).HasFastFreight());

    VSpeeds a = Make({{0, 100}, {1, 90}});
    // IsAnyLess is true when some category of this set is below the other set's value for it: 100
    // < 120 here.
    EXPECT_TRUE(a.IsAnyLess(Make({{0, 120}, {1, 90}})));
    EXPECT_FALSE(a.IsAnyLess(Make({{0, 100}, {1, 80}})));
    EXPECT_TRUE(a.IsAnyLess(Make({{0, 100}})));  // absent counts as not set
    // An empty set has nothing to be less, so the result is false.
    EXPECT_FALSE(VSpeeds().IsAnyLess(a));

    // Equality does not depend on the order in which entries were added.
    EXPECT_FALSE(a != Make({{1, 90}, {0, 100}}));
    EXPECT_TRUE(a != Make({{0, 100}, {1, 91}}));
    EXPECT_TRUE(a != Make({{0, 100}}));
    EXPECT_TRUE(a == Make({{0, 100}, {1, 90}}));
}

TEST(Speeds, SetSpeedRemovesWithNotSet)
{
    VSpeeds s = Make({{1, 80}});
    // Setting -1 on a set entry removes it, leaving the set empty.
    s.SetSpeed(1, -1);
    EXPECT_FALSE(s.HasSpeed(1));
    EXPECT_FALSE(s.GetSpeed(1).IsSet());
    EXPECT_TRUE(s.empty());

    VSpeeds n{VSpeed()};
    n.SetSpeed(1, -1);  // an entry that is already not set stays
    EXPECT_EQ(n.size(), 14u);
}

TEST(Speeds, LimitTo)
{
    VSpeeds s = Make({{0, 140}});
    // The full text always shows passenger and freight, with "-" for an absent one.
    EXPECT_EQ(s.ToString(), L"140/-");
    // LimitTo reports whether any entry changed, so limits at or above 140 return false.
    EXPECT_FALSE(s.LimitTo(160));
    EXPECT_FALSE(s.LimitTo(140));
    EXPECT_EQ(s.GetSpeed(0), VSpeed(140));
    EXPECT_TRUE(s.LimitTo(100));
    EXPECT_EQ(s.GetSpeed(0), VSpeed(100));
    // Limiting to a not-set speed brings the entries down to 0.
    EXPECT_TRUE(s.LimitTo(VSpeed()));
    EXPECT_EQ(s.GetSpeed(0), VSpeed(0));

    VSpeeds t = Make({{0, 140}, {1, 90}, {2, 60}});
    EXPECT_TRUE(t.LimitTo(80));
    EXPECT_EQ(t, Make({{0, 80}, {1, 80}, {2, 60}}));
    EXPECT_TRUE(t.LimitTo(-5));  // below 1: zero
    EXPECT_EQ(t, Make({{0, 0}, {1, 0}, {2, 0}}));

    // Not-set entries are not lowered, so a set of them reports no change, and so does an empty
    // set.
    VSpeeds notSet{VSpeed()};
    EXPECT_FALSE(notSet.LimitTo(50));
    EXPECT_FALSE(VSpeeds().LimitTo(50));
}

TEST(Speeds, CapBelowMaxAndLowerSpeed)
{
    VSpeeds s = Make({{0, 140}, {1, 90}, {2, 60}});
    // CapBelowMax(d) caps every entry at the maximum minus d. Here 140 - 60 = 80, so 140 and 90
    // become 80 and 60 stays. The next call gives 80 - 100, which is below zero, so everything
    // becomes 0.
    s.CapBelowMax(60);
    EXPECT_EQ(s, Make({{0, 80}, {1, 80}, {2, 60}}));
    s.CapBelowMax(100);
    EXPECT_EQ(s, Make({{0, 0}, {1, 0}, {2, 0}}));
    VSpeeds n{VSpeed()};
    // A set of only not-set entries keeps all 14 of them.
    n.CapBelowMax(10);
    EXPECT_EQ(n.size(), 14u);

    VSpeeds l = Make({{1, 90}});
    // LowerSpeed returns false for an absent category and for a value equal to or above the
    // current one.
    EXPECT_FALSE(l.LowerSpeed(0, 50));
    EXPECT_FALSE(l.LowerSpeed(1, 90));
    EXPECT_FALSE(l.LowerSpeed(1, 100));
    // A not-set value reports true here, yet the 90 stays in place.
    EXPECT_TRUE(l.LowerSpeed(1, VSpeed()));
    EXPECT_EQ(l.GetSpeed(1), VSpeed(90));
    EXPECT_TRUE(l.LowerSpeed(1, 40));
    EXPECT_EQ(l.GetSpeed(1), VSpeed(40));
}

TEST(Speeds, ReduceSpeed)
{
    VSpeeds a = Make({{1, 90}, {2, 80}});
    // Reducing freight by 30 gives 90 - 30 = 60 and caps category 2 at the new freight speed, so
    // 80 becomes 60. In the next case 20 - 30 goes below zero, so both become 0. When category 2
    // is already lower, as with 50, it stays.
    a.ReduceSpeed(1, 30);
    EXPECT_EQ(a, Make({{1, 60}, {2, 60}}));

    VSpeeds b = Make({{1, 20}, {2, 80}});
    b.ReduceSpeed(1, 30);
    EXPECT_EQ(b, Make({{1, 0}, {2, 0}}));

    VSpeeds c = Make({{1, 90}, {2, 50}});
    c.ReduceSpeed(1, 10);
    EXPECT_EQ(c, Make({{1, 80}, {2, 50}}));

    VSpeeds d = Make({{0, 100}, {2, 80}});
    // Reducing passenger leaves category 2 alone, even though 80 is above the new 70.
    d.ReduceSpeed(0, 30);
    EXPECT_EQ(d, Make({{0, 70}, {2, 80}}));
    d.ReduceSpeed(1, 30);  // freight absent: nothing changes
    EXPECT_EQ(d, Make({{0, 70}, {2, 80}}));
}

// The speed of each category and the largest and smallest speed read from
// the set's entries one by one: what the readers must see after any change.
void ExpectReadsMatchEntries(const VSpeeds& s, const std::string& step)
{
    // Categories up to 20 are read so that entries past 13 are checked too. For an absent
    // category, GetSpeed must return the shared not-set object itself.
    for (VTrainCategory k = 0; k <= 20; ++k) {
        VSpeed expected;
        bool present = false;
        for (const auto& [category, speed] : s) {
            if (category == k) {
                expected = speed;
                present = true;
            }
        }
        EXPECT_EQ(s.GetSpeed(k), expected) << step << " " << k;
        if (!present) {
            EXPECT_EQ(&s.GetSpeed(k), &GetNotSetSpeed()) << step << " " << k;
        }
    }
    const VSpeed* max = nullptr;
    const VSpeed* min = nullptr;
    for (const auto& [category, speed] : s) {
        // In the reference maximum, a not-set entry beats any set one and the first entry found
        // wins on ties. The reference minimum skips not-set entries unless every entry is not set,
        // in which case it keeps the first one.
        if (!max || (max->IsSet() && (!speed.IsSet() || speed.GetValue() > max->GetValue())))
            max = &speed;
        if (!min || (speed.IsSet() && (!min->IsSet() || speed.GetValue() < min->GetValue())))
            min = &speed;
    }
    // An empty set expects default, not-set values for both the maximum and the minimum.
    EXPECT_EQ(s.GetMaxSpeed(), max ? *max : VSpeed()) << step;
    EXPECT_EQ(s.GetMinSpeed(), min ? *min : VSpeed()) << step;
    EXPECT_EQ(s.GetTopSpeed(true), s.GetMaxSpeed()) << step;
}

// Every way a set changes keeps the speeds its readers are given in step
// with its entries, categories past 13 included; a copy reads the same and
// a set moved from reads empty.
TEST(Speeds, ReadsFollowEveryChange)
{
    VSpeeds s;
    // The steps run in order on one set, each building on the last. After each step the set is
    // checked directly and through a copy, copy-assignment, move construction and move assignment.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"empty", [] {}},
        {"set", [&] { s.SetSpeed(0, 140); s.SetSpeed(1, 90); s.SetSpeed(2, 80); }},
        {"set beyond 13", [&] { s.SetSpeed(14, 300); }},
        {"remove beyond 13", [&] { s.SetSpeed(14, VSpeed()); }},
        {"set 13", [&] { s.SetSpeed(13, 250); }},
        {"remove", [&] { s.SetSpeed(13, VSpeed()); }},
        {"limit", [&] { s.LimitTo(100); }},
        {"cap", [&] { s.CapBelowMax(20); }},
        {"lower", [&] { s.LowerSpeed(1, 30); }},
        {"reduce freight below empty", [&] { s.ReduceSpeed(1, 25); }},
        {"reduce passenger", [&] { s.ReduceSpeed(0, 10); }},
        {"unpack", [&] {
             VPackedSpeeds words{};
             // The packed words replace the set's entries with these four categories.
             Make({{0, 120}, {1, 80}, {4, 200}, {12, 140}}).Pack(words);
             s.SetFromPacked(words);
         }},
        {"assign", [&] { s = VSpeeds(VSpeed(60), VSpeed(50), VSpeed(40), VSpeed(160)); }},
        {"assign all not set", [&] { s = VSpeeds(VSpeed()); }},
        {"set among not set", [&] { s.SetSpeed(1, 70); }},
        {"beyond 13 only", [&] { s = Make({{20, 90}, {15, 120}}); }},
    };
    for (const auto& [name, change] : steps) {
        change();
        ExpectReadsMatchEntries(s, name);
        const VSpeeds copy = s;
        ExpectReadsMatchEntries(copy, name + " copy");
        VSpeeds assigned = Make({{3, 10}});
        assigned = copy;
        ExpectReadsMatchEntries(assigned, name + " assigned");
        VSpeeds moved = std::move(assigned);
        ExpectReadsMatchEntries(moved, name + " moved");
        // A set that was moved from must read as empty, with its readers still returning the
        // shared not-set object.
        ExpectReadsMatchEntries(assigned, name + " moved from");  // NOLINT(bugprone-use-after-move)
        EXPECT_TRUE(assigned.empty()) << name;  // NOLINT(bugprone-use-after-move)
        VSpeeds target = Make({{5, 5}});
        target = std::move(moved);
        ExpectReadsMatchEntries(target, name + " move-assigned");
        // The set reached by copies and moves must still equal s.
        EXPECT_EQ(target, s) << name;
    }
}

// Copies share their entries until one of them changes: whichever copy
// changes, by whatever way, the others keep reading what they read before,
// and a copy that changed no longer compares equal.
TEST(Speeds, ChangingACopyLeavesTheOthersAlone)
{
    // Each change is applied once to a copy and once to an original that has copies, so
    // copy-on-change is checked from both sides.
    const std::vector<std::pair<std::string, std::function<void(VSpeeds&)>>> changes = {
        {"set", [](VSpeeds& s) { s.SetSpeed(0, 150); }},
        {"add", [](VSpeeds& s) { s.SetSpeed(3, 50); }},
        {"remove", [](VSpeeds& s) { s.SetSpeed(1, VSpeed()); }},
        {"limit", [](VSpeeds& s) { s.LimitTo(60); }},
        {"cap", [](VSpeeds& s) { s.CapBelowMax(30); }},
        {"lower", [](VSpeeds& s) { s.LowerSpeed(0, 40); }},
        {"reduce freight below empty", [](VSpeeds& s) { s.ReduceSpeed(1, 20); }},
        {"unpack", [](VSpeeds& s) {
             VPackedSpeeds words{};
             Make({{0, 70}}).Pack(words);
             s.SetFromPacked(words);
         }},
        {"assign", [](VSpeeds& s) { s = VSpeeds(VSpeed(10)); }},
        {"move in", [](VSpeeds& s) { s = Make({{1, 10}}); }},
    };
    // A factory, so each comparison is against a freshly built set that shares nothing with the
    // sets under test.
    const auto original = [] { return Make({{0, 120}, {1, 90}, {2, 80}, {11, 120}}); };
    for (const auto& [name, change] : changes) {
        // The copy changes; the original and a copy of the copy made before do not.
        VSpeeds first = original();
        VSpeeds copy = first;
        const VSpeeds copyOfCopy = copy;
        change(copy);
        EXPECT_EQ(first, original()) << name;
        EXPECT_EQ(copyOfCopy, original()) << name;
        ExpectReadsMatchEntries(first, name + " original");
        ExpectReadsMatchEntries(copy, name + " changed copy");
        // Every change here alters at least one of categories 0 to 13. For example, cap 30 turns
        // the two 120 entries into 90, so the changed copy must differ from the original.
        EXPECT_TRUE(copy != first) << name;
        EXPECT_EQ(first.GetSpeed(0), VSpeed(120)) << name;

        // The original changes; its copies do not.
        VSpeeds second = original();
        const VSpeeds kept = second;
        VSpeeds assigned = Make({{5, 5}});
        assigned = second;
        change(second);
        EXPECT_EQ(kept, original()) << name;
        EXPECT_EQ(assigned, original()) << name;
        ExpectReadsMatchEntries(kept, name + " kept copy");
        EXPECT_TRUE(second != kept) << name;
        // copy and second received the same change starting from equal entries, so they must be
        // equal.
        EXPECT_EQ(second, copy) << name;  // the same change from the same entries
    }

    // Past the held categories too: the entries themselves are not shared.
    VSpeeds wide = Make({{0, 100}, {20, 300}});
    const VSpeeds wideCopy = wide;
    wide.SetSpeed(20, 200);
    EXPECT_EQ(wideCopy.GetSpeed(20), VSpeed(300));
    EXPECT_EQ(wide.GetSpeed(20), VSpeed(200));
    wide.SetSpeed(20, VSpeed());
    EXPECT_EQ(wideCopy.size(), 2u);
    EXPECT_EQ(wide.size(), 1u);

    // A copy whose original is gone keeps its entries.
    VSpeeds survivor;
    {
        const VSpeeds gone = original();
        // After gone is destroyed, survivor must still hold the entries it was assigned.
        survivor = gone;
    }
    EXPECT_EQ(survivor, original());
    ExpectReadsMatchEntries(survivor, "survivor");
}

// Sets compare by categories 0 ... 13: present in one only (a "not set"
// entry against none) or a different raw value; entries past 13 are not
// compared.
TEST(Speeds, EqualityOfSetsMadeApart)
{
    struct Row {
        const char* what;
        VSpeeds a;
        VSpeeds b;
        bool different;
    };
    // Both sets hold freight 90; the second also holds 13 not-set entries, which counts as a
    // difference from absent entries.
    VSpeeds notSetPassenger;
    notSetPassenger.SetSpeed(1, 90);
    VSpeeds allNotSet{VSpeed()};
    allNotSet.SetSpeed(1, 90);
    const Row rows[] = {
        {"both empty", VSpeeds(), VSpeeds(), false},
        {"same entries apart", Make({{0, 100}, {13, 200}}), Make({{13, 200}, {0, 100}}), false},
        {"one value", Make({{0, 100}, {13, 200}}), Make({{0, 100}, {13, 201}}), true},
        {"one category more", Make({{0, 100}}), Make({{0, 100}, {12, 100}}), true},
        {"same value, other category", Make({{3, 100}}), Make({{4, 100}}), true},
        {"not set against absent", allNotSet, notSetPassenger, true},
        {"all not set alike", VSpeeds(VSpeed()), VSpeeds(VSpeed()), false},
        {"past 13 only", Make({{0, 100}, {14, 1}}), Make({{0, 100}, {14, 2}}), false},
        {"emptied against empty", [] { VSpeeds s = Make({{2, 60}}); s.SetSpeed(2, VSpeed()); return s; }(), VSpeeds(),
         false},
    };
    for (const Row& r : rows) {
        // Both operand orders are checked, and == must always be the negation of !=.
        EXPECT_EQ(r.a != r.b, r.different) << r.what;
        EXPECT_EQ(r.b != r.a, r.different) << r.what;
        EXPECT_EQ(r.a == r.b, !r.different) << r.what;
    }
}

TEST(Speeds, CombiningSets)
{
    VSpeeds a = Make({{1, 90}, {0, 120}});
    VSpeeds b = Make({{0, 100}});
    // MinSpeeds takes the lower value per category, and a category present in only one set keeps
    // its value. An all-not-set set against an empty one gives an empty set, and the
    // three-argument form works the same way.
    EXPECT_EQ(MinSpeeds(a, b), Make({{0, 100}, {1, 90}}));
    EXPECT_EQ(MinSpeeds(a, Make({{1, 70}})), Make({{0, 120}, {1, 70}}));
    EXPECT_EQ(MinSpeeds(VSpeeds(VSpeed()), VSpeeds()), VSpeeds());
    EXPECT_EQ(MinSpeeds(a, b, Make({{0, 60}, {4, 200}})), Make({{0, 60}, {1, 90}, {4, 200}}));

    // GetLoweredSpeeds keeps only the categories where the second set is below the first: 100 <
    // 120 stays, 95 > 90 is dropped, and category 2, absent from a, is dropped too.
    EXPECT_EQ(GetLoweredSpeeds(a, Make({{0, 100}, {1, 95}, {2, 40}})), Make({{0, 100}}));
    EXPECT_EQ(GetLoweredSpeeds(a, VSpeeds()), VSpeeds());
}

TEST(Speeds, PackingWithCategoryMask)
{
    VSpeeds s = Make({{10, 180}, {11, 120}});
    VPackedSpeeds w{};
    // Word 0 holds the category mask, word 1 is skipped, and speeds follow from word 2. Here the
    // mask is 0x2000 (category 10) plus 0x0400 (category 11) = 0x2400, for 4 words in all.
    EXPECT_EQ(s.Pack(w), 4);
    EXPECT_EQ(static_cast<uint16_t>(w[0]), 0x2400);
    EXPECT_EQ(w[1], 0);
    EXPECT_EQ(w[2], 180);
    EXPECT_EQ(w[3], 120);
    for (std::size_t i = 4; i < w.size(); ++i)
        EXPECT_EQ(w[i], 0);

    VSpeeds back = Make({{0, 1}});
    // Unpacking replaces the old entry for category 0 and returns the number of words read.
    EXPECT_EQ(back.SetFromPacked(w), 4);
    EXPECT_EQ(back, s);

    // Every category: speeds follow the category order, not the bit order.
    VSpeeds all;
    for (VTrainCategory k : ALL_TRAIN_CATEGORIES)
        all.SetSpeed(k, 10 + k);
    VPackedSpeeds full{};
    EXPECT_EQ(all.Pack(full), 16);
    // All 14 bits give 0x3FFF; the speeds fill words 2 to 15, 16 words in all, and the words after
    // them stay zero.
    EXPECT_EQ(static_cast<uint16_t>(full[0]), 0x3FFF);
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(full[2 + k], 10 + k);
    EXPECT_EQ(full[16], 0);
    EXPECT_EQ(full[17], 0);
    VSpeeds allBack;
    EXPECT_EQ(allBack.SetFromPacked(full), 16);
    EXPECT_EQ(allBack, all);
}

TEST(Speeds, UnpackingNegativeSpeedSkipsCategory)
{
    VPackedSpeeds w{};
    // The mask names categories 0, 1 and 3. The -5 is freight's word: it is read and counted but
    // stores nothing, so 2 + 3 = 5 words are consumed.
    w[0] = static_cast<int16_t>(0x0001 | 0x0002 | 0x0008);
    w[1] = 77;  // not read
    w[2] = 100;
    w[3] = -5;
    w[4] = 70;
    VSpeeds s;
    EXPECT_EQ(s.SetFromPacked(w), 5);
    EXPECT_EQ(s, Make({{0, 100}, {3, 70}}));
}

TEST(Speeds, TextForms)
{
    struct Case {
        VSpeeds speeds;
        const wchar_t* full;
        const wchar_t* shortForm;
        const wchar_t* compact;
    };
    // The expected strings are matched exactly, separators and ordering included. Category 2
    // appears only in the compact form of the first case, and not at all when category 3 is
    // present, so the third and fourth cases print alike.
    const Case cases[] = {
        {Make({{0, 200}, {1, 90}, {2, 80}, {4, 250}}), L"200/90/80/Сапсан(250)", L"сапс250/200/90",
         L"сапс250/200/90/80"},
        {Make({{0, 140}, {12, 140}, {11, 120}, {1, 90}}), L"140/90/Груз. до 120(120)/Груз. до 140(140)",
         L"140/140/120/90", L"/гр120(120)/гр140(140)140/90"},
        {Make({{0, 140}, {1, 90}, {3, 70}}), L"140/90/Средн.(70)", L"140/90", L"140/90/cр.70"},
        {Make({{0, 140}, {1, 90}, {2, 60}, {3, 70}}), L"140/90/Средн.(70)", L"140/90", L"140/90/cр.70"},
        {Make({{1, 90}, {12, 100}}), L"-/90/Груз. до 140(100)", L"-/100/-/90", L"/гр140(100)-/90"},
        {Make({{5, 200}, {9, 180}, {13, 300}, {8, 160}, {6, 140}, {7, 120}, {10, 110}}),
         L"-/-/Cтриж(200)/Ласточка(140)/Аллегро(120)/Аллегро с наклоном кузова(160)/Невский эскпресс(180)"
         L"/Тальго(110)/Эксперимент(300)",
         L"стр200/лст140/алгр120/алгр(нк)160/н.э.180/тлг110/эксп.300/-/-",
         L"стр200/лст140/алгр120/алгр(нк)160/н.э.180/тлг110/эксп.300/-/-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.speeds.ToString(), c.full);
        EXPECT_EQ(c.speeds.ToShortString(), c.shortForm);
        EXPECT_EQ(c.speeds.ToCompactString(), c.compact);
    }
    // Latin letters where the texts have always had them.
    EXPECT_NE(Make({{5, 1}}).ToString().find(L"/C\u0442риж("), std::wstring::npos);
    EXPECT_NE(Make({{3, 1}}).ToCompactString().find(L"/c\u0440."), std::wstring::npos);
}

TEST(SmallCodes, DirectionSideAndRideKindNames)
{
    // Codes other than 1 and -1 give "не определено", and the short side name gives "неопр.".
    EXPECT_EQ(GetKmDirectionName(1), L"на нарастание");
    EXPECT_EQ(GetKmDirectionName(-1), L"на убывание");
    EXPECT_EQ(GetKmDirectionName(0), L"не определено");
    EXPECT_EQ(GetMoveDirectionName(1), L"вперед");
    EXPECT_EQ(GetMoveDirectionName(-1), L"назад");
    EXPECT_EQ(GetMoveDirectionName(2), L"не определено");
    EXPECT_EQ(GetSideName(1), L"правая");
    EXPECT_EQ(GetSideName(-1), L"левая");
    EXPECT_EQ(GetSideName(5), L"не определено");
    EXPECT_EQ(GetSideShortName(1), L"прав.");
    EXPECT_EQ(GetSideShortName(-1), L"лев.");
    EXPECT_EQ(GetSideShortName(0), L"неопр.");

    const wchar_t* names[] = {L"Рабочий", L"Контрольный", L"Сверочный", L"Дополнительный", L"Отладочный"};
    const wchar_t* shorts[] = {L"Раб.", L"Контр.", L"Свер.", L"Доп.", L"Отл."};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(GetRideKindName(k), names[k]);
        EXPECT_EQ(GetRideKindShortName(k), shorts[k]);
    }
    // Ride kinds outside 0 to 4, on either side, give the unknown names.
    for (int k : {-1, 5}) {
        EXPECT_EQ(GetRideKindName(k), L"Неизвестно");
        EXPECT_EQ(GetRideKindShortName(k), L"Неизв.");
    }
}

TEST(SmallCodes, DirectionsAndSides)
{
    EXPECT_TRUE(AreOppositeDirections(1, -1));
    EXPECT_TRUE(AreOppositeDirections(-1, 1));
    EXPECT_FALSE(AreOppositeDirections(1, 1));
    EXPECT_FALSE(AreOppositeDirections(0, -1));
    EXPECT_EQ(ReverseDirection(-1), 1);
    // The side is flipped only when the two directions are opposite; a 0 direction keeps it.
    EXPECT_EQ(OrientSide(-1, 1, -1), 1);
    EXPECT_EQ(OrientSide(-1, 1, 1), -1);
    EXPECT_EQ(OrientSide(-1, 0, -1), -1);
    // Each expected result equals the product of the three arguments, for example 1 · -1 · 1 = -1.
    EXPECT_EQ(SideByDirection(1, -1, 1), -1);
    EXPECT_EQ(SideByDirection(1, 1, -1), -1);
    EXPECT_EQ(SideByDirection(1, -1, -1), 1);
    EXPECT_EQ(SideByDirection(-1, 1, 1), -1);
}

TEST(SmallCodes, Ranges)
{
    // Ranges are half-open: the end is excluded, equal ends are empty, and disjoint ranges
    // intersect to an empty range.
    VCoordRange r = IntersectRanges({0, 10}, {5, 20});
    EXPECT_EQ(r.begin, 5);
    EXPECT_EQ(r.end, 10);
    EXPECT_FALSE(IsRangeNonEmpty({5, 5}));
    EXPECT_TRUE(IsRangeNonEmpty({5, 6}));
    EXPECT_FALSE(IsInRange({0, 10}, 10));
    EXPECT_TRUE(IsInRange({0, 10}, 0));
    EXPECT_TRUE(IsRangeZero({0, 0}));
    EXPECT_FALSE(IsRangeZero({0, 1}));
    // The length is end minus begin: 7.5 - 2 = 5.5.
    EXPECT_EQ(GetRangeLength({2, 7.5}), 5.5);
    EXPECT_FALSE(IsRangeNonEmpty(IntersectRanges({0, 1}, {2, 3})));
}

TEST(SmallCodes, WayCoordText)
{
    struct Case {
        VWayCoord c;
        const wchar_t* text;
    };
    // Metres are rounded half away from zero (345.5 to 346, -2.5 to -3), 999.6 shows 1000 without
    // carrying into the kilometres, and -0.4 shows 0.
    const Case cases[] = {
        {{}, L"0 км 0 м"},
        {{712, 345.4f}, L"712 км 345 м"},
        {{712, 345.5f}, L"712 км 346 м"},
        {{-3, -2.5f}, L"-3 км -3 м"},
        {{1, 999.6f}, L"1 км 1000 м"},
        {{1, -0.4f}, L"1 км 0 м"},
        // Metres beyond a 64-bit integer (a damaged file) are printed whole.
        {{7, 1e20f}, L"7 км 100000002004087734272 м"},
        {{7, -3.4e38f}, L"7 км -339999995214436424907732413799364296704 м"},
        {{7, 9.3e18f}, L"7 км 9300000300729368576 м"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatWayCoord(c.c), c.text);
        // Writing to a stream must produce the same text as FormatWayCoord.
        std::wostringstream out;
        WriteWayCoord(out, c.c);
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST(SmallCodes, WayCoordShortText)
{
    struct Case {
        VWayCoord c;
        const wchar_t* text;
    };
    // The short form uses the same metre rounding as the full text, with a colon instead of units.
    const Case cases[] = {
        {{}, L"0:0"},
        {{712, 345.4f}, L"712:345"},
        {{712, 345.5f}, L"712:346"},
        {{-3, -2.5f}, L"-3:-3"},
        {{1, 999.6f}, L"1:1000"},
        {{1, -0.4f}, L"1:0"},
        // Metres beyond a 64-bit integer (a damaged file) are printed whole.
        {{7, 1e20f}, L"7:100000002004087734272"},
        {{7, 9.3e18f}, L"7:9300000300729368576"},
        {{7, -3.4e38f}, L"7:-339999995214436424907732413799364296704"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatWayCoordShort(c.c), c.text);
}

TEST(SmallCodes, MarkFileRecordDefaults)
{
    // A default record sets number to -1, so bytes 0 to 3 are 0xFF and every later byte, reserved
    // included, is zero. The offsets fix the field layout at 4-byte steps.
    VMarkFileRecord r;
    EXPECT_EQ(r.number, -1);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.value, 0.0f);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[3], 0xFF);
    for (std::size_t i = 4; i < sizeof r; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(offsetof(VMarkFileRecord, kind), 4u);
    EXPECT_EQ(offsetof(VMarkFileRecord, value), 8u);
    EXPECT_EQ(offsetof(VMarkFileRecord, reserved), 12u);
}

}  // namespace

}  // namespace speeds_test
