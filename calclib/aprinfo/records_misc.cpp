/*
 * Serializes the miscellaneous track records in two forms. Save/Load move fields through a
 * VDataBlock at a running byte position, and SaveKeys/LoadKeys store them as named entries in a
 * VDataTree under a prefix and index. Every override first runs its base class's version and
 * returns false if that fails, then handles its own fields, so the field order in Save must match
 * Load exactly. A few records also derive values: zero-line segments classify and interpolate,
 * switches compute their extent from a cross mark's lengths, and GNSS labels round coordinates to
 * a sixtieth.
 */
#include <cmath>
#include <map>

#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/recordio.h"

using namespace aprinfo_io;

// -------------------------------------------------------- zero-line segment

bool VAprinfoZLRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoBasicRecord::Save(block, position))
        return false;
    // The record's own fields follow the base fields in the order Load reads them: zlType,
    // value_base, value_end; reordering one side alone shifts every later field.
    Put(block, zlType, position);
    Put(block, value_base, position);
    Put(block, value_end, position);
    return true;
}

bool VAprinfoZLRecord::Load(VDataBlock& block, uint64_t& position)
{
    // && stops at the first failed read, so false comes back and the fields after it keep their
    // previous values.
    return VAprinfoBasicRecord::Load(block, position) && Get(block, zlType, position) &&
           Get(block, value_base, position) && Get(block, value_end, position);
}

bool VAprinfoZLRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicRecord::SaveKeys(tree, prefix, index))
        return false;
    // The key form carries the same three fields as the block form; only the base step can make
    // this method return false.
    tree.SetInt64(Key(prefix, index, L"zlType"), zlType);
    tree.SetDouble(Key(prefix, index, L"value_base"), value_base);
    tree.SetDouble(Key(prefix, index, L"value_end"), value_end);
    return true;
}

bool VAprinfoZLRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBasicRecord::LoadKeys(tree, prefix, index))
        return false;
    // Missing keys fall back to the defaults passed here (0 and 0.0), and the method still
    // succeeds.
    zlType = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"zlType"), 0));
    value_base = tree.GetDouble(Key(prefix, index, L"value_base"), 0.0);
    value_end = tree.GetDouble(Key(prefix, index, L"value_end"), 0.0);
    return true;
}

void VAprinfoZLRecord::ClassifyType(bool forPlan)
{
    // The threshold is 5 for plan and 10 otherwise; an end counts as small when its absolute value
    // is below it.
    const double t = forPlan ? 5.0 : 10.0;
    const double a = std::fabs(value_base);
    const double b = std::fabs(value_end);
    // Type 1 means both ends are small, type 2 exactly one. Otherwise the type is 3 when the ends
    // differ by under 0.1 and share a sign, else 4. E.g. not for plan, 12 and 12.05 give 3, 12 and
    // -12 give 4, 3 and 12 give 2. A zero end makes the product 0, so two large ends never get 3
    // with a zero among them.
    if (a < t && b < t)
        zlType = 1;
    else if ((a < t) != (b < t))
        zlType = 2;
    else
        zlType = (std::fabs(value_base - value_end) < 0.1 && value_base * value_end > 0) ? 3 : 4;
}

double VAprinfoZLRecord::Interpolate(double x, bool fromBase) const
{
    // Returns the change of value from the base up to x (fromBase) or from x up to the end, linear
    // in position. E.g. base 0, end 10, values 2 and 6, x 2.5: d is 4, giving 1.0 from the base
    // and 3.0 from the end. An x outside the segment is not clamped and gives a share beyond d.
    const double d = value_end - value_base;
    const double length = end - base;
    // A segment of zero length has one value, its base value: the part reached
    // is nothing from the base and everything from the end, never inf or NaN.
    if (length == 0.0)
        return fromBase ? 0.0 : d;
    return fromBase ? d * (x - base) / length : d * (end - x) / length;
}

// -------------------------------------------------------------- gauge norm

bool VAprinfoWidthRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoBasicRecord::Save(block, position))
        return false;
    // zlType comes first, then the five floats; Load reads them back in exactly this order.
    Put(block, zlType, position);
    // The initializer list fixes the write order Radius, width_begin, width_end, wear_begin,
    // wear_end.
    for (float v : {Radius, width_begin, width_end, wear_begin, wear_end})
        Put(block, v, position);
    return true;
}

