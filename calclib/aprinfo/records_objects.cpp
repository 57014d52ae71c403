// Switches, crossings, RFID and GNSS marks, rail types, sleepers and joints.

#include <algorithm>
#include <cmath>
#include <map>

#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/recordio.h"

using namespace aprinfo_io;

// ------------------------------------------------------------------ switch

namespace {
struct SwitchLengths {
    double front, middle, rear;
};

const std::map<std::wstring, SwitchLengths>& SwitchTable()
{
    static const std::map<std::wstring, SwitchLengths> table = {
        {L"1/5", {0.704, 13.741, 1.385}},        {L"1/6", {0.737, 15.426, 1.38}},
        {L"1/7", {1.712, 18.98, 1.735}},         {L"1/9", {2.359, 25.185, 2.2}},
        {L"1/11", {2.765, 28.048, 2.55}},        {L"1/11п", {2.765, 28.048, 8.83}},
        {L"1/18", {3.836, 49.264, 4.428}},       {L"1/18п", {3.836, 49.258, 8.72}},
        {L"проект 2870", {3.832, 49.258, 8.57}}, {L"1/22", {5.034, 60.446, 5.06}},
        {L"1/22п", {2.165, 69.91, 7.8}},         {L"Дв.перекр.", {10, 27, 10}},
        {L"Гл.пер.2/6", {10, 0, 10}},            {L"Гл.пер.2/9", {10, 0, 10}},
        {L"Гл.пер.2/11", {10, 0, 10}},
    };
    return table;
}

double Sgn(double v) { return v >= 0 ? 1.0 : -1.0; }
}  // namespace

double GetSwitchMarkLength(const std::wstring& crossMark, unsigned part)
{
    const auto& table = SwitchTable();
    auto it = table.find(crossMark);
    const SwitchLengths l = it != table.end() ? it->second : SwitchLengths{2.5, 25.0, 2.5};
    switch (part) {
    case 1:
        return l.front;
    case 2:
        return l.middle;
    case 3:
        return l.rear;
    default:
        return l.front + l.middle + l.rear;
    }
}

VAprinfoSwitchRecord::VAprinfoSwitchRecord(int32_t dir_, int32_t side_, double o_, const std::wstring& num_,
                                           const std::wstring& crossMark, uint32_t uid_)
    : dir(dir_), side(side_), o(o_), x(o_), num(num_), cross_mark(crossMark), uid(uid_)
{
    isThere = true;
    ComputeExtent(false);
}

void VAprinfoSwitchRecord::ComputeExtent(bool keepXWithoutDirection)
{
    const double l1 = GetSwitchMarkLength(cross_mark, 1);
    const double l2 = GetSwitchMarkLength(cross_mark, 2);
    const double l3 = GetSwitchMarkLength(cross_mark, 3);
    if (dir == 1)
        x = o + l2;
    else if (dir == -1)
        x = o - l2;
    else if (!keepXWithoutDirection)
        x = o;
    frontEnd = o + l1 * Sgn(o - x);
    rearEnd = x + l3 * Sgn(x - o);
    base = std::min(frontEnd, rearEnd);
    end = std::max(frontEnd, rearEnd);
}

uint64_t VAprinfoSwitchRecord::GetSize() const
{
    return 49 + GetStringBlockSize(num) + GetStringBlockSize(cross_mark);
}

bool VAprinfoSwitchRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoObjectRecord::Save(block, position))
        return false;
    Put(block, dir, position);
    Put(block, side, position);
    Put(block, o, position);
    Put(block, x, position);
    if (!WriteStringToBlock(num, block, position) || !WriteStringToBlock(cross_mark, block, position))
        return false;
    Put(block, uid, position);
    return true;
}

bool VAprinfoSwitchRecord::Load(VDataBlock& block, uint64_t& position)
{
    if (!VAprinfoObjectRecord::Load(block, position) || !Get(block, dir, position) || !Get(block, side, position) ||
        !Get(block, o, position) || !Get(block, x, position) || !ReadStringFromBlock(num, block, position) ||
        !ReadStringFromBlock(cross_mark, block, position))
        return false;
    if (signature == VAprinfoSignature::SwitchRecordOld) {
        uid = 0xFFFFFFFFu;
        return true;
    }
    return Get(block, uid, position);
}

bool VAprinfoSwitchRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoObjectRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetInt64(Key(prefix, index, L"dir"), dir);
    tree.SetInt64(Key(prefix, index, L"side"), side);
    tree.SetDouble(Key(prefix, index, L"o"), o);
    tree.SetDouble(Key(prefix, index, L"x"), x);
    tree.SetString(Key(prefix, index, L"num"), num);
    tree.SetString(Key(prefix, index, L"cross_mark"), cross_mark);
    tree.SetInt64(Key(prefix, index, L"uid"), static_cast<int64_t>(uid));
    return true;
}

