// Zero-line segments, gauge norms and welded rail strings.

#include <cmath>

#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/recordio.h"

using namespace aprinfo_io;

// -------------------------------------------------------- zero-line segment

bool VAprinfoZLRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoBasicRecord::Save(block, position))
        return false;
    Put(block, zlType, position);
    Put(block, value_base, position);
    Put(block, value_end, position);
    return true;
}

bool VAprinfoZLRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBasicRecord::Load(block, position) && Get(block, zlType, position) &&
           Get(block, value_base, position) && Get(block, value_end, position);
}

bool VAprinfoZLRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetInt64(Key(prefix, index, L"zlType"), zlType);
    tree.SetDouble(Key(prefix, index, L"value_base"), value_base);
    tree.SetDouble(Key(prefix, index, L"value_end"), value_end);
    return true;
}

bool VAprinfoZLRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBasicRecord::LoadKeys(tree, prefix, index))
        return false;
    zlType = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"zlType"), 0));
    value_base = tree.GetDouble(Key(prefix, index, L"value_base"), 0.0);
    value_end = tree.GetDouble(Key(prefix, index, L"value_end"), 0.0);
    return true;
}

void VAprinfoZLRecord::ClassifyType(bool forPlan)
{
    const double t = forPlan ? 5.0 : 10.0;
    const double a = std::fabs(value_base);
    const double b = std::fabs(value_end);
    if (a < t && b < t)
        zlType = 1;
    else if ((a < t) != (b < t))
        zlType = 2;
    else
        zlType = (std::fabs(value_base - value_end) < 0.1 && value_base * value_end > 0) ? 3 : 4;
}

double VAprinfoZLRecord::Interpolate(double x, bool fromBase) const
{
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
    Put(block, zlType, position);
    for (float v : {Radius, width_begin, width_end, wear_begin, wear_end})
        Put(block, v, position);
    return true;
}

bool VAprinfoWidthRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBasicRecord::Load(block, position) && Get(block, zlType, position) && Get(block, Radius, position) &&
           Get(block, width_begin, position) && Get(block, width_end, position) && Get(block, wear_begin, position) &&
           Get(block, wear_end, position);
}

bool VAprinfoWidthRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetInt64(Key(prefix, index, L"zlType"), zlType);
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
    fixTemp = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"fixTemp"), 0));
    minTemp = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"minTemp"), 0));
    maxTemp = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"maxTemp"), 0));
    startShift = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"startShift"), 0));
    return true;
}

uint64_t VAprinfoWobRecord::GetSize() const
{
    return VAprinfoObjectRecord::GetSize() + GetStringBlockSize(num) + NestedSize(labels);
}

bool VAprinfoWobRecord::Save(VDataBlock& block, uint64_t& position) const
{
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