bool VAprinfoWidthRecord::Load(VDataBlock& block, uint64_t& position)
{
    // Each Get runs only if every earlier read succeeded, so a short block leaves the later fields
    // as they were.
    return VAprinfoBasicRecord::Load(block, position) && Get(block, zlType, position) && Get(block, Radius, position) &&
           Get(block, width_begin, position) && Get(block, width_end, position) && Get(block, wear_begin, position) &&
           Get(block, wear_end, position);
}

bool VAprinfoWidthRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetInt64(Key(prefix, index, L"zlType"), zlType);
    // The five float fields are stored as doubles and narrowed back to float in LoadKeys, so a
    // round trip through the tree returns the same float values.
    tree.SetDouble(Key(prefix, index, L"Radius"), Radius);
    tree.SetDouble(Key(prefix, index, L"width_begin"), width_begin);
    tree.SetDouble(Key(prefix, index, L"width_end"), width_end);
    tree.SetDouble(Key(prefix, index, L"wear_begin"), wear_begin);
    tree.SetDouble(Key(prefix, index, L"wear_end"), wear_end);
    return true;
}

bool VAprinfoWidthRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBasicRecord::LoadKeys(tree, prefix, index))
        return false;
    // Each absent key yields the 0 fallback passed in, so a partly filled tree still loads with
    // true.
    zlType = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"zlType"), 0));
    Radius = static_cast<float>(tree.GetDouble(Key(prefix, index, L"Radius"), 0.0));
    width_begin = static_cast<float>(tree.GetDouble(Key(prefix, index, L"width_begin"), 0.0));
    width_end = static_cast<float>(tree.GetDouble(Key(prefix, index, L"width_end"), 0.0));
    wear_begin = static_cast<float>(tree.GetDouble(Key(prefix, index, L"wear_begin"), 0.0));
    wear_end = static_cast<float>(tree.GetDouble(Key(prefix, index, L"wear_end"), 0.0));
    return true;
}

// ------------------------------------------------------ welded rail string

bool VAprinfoWobLabel::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoBasicLabel::Save(block, position))
        return false;
    // The four integer fields follow the label fields in the order Load reads them: fixTemp,
    // minTemp, maxTemp, startShift.
    for (int32_t v : {fixTemp, minTemp, maxTemp, startShift})
        Put(block, v, position);
    return true;
}

bool VAprinfoWobLabel::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBasicLabel::Load(block, position) && Get(block, fixTemp, position) &&
           Get(block, minTemp, position) && Get(block, maxTemp, position) && Get(block, startShift, position);
}

bool VAprinfoWobLabel::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicLabel::SaveKeys(tree, prefix, index))
        return false;
    tree.SetInt64(Key(prefix, index, L"fixTemp"), fixTemp);
    tree.SetInt64(Key(prefix, index, L"minTemp"), minTemp);
    tree.SetInt64(Key(prefix, index, L"maxTemp"), maxTemp);
    tree.SetInt64(Key(prefix, index, L"startShift"), startShift);
    return true;
}

bool VAprinfoWobLabel::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBasicLabel::LoadKeys(tree, prefix, index))
        return false;
    // Absent temperature or shift keys become 0 rather than failing the load.
    fixTemp = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"fixTemp"), 0));
    minTemp = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"minTemp"), 0));
    maxTemp = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"maxTemp"), 0));
    startShift = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"startShift"), 0));
    return true;
}

uint64_t VAprinfoWobRecord::GetSize() const
{
    // The size is the sum of the base record, the num string block and the nested labels, the same
    // three parts Save writes in that order, so a new field must be added to both.
    return VAprinfoObjectRecord::GetSize() + GetStringBlockSize(num) + NestedSize(labels);
}

bool VAprinfoWobRecord::Save(VDataBlock& block, uint64_t& position) const
{
    // Each part is written only if the one before it succeeded; the nested labels come last, after
    // num.
    return VAprinfoObjectRecord::Save(block, position) && WriteStringToBlock(num, block, position) &&
           SaveNested(labels, block, position);
}

