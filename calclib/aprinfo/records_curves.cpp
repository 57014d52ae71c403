#include <cmath>

#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/recordio.h"

using namespace aprinfo_io;

// ------------------------------------------------- curve and profile marks

bool VAprinfoCrvLabel::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoBasicLabel::Save(block, position))
        return false;
    Put(block, value, position);
    return true;
}

bool VAprinfoCrvLabel::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBasicLabel::Load(block, position) && Get(block, value, position);
}

bool VAprinfoCrvLabel::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicLabel::SaveKeys(tree, prefix, index))
        return false;
    tree.SetDouble(Key(prefix, index, L"value"), value);
    return true;
}

bool VAprinfoCrvLabel::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBasicLabel::LoadKeys(tree, prefix, index))
        return false;
    value = static_cast<float>(tree.GetDouble(Key(prefix, index, L"value"), 0.0));
    return true;
}

// ---------------------------------------------------------- plan element

namespace {
struct NamedDouble {
    const wchar_t* key;
    double VAprinfoPlanRadius::*field;
};
const NamedDouble kPlanRadiusFields[] = {
    {L"radius", &VAprinfoPlanRadius::radius},       {L"width", &VAprinfoPlanRadius::width},
    {L"wear", &VAprinfoPlanRadius::wear},           {L"latStart", &VAprinfoPlanRadius::latStart},
    {L"latEnd", &VAprinfoPlanRadius::latEnd},       {L"longStart", &VAprinfoPlanRadius::longStart},
    {L"longEnd", &VAprinfoPlanRadius::longEnd},
};
}  // namespace

bool VAprinfoPlanRadius::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoObjectBasis::Save(block, position))
        return false;
    for (const auto& f : kPlanRadiusFields)
        Put(block, this->*f.field, position);
    return true;
}

bool VAprinfoPlanRadius::Load(VDataBlock& block, uint64_t& position)
{
    if (!VAprinfoObjectBasis::Load(block, position))
        return false;
    for (const auto& f : kPlanRadiusFields)
        if (!Get(block, this->*f.field, position))
            return false;
    return true;
}

bool VAprinfoPlanRadius::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    for (const auto& f : kPlanRadiusFields)
        tree.SetDouble(Key(prefix, index, f.key), this->*f.field);
    return true;
}

bool VAprinfoPlanRadius::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    for (const auto& f : kPlanRadiusFields)
        this->*f.field = tree.GetDouble(Key(prefix, index, f.key), 0.0);
    return true;
}

// --------------------------------------------------------- level element

bool VAprinfoLevelRadius::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoObjectBasis::Save(block, position))
        return false;
    Put(block, level, position);
    return true;
}

bool VAprinfoLevelRadius::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoObjectBasis::Load(block, position) && Get(block, level, position);
}

bool VAprinfoLevelRadius::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    tree.SetDouble(Key(prefix, index, L"level"), level);
    return true;
}

bool VAprinfoLevelRadius::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    level = tree.GetDouble(Key(prefix, index, L"level"), 0.0);
    return true;
}

// ------------------------------------------------------------- base curve

uint64_t VAprinfoBaseCurve::GetSize() const { return VAprinfoObjectRecord::GetSize() + 8 + NestedSize(labels); }

bool VAprinfoBaseCurve::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoObjectRecord::Save(block, position))
        return false;
    Put(block, id, position);
    return SaveNested(labels, block, position);
}

bool VAprinfoBaseCurve::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoObjectRecord::Load(block, position) && Get(block, id, position) &&
           LoadNested(labels, block, position);
}

bool VAprinfoBaseCurve::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoObjectRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetInt64(Key(prefix, index, L"id"), id);
    SaveNestedKeys(labels, L"label", tree, prefix, index);
    return true;
}

bool VAprinfoBaseCurve::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoObjectRecord::LoadKeys(tree, prefix, index))
        return false;
    id = tree.GetInt64(Key(prefix, index, L"id"), 0);
    LoadNestedKeys(labels, L"label", tree, prefix, index);
    return true;
}