bool VAprinfoSwitchRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoObjectRecord::LoadKeys(tree, prefix, index))
        return false;
    dir = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"dir"), 0));
    side = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"side"), 0));
    o = tree.GetDouble(Key(prefix, index, L"o"), 0.0);
    x = tree.GetDouble(Key(prefix, index, L"x"), 0.0);
    num = tree.GetString(Key(prefix, index, L"num"), L"");
    cross_mark = tree.GetString(Key(prefix, index, L"cross_mark"), L"");
    uid = static_cast<uint32_t>(tree.GetInt64(Key(prefix, index, L"uid"), 0));
    ComputeExtent(true);
    return true;
}

// ---------------------------------------------------------------- crossing

uint64_t VAprinfoCrossing::GetSize() const { return 24 + GetStringBlockSize(name); }

bool VAprinfoCrossing::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoBasicLabel::Save(block, position) || !WriteStringToBlock(name, block, position))
        return false;
    Put(block, side, position);
    Put(block, len, position);
    return true;
}

bool VAprinfoCrossing::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBasicLabel::Load(block, position) && ReadStringFromBlock(name, block, position) &&
           Get(block, side, position) && Get(block, len, position);
}

bool VAprinfoCrossing::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicLabel::SaveKeys(tree, prefix, index))
        return false;
    tree.SetString(Key(prefix, index, L"name"), name);
    tree.SetInt64(Key(prefix, index, L"side"), side);
    tree.SetDouble(Key(prefix, index, L"len"), len);
    return true;
}

bool VAprinfoCrossing::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBasicLabel::LoadKeys(tree, prefix, index))
        return false;
    name = tree.GetString(Key(prefix, index, L"name"), L"");
    side = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"side"), 0));
    len = tree.GetDouble(Key(prefix, index, L"len"), 0.0);
    return true;
}

// -------------------------------------------------------------------- RFID

uint64_t VAprinfoRFID::GetSize() const { return 12 + GetStringBlockSize(name); }

bool VAprinfoRFID::Save(VDataBlock& block, uint64_t& position) const
{
    return VAprinfoBasicLabel::Save(block, position) && WriteStringToBlock(name, block, position);
}

bool VAprinfoRFID::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBasicLabel::Load(block, position) && ReadStringFromBlock(name, block, position);
}

bool VAprinfoRFID::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicLabel::SaveKeys(tree, prefix, index))
        return false;
    tree.SetString(Key(prefix, index, L"name"), name);
    return true;
}

bool VAprinfoRFID::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBasicLabel::LoadKeys(tree, prefix, index))
        return false;
    name = tree.GetString(Key(prefix, index, L"name"), L"");
    return true;
}

// -------------------------------------------------------------------- GNSS

bool VAprinfoGNSSLabel::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoBasicLabel::Save(block, position))
        return false;
    for (double v : {latitude, longitude, altitude})
        Put(block, v, position);
    return true;
}

bool VAprinfoGNSSLabel::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBasicLabel::Load(block, position) && Get(block, latitude, position) &&
           Get(block, longitude, position) && Get(block, altitude, position);
}

bool VAprinfoGNSSLabel::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicLabel::SaveKeys(tree, prefix, index))
        return false;
    tree.SetDouble(Key(prefix, index, L"latitude"), latitude);
    tree.SetDouble(Key(prefix, index, L"longitude"), longitude);
    tree.SetDouble(Key(prefix, index, L"altitude"), altitude);
    return true;
}

bool VAprinfoGNSSLabel::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBasicLabel::LoadKeys(tree, prefix, index))
        return false;
    latitude = tree.GetDouble(Key(prefix, index, L"latitude"), 0.0);
    longitude = tree.GetDouble(Key(prefix, index, L"longitude"), 0.0);
    altitude = tree.GetDouble(Key(prefix, index, L"altitude"), 0.0);
    return true;
}

double VAprinfoGNSSLabel::RoundToMinute(double v)
{
    const double lower = std::floor(v * 60.0) / 60.0;
    const double upper = lower + 1.0 / 60.0;
    return (v - lower) <= (upper - v) ? lower : upper;
}

// ------------------------------------------------------------- rail type

uint64_t VAprinfoRailRecord::GetSize() const { return VAprinfoIndexDescrRecord::GetSize() + 4; }

bool VAprinfoRailRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoIndexDescrRecord::Save(block, position))
        return false;
    Put(block, head, position);
    return true;
}

bool VAprinfoRailRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoIndexDescrRecord::Load(block, position) && Get(block, head, position);
}

bool VAprinfoRailRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoIndexDescrRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetInt64(Key(prefix, index, L"head"), head);
    return true;
}

bool VAprinfoRailRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoIndexDescrRecord::LoadKeys(tree, prefix, index))
        return false;
    head = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"head"), 0));
    return true;
}

// ---------------------------------------------------------- sleeper, joint

bool VAprinfoSpalaRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoIndexRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetInt64(Key(prefix, index, L"value_original"), value_original);
    return true;
}

bool VAprinfoSpalaRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoIndexRecord::LoadKeys(tree, prefix, index))
        return false;
    value_original = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"value_original"), 0));
    return true;
}

std::wstring VAprinfoChamJointRecord::GetTypeText() const
{
    switch (value) {
    case 1:
        return L"Уравн.стык";
    case 2:
        return L"Уравн.прибор";
    case 3:
        return L"Не указано";
    default:
        return std::wstring();
    }
}