bool VAprinfoWobRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoObjectRecord::Load(block, position) && ReadStringFromBlock(num, block, position) &&
           LoadNested(labels, block, position);
}

bool VAprinfoWobRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoObjectRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetString(Key(prefix, index, L"num"), num);
    // The labels go under a "labels" name below this record's prefix and index, read back by
    // LoadNestedKeys with the same name.
    SaveNestedKeys(labels, L"labels", tree, prefix, index);
    return true;
}

bool VAprinfoWobRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoObjectRecord::LoadKeys(tree, prefix, index))
        return false;
    num = tree.GetString(Key(prefix, index, L"num"), L"");
    LoadNestedKeys(labels, L"labels", tree, prefix, index);
    return true;
}

// ------------------------------------------------------------------- speeds

bool VAprinfoSpeedRecord::Save(VDataBlock& block, uint64_t& position) const
{
    // The speeds follow the basic fields through the shared speed writer; false comes back if
    // either step fails.
    return VAprinfoBasicRecord::Save(block, position) && WriteSpeedsToBlock(spd, block, position);
}

bool VAprinfoSpeedRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBasicRecord::Load(block, position) && ReadSpeedsFromBlock(spd, block, position);
}

bool VAprinfoSpeedRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetSpeeds(Key(prefix, index, L"spd"), spd);
    return true;
}

bool VAprinfoSpeedRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBasicRecord::LoadKeys(tree, prefix, index))
        return false;
    // Unlike the scalar fields, the speeds are read with no fallback argument.
    spd = tree.GetSpeeds(Key(prefix, index, L"spd"));
    return true;
}

uint64_t VAprinfoTempSpeedRecord::GetSize() const
{
    // The fixed 68 plus both reason string blocks must add up to what Save writes.
    return 68 + GetStringBlockSize(reason_full) + GetStringBlockSize(reason_short);
}

bool VAprinfoTempSpeedRecord::Save(VDataBlock& block, uint64_t& position) const
{
    // Block order is the speed record, reason_id, then the full and short reason texts; the text
    // writes do not change the result.
    if (!VAprinfoSpeedRecord::Save(block, position))
        return false;
    Put(block, reason_id, position);
    WriteStringToBlock(reason_full, block, position);
    WriteStringToBlock(reason_short, block, position);
    return true;
}

bool VAprinfoTempSpeedRecord::Load(VDataBlock& block, uint64_t& position)
{
    if (!VAprinfoSpeedRecord::Load(block, position) || !Get(block, reason_id, position))
        return false;
    // The reason texts do not decide the result: a restriction stays in force
    // even when its reason could not be read.
    ReadStringFromBlock(reason_full, block, position);
    ReadStringFromBlock(reason_short, block, position);
    return true;
}

bool VAprinfoTempSpeedRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoSpeedRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetInt64(Key(prefix, index, L"reason_id"), reason_id);
    tree.SetString(Key(prefix, index, L"reason_full"), reason_full);
    tree.SetString(Key(prefix, index, L"reason_short"), reason_short);
    // time_start and time_end are written only in the key form; the block form has no place for
    // them.
    tree.SetTime(Key(prefix, index, L"time_start"), time_start);
    tree.SetTime(Key(prefix, index, L"time_end"), time_end);
    return true;
}

bool VAprinfoTempSpeedRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoSpeedRecord::LoadKeys(tree, prefix, index))
        return false;
    reason_id = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"reason_id"), 0));
    reason_full = tree.GetString(Key(prefix, index, L"reason_full"), L"");
    reason_short = tree.GetString(Key(prefix, index, L"reason_short"), L"");
    time_start = tree.GetTime(Key(prefix, index, L"time_start"));
    time_end = tree.GetTime(Key(prefix, index, L"time_end"));
    return true;
}

// ---------------------------------------------------------------- test run

bool VAprinfoTestrunRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoObjectRecord::Save(block, position))
        return false;
    // machine follows the object fields; after it the two dates and the speeds decide the result,
    // each written only if the one before succeeded.
    Put(block, machine, position);
    return WriteTimeToBlock(date_start, block, position) && WriteTimeToBlock(date_end, block, position) &&
           WriteSpeedsToBlock(spd, block, position);
}

