/*
 * Checks the code sets and text constants of codesets.h against fixed expectations: the size of
 * every set, the exact members of several, and how types built by MarkedOverstepType fall into or
 * out of the pit, distortion and level sets. It also checks the scale texts and key strings.
 * Members copies any iterable set into a std::set<int>, so sets of different container types
 * compare by content.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vztlib/codesets.h"

namespace codesets_test {

namespace {

template <typename Set>
std::set<int> Members(const Set& s)
{
    return std::set<int>(s.begin(), s.end());
}

TEST(CodeSets, MemberCounts)
{
    // Pinning every size makes adding or removing any code fail here, even in sets whose members
    // are not listed below.
    EXPECT_EQ(ALL_TRAIN_CATEGORIES.size(), 14u);
    EXPECT_EQ(TRAIN_CATEGORIES_NO_EMPTY.size(), 13u);
    EXPECT_EQ(HIGH_SPEED_CATEGORIES.size(), 8u);
    EXPECT_EQ(PASS_FREIGHT_CATEGORIES.size(), 4u);
    EXPECT_EQ(PASSENGER_CATEGORIES.size(), 9u);
    EXPECT_EQ(FREIGHT_CATEGORIES.size(), 3u);

    EXPECT_EQ(KM_SCORE_MAIN_TYPES.size(), 46u);
    EXPECT_EQ(KM_SCORE_CURVE_TYPES.size(), 7u);
    EXPECT_EQ(KM_SCORE_EXTRA_TYPES.size(), 8u);
    EXPECT_EQ(RESTRICTION_TYPES.size(), 52u);
    EXPECT_EQ(GEOMETRY_TYPES.size(), 31u);
    EXPECT_EQ(MEAN_STAT_TYPES.size(), 19u);
    EXPECT_EQ(SD_STAT_TYPES.size(), 19u);
    EXPECT_EQ(STAT_TYPES.size(), 39u);
    EXPECT_EQ(PIT_TYPES.size(), 8u);
    EXPECT_EQ(PIT_LEFT_TYPES.size(), 4u);
    EXPECT_EQ(PIT_RIGHT_TYPES.size(), 4u);
    EXPECT_EQ(JOINT_PIT_TYPES.size(), 4u);
    EXPECT_EQ(RICH_TYPES.size(), 5u);
    EXPECT_EQ(DISTORTION_TYPES.size(), 4u);
    EXPECT_EQ(LEVEL_TYPES.size(), 2u);
    EXPECT_EQ(WIDTH_TYPES.size(), 2u);
    EXPECT_EQ(WEAR_TYPES.size(), 1u);
    EXPECT_EQ(ZAZOR_TYPES.size(), 2u);
    EXPECT_EQ(CANTING_STAR_TYPES.size(), 4u);
    EXPECT_EQ(CANTING_TYPES.size(), 4u);
    EXPECT_EQ(NPK_STAR_TYPES.size(), 4u);
    EXPECT_EQ(NPK_TYPES.size(), 4u);
    EXPECT_EQ(KM_EXCLUDED_CATEGORIES.size(), 3u);
    EXPECT_EQ(CURVE_ELEMENT_TYPES.size(), 3u);
    EXPECT_EQ(STRAIGHT_ELEMENT_TYPES.size(), 3u);
    EXPECT_EQ(PARTIAL_ELEMENT_TYPES.size(), 2u);
    EXPECT_EQ(SIDEWAY_KINDS.size(), 2u);
}

TEST(CodeSets, TrainCategoryMembers)
{
    EXPECT_EQ(Members(TRAIN_CATEGORIES_NO_EMPTY).count(2), 0u);
    // Erasing every NO_EMPTY member from the full set leaves exactly {2}, so category 2 is the
    // only one the full set adds.
    std::set<int> all = Members(ALL_TRAIN_CATEGORIES);
    for (int k : TRAIN_CATEGORIES_NO_EMPTY)
        all.erase(k);
    EXPECT_EQ(all, std::set<int>{2});
    EXPECT_EQ(Members(HIGH_SPEED_CATEGORIES), (std::set<int>{4, 5, 6, 7, 8, 9, 10, 13}));
    EXPECT_EQ(Members(PASSENGER_CATEGORIES), (std::set<int>{0, 4, 5, 6, 7, 8, 9, 10, 13}));
    EXPECT_EQ(Members(PASS_FREIGHT_CATEGORIES), (std::set<int>{0, 1, 11, 12}));
    EXPECT_EQ(Members(FREIGHT_CATEGORIES), (std::set<int>{1, 11, 12}));
    // Comparing addresses shows that PassengerCategories is the same object as
    // PASSENGER_CATEGORIES.
    EXPECT_EQ(&PassengerCategories, &PASSENGER_CATEGORIES);

    // Ordered sets iterate in ascending order.
    std::vector<int> order(ALL_TRAIN_CATEGORIES.begin(), ALL_TRAIN_CATEGORIES.end());
    // Together with the size of 14 checked above, this shows the full set is exactly 0 to 13.
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], static_cast<int>(i));
}

TEST(CodeSets, MarkedOverstepTypes)
{
    const int32_t pit5 = 5;
    const int32_t pit5m2 = MarkedOverstepType(5, 2);
    const int32_t pit5m4 = MarkedOverstepType(5, 4);
    // The mark sits in the top byte above the base type: mark 3 with base 5 gives 0x03000005.
    EXPECT_EQ(MarkedOverstepType(5, 3), 0x03000005);
    EXPECT_EQ(pit5m2, 0x02000005);

    EXPECT_TRUE(PIT_LEFT_TYPES.contains(pit5));
    EXPECT_TRUE(PIT_TYPES.contains(pit5));
    EXPECT_TRUE(KM_SCORE_MAIN_TYPES.contains(pit5));
    EXPECT_FALSE(JOINT_PIT_TYPES.contains(pit5));

    // Mark 2 keeps pit 5 in the left, pit and main sets, and also makes it a joint pit.
    EXPECT_TRUE(PIT_LEFT_TYPES.contains(pit5m2));
    EXPECT_TRUE(PIT_TYPES.contains(pit5m2));
    EXPECT_TRUE(KM_SCORE_MAIN_TYPES.contains(pit5m2));
    EXPECT_TRUE(JOINT_PIT_TYPES.contains(pit5m2));

    // Mark 4 takes the type out of all four pit sets, even though masking with 0xFFFF recovers
    // base 5, which is a pit.
    EXPECT_FALSE(PIT_LEFT_TYPES.contains(pit5m4));
    EXPECT_FALSE(PIT_RIGHT_TYPES.contains(pit5m4));
    EXPECT_FALSE(PIT_TYPES.contains(pit5m4));
    EXPECT_FALSE(JOINT_PIT_TYPES.contains(pit5m4));
    EXPECT_EQ(PIT_TYPES.count(pit5m4 & 0xFFFF), 1u);  // its base type is a pit

    // For base 11, mark 5 is a distortion type but mark 2 is not.
    EXPECT_TRUE(DISTORTION_TYPES.contains(MarkedOverstepType(11, 5)));
    EXPECT_FALSE(DISTORTION_TYPES.contains(MarkedOverstepType(11, 2)));
    EXPECT_TRUE(RICH_TYPES.contains(92));
    EXPECT_TRUE(LEVEL_TYPES.contains(MarkedOverstepType(9, 1)));
}

TEST(CodeSets, OverstepTypeMembers)
{
    // The curve codes are not restriction codes, and restriction code 10012 is not a main score
    // code.
    EXPECT_TRUE(KM_SCORE_CURVE_TYPES.contains(94));
    EXPECT_TRUE(KM_SCORE_CURVE_TYPES.contains(10083));
    EXPECT_FALSE(RESTRICTION_TYPES.contains(94));
    EXPECT_FALSE(RESTRICTION_TYPES.contains(10083));
    EXPECT_TRUE(RESTRICTION_TYPES.contains(10012));
    EXPECT_FALSE(KM_SCORE_MAIN_TYPES.contains(10012));

    // The statistics: both halves and the wheel diameter.
    for (int t : MEAN_STAT_TYPES)
        EXPECT_TRUE(STAT_TYPES.contains(t)) << t;
    for (int t : SD_STAT_TYPES)
        EXPECT_TRUE(STAT_TYPES.contains(t)) << t;
    // 10038 belongs to STAT_TYPES but not to the means.
    EXPECT_TRUE(STAT_TYPES.contains(10038));
    EXPECT_FALSE(MEAN_STAT_TYPES.contains(10038));

    EXPECT_EQ(Members(KM_SCORE_EXTRA_TYPES), (std::set<int>{4, 21, 22, 83, 90, 97, 20100, 20101}));
    EXPECT_EQ(Members(CANTING_STAR_TYPES), (std::set<int>{10039, 10040, 10041, 10042}));
    EXPECT_EQ(Members(NPK_STAR_TYPES), (std::set<int>{10076, 10077, 10078, 10079}));
    EXPECT_EQ(Members(CURVE_ELEMENT_TYPES), (std::set<int>{3, 6, 7}));
    EXPECT_EQ(Members(PARTIAL_ELEMENT_TYPES), (std::set<int>{4, 5}));
    EXPECT_EQ(Members(KM_EXCLUDED_CATEGORIES), (std::set<int>{1, 2, 7}));
    EXPECT_EQ(Members(SIDEWAY_KINDS), (std::set<int>{1, 2}));
}

TEST(CodeSets, Texts)
{
    const std::wstring steps = SCALE_STEPS;
    // SCALE_STEPS holds 246 wide characters that split on ';' into 69 integers. std::stoi throws
    // on an item that is not a number, which fails the test.
    EXPECT_EQ(steps.size(), 246u);
    std::vector<int> values;
    std::wistringstream in(steps);
    for (std::wstring item; std::getline(in, item, L';');)
        values.push_back(std::stoi(item));
    ASSERT_EQ(values.size(), 69u);
    EXPECT_EQ(values.front(), 1);
    EXPECT_EQ(values.back(), 10000);
    // The steps must rise strictly from the first, 1, to the last, 10000.
    for (std::size_t i = 1; i < values.size(); ++i)
        EXPECT_LT(values[i - 1], values[i]);

    // Wrapping each constant in std::wstring makes EXPECT_EQ compare the text.
    EXPECT_EQ(std::wstring(SCALE_RANGE), L"0.1/100/0.1");
    EXPECT_EQ(std::wstring(KEY_LATITUDE), L"latitude");
    EXPECT_EQ(std::wstring(KEY_LONGITUDE), L"longitude");
    EXPECT_EQ(std::wstring(KEY_ALTITUDE), L"altitude");
    EXPECT_EQ(std::wstring(KEY_DIFFELASTICITY), L"diffelasticity");
    EXPECT_EQ(std::wstring(KEY_NAKLTYPE), L"nakltype");
    EXPECT_EQ(std::wstring(KEY_SPEEDLIMIT), L"speedlimit");
}

}  // namespace

}  // namespace codesets_test