std::wstring VAprinfoBaseCurve::CheckLabels() const
{
    if (labels.size() % 2 != 0)
        return L"Нечетное число меток на кривой";
    for (size_t i = 1; i < labels.size(); ++i)
        if (labels[i - 1].coord > labels[i].coord)
            return L"Неверный порядок меток на кривой";
    return std::wstring();
}

// ------------------------------------------------------------- plan curve

uint64_t VAprinfoPlanCurve::GetSize() const { return VAprinfoBaseCurve::GetSize() + 44 + NestedSize(radius); }

bool VAprinfoPlanCurve::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoBaseCurve::Save(block, position))
        return false;
    Put(block, orientation, position);
    for (double v : {latStart, latEnd, longStart, longEnd, angle})
        Put(block, v, position);
    return SaveNested(radius, block, position);
}

bool VAprinfoPlanCurve::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBaseCurve::Load(block, position) && Get(block, orientation, position) &&
           Get(block, latStart, position) && Get(block, latEnd, position) && Get(block, longStart, position) &&
           Get(block, longEnd, position) && Get(block, angle, position) && LoadNested(radius, block, position);
}

bool VAprinfoPlanCurve::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBaseCurve::SaveKeys(tree, prefix, index))
        return false;
    tree.SetInt64(Key(prefix, index, L"orientation"), orientation);
    tree.SetDouble(Key(prefix, index, L"latStart"), latStart);
    tree.SetDouble(Key(prefix, index, L"latEnd"), latEnd);
    tree.SetDouble(Key(prefix, index, L"longStart"), longStart);
    tree.SetDouble(Key(prefix, index, L"longEnd"), longEnd);
    tree.SetDouble(Key(prefix, index, L"angle"), angle);
    SaveNestedKeys(radius, L"radius", tree, prefix, index);
    return true;
}

bool VAprinfoPlanCurve::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBaseCurve::LoadKeys(tree, prefix, index))
        return false;
    orientation = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"orientation"), 0));
    latStart = tree.GetDouble(Key(prefix, index, L"latStart"), 0.0);
    latEnd = tree.GetDouble(Key(prefix, index, L"latEnd"), 0.0);
    longStart = tree.GetDouble(Key(prefix, index, L"longStart"), 0.0);
    longEnd = tree.GetDouble(Key(prefix, index, L"longEnd"), 0.0);
    angle = tree.GetDouble(Key(prefix, index, L"angle"), 0.0);
    LoadNestedKeys(radius, L"radius", tree, prefix, index);
    return true;
}

double VAprinfoPlanCurve::GetAngle() const
{
    if (std::fabs(angle) > 0)
        return angle;
    double sum = 0.0;
    for (size_t i = 1; i < labels.size(); ++i) {
        const float pair = labels[i - 1].value + labels[i].value;
        sum += static_cast<double>(pair) * 0.5 * (labels[i].coord - labels[i - 1].coord);
    }
    return sum / 50000.0 * 57.29577951308232;
}

void VAprinfoPlanCurve::Clear()
{
    base = end = 0.0;
    isThere = false;
    labels.clear();
    orientation = 0;
    latStart = latEnd = longStart = longEnd = 0.0;
    id = -1;
    angle = 0.0;
    radius.clear();
}

// ------------------------------------------------------------ level curve

uint64_t VAprinfoLevelCurve::GetSize() const { return VAprinfoBaseCurve::GetSize() + NestedSize(radius); }

bool VAprinfoLevelCurve::Save(VDataBlock& block, uint64_t& position) const
{
    return VAprinfoBaseCurve::Save(block, position) && SaveNested(radius, block, position);
}

bool VAprinfoLevelCurve::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBaseCurve::Load(block, position) && LoadNested(radius, block, position);
}

bool VAprinfoLevelCurve::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBaseCurve::SaveKeys(tree, prefix, index))
        return false;
    bool ok = true;
    SaveNestedKeys(radius, L"radius", tree, prefix, index, &ok);
    return ok;
}

bool VAprinfoLevelCurve::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBaseCurve::LoadKeys(tree, prefix, index))
        return false;
    LoadNestedKeys(radius, L"radius", tree, prefix, index);
    return true;
}

void VAprinfoLevelCurve::Clear()
{
    base = end = 0.0;
    isThere = false;
    labels.clear();
    radius.clear();
}