bool VAprinfoTestrunRecord::Load(VDataBlock& block, uint64_t& position)
{
    // Read order matches Save: object fields, machine, date_start, date_end, speeds.
    return VAprinfoObjectRecord::Load(block, position) && Get(block, machine, position) &&
           ReadTimeFromBlock(date_start, block, position) && ReadTimeFromBlock(date_end, block, position) &&
           ReadSpeedsFromBlock(spd, block, position);
}

bool VAprinfoTestrunRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoObjectRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetInt64(Key(prefix, index, L"machine"), machine);
    tree.SetTime(Key(prefix, index, L"date_start"), date_start);
    tree.SetTime(Key(prefix, index, L"date_end"), date_end);
    tree.SetSpeeds(Key(prefix, index, L"spd"), spd);
    return true;
}

bool VAprinfoTestrunRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoObjectRecord::LoadKeys(tree, prefix, index))
        return false;
    // An absent machine key gives 0, which GetTestrunMachineText turns into an empty text.
    machine = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"machine"), 0));
    date_start = tree.GetTime(Key(prefix, index, L"date_start"));
    date_end = tree.GetTime(Key(prefix, index, L"date_end"));
    spd = tree.GetSpeeds(Key(prefix, index, L"spd"));
    return true;
}

std::wstring GetTestrunMachineText(int code)
{
    // Codes 1 to 4 map to fixed texts; any other code, including the 0 from a missing key, gives
    // an empty string.
    switch (code) {
    case 1:
        return L"ВПО";
    case 2:
        return L"ВПО или ВПР";
    case 3:
        return L"ВПО + ВПР";
    case 4:
        return L"ВПО + ВПР + ДСП";
    default:
        return std::wstring();
    }
}

std::wstring VAprinfoTestrunRecord::GetMachineText() const { return GetTestrunMachineText(machine); }

// ------------------------------------------------------------------ repair

uint64_t VAprinfoRepairRecord::GetSize() const { return 65 + GetStringBlockSize(type_descr); }

bool VAprinfoRepairRecord::Save(VDataBlock& block, uint64_t& position) const
{
    // Here the two dates come before the numeric type_id, unlike the test run where the code
    // precedes the dates; Load follows this order.
    if (!VAprinfoObjectRecord::Save(block, position) || !WriteTimeToBlock(start_date, block, position) ||
        !WriteTimeToBlock(end_date, block, position))
        return false;
    Put(block, type_id, position);
    // The description string comes last, and its write result is the method's result.
    return WriteStringToBlock(type_descr, block, position);
}

bool VAprinfoRepairRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoObjectRecord::Load(block, position) && ReadTimeFromBlock(start_date, block, position) &&
           ReadTimeFromBlock(end_date, block, position) && Get(block, type_id, position) &&
           ReadStringFromBlock(type_descr, block, position);
}

bool VAprinfoRepairRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoObjectRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetTime(Key(prefix, index, L"start_date"), start_date);
    tree.SetTime(Key(prefix, index, L"end_date"), end_date);
    tree.SetInt64(Key(prefix, index, L"type_id"), type_id);
    tree.SetString(Key(prefix, index, L"type_descr"), type_descr);
    return true;
}

bool VAprinfoRepairRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoObjectRecord::LoadKeys(tree, prefix, index))
        return false;
    start_date = tree.GetTime(Key(prefix, index, L"start_date"));
    end_date = tree.GetTime(Key(prefix, index, L"end_date"));
    type_id = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"type_id"), 0));
    type_descr = tree.GetString(Key(prefix, index, L"type_descr"), L"");
    return true;
}

// ---------------------------------------------------- control area, section

bool VAprinfoControlAreaRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoObjectRecord::Save(block, position))
        return false;
    // mo then sko, the order Load reads them.
    Put(block, mo, position);
    Put(block, sko, position);
    return true;
}

bool VAprinfoControlAreaRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoObjectRecord::Load(block, position) && Get(block, mo, position) && Get(block, sko, position);
}

bool VAprinfoControlAreaRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoObjectRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetDouble(Key(prefix, index, L"mo"), mo);
    tree.SetDouble(Key(prefix, index, L"sko"), sko);
    return true;
}

