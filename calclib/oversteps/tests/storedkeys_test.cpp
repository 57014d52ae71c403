#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "baselib/datatree.h"
#include "calclib/oversteps/oversteplist.h"
#include "calclib/oversteps/testing/storeddeviations.h"

namespace storedkeys_test {

// The keyed form of the deviation list against its printed description: the
// key names and value types below are keyed in apart from the library's own
// list of keys, so a name or a type mistyped there shows here. A file written
// by another program with these names must read back, and one written here
// must read there.

constexpr int32_t D = VDataValue::Double;
constexpr int32_t I = VDataValue::Int64;
constexpr int32_t T = VDataValue::String;
constexpr int32_t S = VDataValue::Speeds;
constexpr int32_t F = -1;  // a flag: an integer 0 or 1

struct Printed {
    const wchar_t* key;
    int32_t type;
};

constexpr Printed kPrinted[] = {
    {L"absCoord", D},         {L"start", D},           {L"end", D},
    {L"km", I},               {L"m", D},               {L"value", D},
    {L"length", D},           {L"degree", I},          {L"group", I},
    {L"type", I},             {L"spdPrk", S},          {L"spdRestriction", S},
    {L"spdTemp", S},          {L"amount", I},          {L"penalty", I},
    {L"closeToUpper", F},     {L"instruction", I},     {L"isExcluded", F},
    {L"exclReason", T},       {L"isEdited", F},        {L"description", T},
    {L"comment", T},          {L"prefix", T},          {L"dpp", I},
    {L"start_dpp", I},        {L"end_dpp", I},         {L"norma", D},
    {L"close_to_unsafe", F},  {L"on_switch", F},       {L"bpd_level", D},
    {L"bpd_radius", D},       {L"side", I},            {L"time", D},
    {L"latitude", D},         {L"longitude", D},       {L"altitude", D},
    {L"start_latitude", D},   {L"start_longitude", D}, {L"start_altitude", D},
    {L"end_latitude", D},     {L"end_longitude", D},   {L"end_altitude", D},
    {L"hash", I},             {L"number_in_row", I},   {L"correction_kind", I},
    {L"correction_reason", I}, {L"correction_point", I},
};
static_assert(std::size(kPrinted) == 47);

// An excluded deviation carries all 47 keys, a kept one the 46 without the
// reason; in the printed order, under "<index>.", after "recCount".
TEST(StoredKeys, NamesTypesAndOrderAsPrinted)
{
    VOverstepData kept;
    kept.coord = 3000;
    kept.begin = 2999;
    kept.end = 3001;
    kept.type = 9;
    kept.degree = 2;
    VOverstepList list;
    list.Add(testing_support::FullStoredDeviation(1234.6));
    list.Add(testing_support::StoredDeviation(kept));
    ASSERT_TRUE(list.GetOversteps().front()->IsExcluded());
    VDataTree tree;
    list.WriteTree(tree);

    auto it = tree.begin();
    ASSERT_NE(it, tree.end());
    EXPECT_EQ(it->first, L"recCount");
    EXPECT_EQ(it->second.type, I);
    EXPECT_EQ(it->second.integer, 2);
    ++it;
    for (const std::wstring index : {L"0.", L"1."}) {
        for (const Printed& p : kPrinted) {
            if (index == L"1." && std::wstring(p.key) == L"exclReason")
                continue;
            ASSERT_NE(it, tree.end()) << p.key;
            EXPECT_EQ(it->first, index + p.key);
            EXPECT_EQ(it->second.type, p.type == F ? I : p.type) << p.key;
            if (p.type == F) {
                EXPECT_TRUE(it->second.integer == 0 || it->second.integer == 1) << p.key;
            }
            ++it;
        }
    }
    EXPECT_EQ(it, tree.end());
}

// Read back by those names alone: a tree keyed in here by hand, with the
// printed names and types, fills the fields they name.
TEST(StoredKeys, ReadByThePrintedNames)
{
    VDataTree tree;
    tree.SetRecCount(1);
    tree.SetDouble(L"0.absCoord", 1500);
    tree.SetDouble(L"0.start", 1498);
    tree.SetDouble(L"0.end", 1503);
    tree.SetInt64(L"0.km", 2);
    tree.SetDouble(L"0.m", 500);
    tree.SetDouble(L"0.value", 23);
    tree.SetDouble(L"0.length", 5);
    tree.SetInt64(L"0.degree", 3);
    tree.SetInt64(L"0.type", 5);
    tree.SetSpeeds(L"0.spdPrk", VSpeeds(120, 80));
    tree.SetSpeeds(L"0.spdRestriction", VSpeeds(60, 60));
    tree.SetInt64(L"0.side", -1);
    tree.SetInt64(L"0.isExcluded", 1);
    tree.SetString(L"0.exclReason", L"причина");
    tree.SetInt64(L"0.dpp", 777);
    tree.SetInt64(L"0.number_in_row", 0);
    tree.SetInt64(L"0.correction_point", 9);
    VOverstepList list;
    list.ReadTree(tree);
    ASSERT_EQ(list.GetOversteps().size(), 1u);
    const auto& o = *list.GetOversteps().front();
    EXPECT_EQ(o.GetExactCoord(), 1500);
    EXPECT_EQ(o.GetBegin(), 1498);
    EXPECT_EQ(o.GetEnd(), 1503);
    EXPECT_EQ(o.GetWayCoord().km, 2);
    EXPECT_EQ(o.GetWayCoord().m, 500);
    EXPECT_EQ(o.GetValue(), 23);
    EXPECT_EQ(o.GetLength(), 5);
    EXPECT_EQ(o.GetDegree(), 3);
    EXPECT_EQ(o.GetType(), 5u);
    EXPECT_TRUE(o.GetPrkSpeeds() == VSpeeds(120, 80));
    EXPECT_TRUE(o.GetRestrictedSpeeds() == VSpeeds(60, 60));
    EXPECT_EQ(o.GetSide(), -1);
    EXPECT_TRUE(o.IsExcluded());
    EXPECT_EQ(o.GetExclusionReason(), L"причина");
    EXPECT_EQ(o.GetDpp(), 777);
    EXPECT_EQ(o.GetCorrectionPoint(), 9);
}

}  // namespace storedkeys_test