bool VAprinfoControlAreaRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoObjectRecord::LoadKeys(tree, prefix, index))
        return false;
    // Both values are stored as doubles and narrowed back to float; absent keys give 0.
    mo = static_cast<float>(tree.GetDouble(Key(prefix, index, L"mo"), 0.0));
    sko = static_cast<float>(tree.GetDouble(Key(prefix, index, L"sko"), 0.0));
    return true;
}

bool VAprinfoCheckSectionRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoObjectRecord::Save(block, position))
        return false;
    // Four floats follow the object fields: width mean and spread, then level mean and spread, in
    // the order Load reads them.
    for (float v : {mo_width, sko_width, mo_level, sko_level})
        Put(block, v, position);
    return true;
}

bool VAprinfoCheckSectionRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoObjectRecord::Load(block, position) && Get(block, mo_width, position) &&
           Get(block, sko_width, position) && Get(block, mo_level, position) && Get(block, sko_level, position);
}

bool VAprinfoCheckSectionRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoObjectRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetDouble(Key(prefix, index, L"mo_width"), mo_width);
    tree.SetDouble(Key(prefix, index, L"sko_width"), sko_width);
    tree.SetDouble(Key(prefix, index, L"mo_level"), mo_level);
    tree.SetDouble(Key(prefix, index, L"sko_level"), sko_level);
    return true;
}

bool VAprinfoCheckSectionRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoObjectRecord::LoadKeys(tree, prefix, index))
        return false;
    mo_width = static_cast<float>(tree.GetDouble(Key(prefix, index, L"mo_width"), 0.0));
    sko_width = static_cast<float>(tree.GetDouble(Key(prefix, index, L"sko_width"), 0.0));
    mo_level = static_cast<float>(tree.GetDouble(Key(prefix, index, L"mo_level"), 0.0));
    sko_level = static_cast<float>(tree.GetDouble(Key(prefix, index, L"sko_level"), 0.0));
    return true;
}

// ------------------------------------------------------------------ switch

namespace {
// Three lengths per cross mark, returned as parts 1, 2 and 3 by GetSwitchMarkLength and used by
// ComputeExtent for the front, the distance from o to x and the rear.
struct SwitchLengths {
    double front, middle, rear;
};

const std::map<std::wstring, SwitchLengths>& SwitchTable()
{
    // Built once on first use as a function-local static and shared by every later call. Keys must
    // match a cross mark exactly, including spaces and case.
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

// Zero counts as positive, so Sgn never returns 0 and a switch whose x equals o still gets nonzero
// extents.
double Sgn(double v) { return v >= 0 ? 1.0 : -1.0; }
}  // namespace

double GetSwitchMarkLength(const std::wstring& crossMark, unsigned part)
{
    const auto& table = SwitchTable();
    auto it = table.find(crossMark);
    // An unknown or empty cross mark falls back to 2.5, 25 and 2.5 instead of failing.
    const SwitchLengths l = it != table.end() ? it->second : SwitchLengths{2.5, 25.0, 2.5};
    // Parts 1, 2 and 3 select one length; any other part gives their sum, e.g. "1/9" with part 0
    // gives 2.359 + 25.185 + 2.2 = 29.744.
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
    // isThere is set before the extent is computed; ComputeExtent(false) resets x to o when dir is
    // neither 1 nor -1.
    isThere = true;
    ComputeExtent(false);
}

void VAprinfoSwitchRecord::ComputeExtent(bool keepXWithoutDirection)
{
    const double l1 = GetSwitchMarkLength(cross_mark, 1);
    const double l2 = GetSwitchMarkLength(cross_mark, 2);
    const double l3 = GetSwitchMarkLength(cross_mark, 3);
    // x lies the middle length from o in the sign of dir; with any other dir it keeps the loaded
    // value (keepXWithoutDirection) or becomes o.
    if (dir == 1)
        x = o + l2;
    else if (dir == -1)
        x = o - l2;
    else if (!keepXWithoutDirection)
        x = o;
    // The front end lies beyond o on the side away from x, the rear end beyond x on the side away
    // from o. E.g. "1/9", o 100, dir 1: x 125.185, frontEnd 97.641, rearEnd 127.385. When x equals
    // o both Sgn calls give 1, so both ends lie ahead of o.
    frontEnd = o + l1 * Sgn(o - x);
    rearEnd = x + l3 * Sgn(x - o);
    // min and max order the two ends whatever the direction, so base never exceeds end; with dir
    // -1 above, base 72.615 and end 102.359.
    base = std::min(frontEnd, rearEnd);
    end = std::max(frontEnd, rearEnd);
}

uint64_t VAprinfoSwitchRecord::GetSize() const
{
    // The fixed 49 plus both string blocks must add up to what Save writes.
    return 49 + GetStringBlockSize(num) + GetStringBlockSize(cross_mark);
}

bool VAprinfoSwitchRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoObjectRecord::Save(block, position))
        return false;
    // Block order is dir, side, o, x, num, cross_mark, uid; Load reads the same order.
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
    // Records with the old signature end before uid: it is set to 0xFFFFFFFF instead of being
    // read, and the load succeeds.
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
    // uid is widened to int64 for the tree and cut back to uint32 in LoadKeys.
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
    // A missing uid key gives 0 here, not the 0xFFFFFFFF that an old-signature block record gets.
    uid = static_cast<uint32_t>(tree.GetInt64(Key(prefix, index, L"uid"), 0));
    // The extent is recomputed from o, dir and cross_mark after loading; passing true keeps the
    // loaded x when dir is not 1 or -1.
    ComputeExtent(true);
    return true;
}

// ---------------------------------------------------------------- crossing

uint64_t VAprinfoCrossing::GetSize() const { return 24 + GetStringBlockSize(name); }

bool VAprinfoCrossing::Save(VDataBlock& block, uint64_t& position) const
{
    // The name string comes right after the label fields, before side and len; Load reads them in
    // this order.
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
    // Absent keys give an empty name, side 0 and len 0.0 while the load still succeeds.
    name = tree.GetString(Key(prefix, index, L"name"), L"");
    side = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"side"), 0));
    len = tree.GetDouble(Key(prefix, index, L"len"), 0.0);
    return true;
}

// -------------------------------------------------------------------- RFID

uint64_t VAprinfoRFID::GetSize() const { return 12 + GetStringBlockSize(name); }

bool VAprinfoRFID::Save(VDataBlock& block, uint64_t& position) const
{
    // Only the name string follows the label fields; false comes back if either write fails.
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
    // An absent name key leaves an empty name, not a failure.
    name = tree.GetString(Key(prefix, index, L"name"), L"");
    return true;
}

// -------------------------------------------------------------------- GNSS

bool VAprinfoGNSSLabel::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoBasicLabel::Save(block, position))
        return false;
    // Latitude, longitude and altitude are written as doubles in this order after the label
    // fields.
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
    // Each absent coordinate becomes 0.0.
    latitude = tree.GetDouble(Key(prefix, index, L"latitude"), 0.0);
    longitude = tree.GetDouble(Key(prefix, index, L"longitude"), 0.0);
    altitude = tree.GetDouble(Key(prefix, index, L"altitude"), 0.0);
    return true;
}

double VAprinfoGNSSLabel::RoundToMinute(double v)
{
    // Rounds to the nearest multiple of 1/60. E.g. 10.0125: v*60 is 600.75, so lower is 10.0 and
    // upper 10.01667, and the upper is nearer. floor keeps this right for negative values, where
    // lower is the more negative bound.
    const double lower = std::floor(v * 60.0) / 60.0;
    const double upper = lower + 1.0 / 60.0;
    // An exact tie between the two bounds goes to the lower one.
    return (v - lower) <= (upper - v) ? lower : upper;
}

// ------------------------------------------------------------- rail type

uint64_t VAprinfoRailRecord::GetSize() const { return VAprinfoIndexDescrRecord::GetSize() + 4; }

bool VAprinfoRailRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoIndexDescrRecord::Save(block, position))
        return false;
    // head follows the index-description fields; GetSize counts it as 4 bytes on top of the base
    // size.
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
    // An absent head key gives 0.
    head = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"head"), 0));
    return true;
}

// ---------------------------------------------------------- sleeper, joint

bool VAprinfoSpalaRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoIndexRecord::SaveKeys(tree, prefix, index))
        return false;
    // Only value_original is added in the key form; the other fields are handled by
    // VAprinfoIndexRecord.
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
    // Values 1 to 3 have texts; any other value gives an empty string.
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
