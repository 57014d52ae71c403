#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/recordio.h"

using namespace aprinfo_io;

// ---------------------------------------------------------- track distance

uint64_t VAprinfoDistRecord::GetSize() const
{
    return 28 + GetStringBlockSize(pchCode) + GetStringBlockSize(pchName) + GetStringBlockSize(nodName) +
           GetStringBlockSize(roadName);
}

bool VAprinfoDistRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoBasicRecord::Save(block, position) || !WriteStringToBlock(pchCode, block, position) ||
        !WriteStringToBlock(pchName, block, position))
        return false;
    Put(block, nodCode, position);
    if (!WriteStringToBlock(nodName, block, position))
        return false;
    Put(block, roadCode, position);
    return WriteStringToBlock(roadName, block, position);
}

bool VAprinfoDistRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBasicRecord::Load(block, position) && ReadStringFromBlock(pchCode, block, position) &&
           ReadStringFromBlock(pchName, block, position) && Get(block, nodCode, position) && ReadStringFromBlock(nodName, block, position) &&
           Get(block, roadCode, position) && ReadStringFromBlock(roadName, block, position);
}

bool VAprinfoDistRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetString(Key(prefix, index, L"pchCode"), pchCode);
    tree.SetInt64(Key(prefix, index, L"nodCode"), nodCode);
    tree.SetInt64(Key(prefix, index, L"roadCode"), roadCode);
    tree.SetString(Key(prefix, index, L"pchName"), pchName);
    tree.SetString(Key(prefix, index, L"nodName"), nodName);
    tree.SetString(Key(prefix, index, L"roadName"), roadName);
    tree.SetString(Key(prefix, index, L"distType"), distType);
    tree.SetString(Key(prefix, index, L"ekasuiVer"), ekasuiVer);
    return true;
}

bool VAprinfoDistRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBasicRecord::LoadKeys(tree, prefix, index))
        return false;
    pchCode = tree.GetString(Key(prefix, index, L"pchCode"), L"");
    nodCode = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"nodCode"), 0));
    roadCode = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"roadCode"), 0));
    pchName = tree.GetString(Key(prefix, index, L"pchName"), L"");
    nodName = tree.GetString(Key(prefix, index, L"nodName"), L"");
    roadName = tree.GetString(Key(prefix, index, L"roadName"), L"");
    distType = tree.GetString(Key(prefix, index, L"distType"), L"ПЧ");
    ekasuiVer = tree.GetString(Key(prefix, index, L"ekasuiVer"), L"");
    return true;
}

std::wstring VAprinfoDistRecord::GetText() const { return distType + L"-" + pchCode; }

// ---------------------------------------------------------------- division

uint64_t VAprinfoDivisionRecord::GetSize() const
{
    uint64_t size = VAprinfoObjectRecord::GetSize();
    for (const std::wstring* t : {&pchCode, &pchName, &pchFio, &pchuCode, &pchuFio, &pdCode, &pdFio, &pdbCode, &pdbFio})
        size += GetStringBlockSize(*t);
    return size;
}

bool VAprinfoDivisionRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoObjectRecord::Save(block, position))
        return false;
    for (const std::wstring* t : {&pchCode, &pchName, &pchFio, &pchuCode, &pchuFio, &pdCode, &pdFio, &pdbCode, &pdbFio})
        if (!WriteStringToBlock(*t, block, position))
            return false;
    return true;
}

bool VAprinfoDivisionRecord::Load(VDataBlock& block, uint64_t& position)
{
    if (!VAprinfoObjectRecord::Load(block, position))
        return false;
    for (std::wstring* t : {&pchCode, &pchName, &pchFio, &pchuCode, &pchuFio, &pdCode, &pdFio, &pdbCode, &pdbFio})
        if (!ReadStringFromBlock(*t, block, position))
            return false;
    return true;
}

namespace {
struct NamedText {
    const wchar_t* key;
    std::wstring VAprinfoDivisionRecord::*field;
};
// Keyed-form order of the division's texts.
const NamedText kDivisionKeys[] = {
    {L"pchCode", &VAprinfoDivisionRecord::pchCode}, {L"pchName", &VAprinfoDivisionRecord::pchName},
    {L"pchFio", &VAprinfoDivisionRecord::pchFio},   {L"distType", &VAprinfoDivisionRecord::distType},
    {L"pchuCode", &VAprinfoDivisionRecord::pchuCode}, {L"pchuFio", &VAprinfoDivisionRecord::pchuFio},
    {L"pdCode", &VAprinfoDivisionRecord::pdCode},   {L"pdFio", &VAprinfoDivisionRecord::pdFio},
    {L"pdbCode", &VAprinfoDivisionRecord::pdbCode}, {L"pdbFio", &VAprinfoDivisionRecord::pdbFio},
};
}  // namespace

bool VAprinfoDivisionRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoObjectRecord::SaveKeys(tree, prefix, index))
        return false;
    for (const auto& k : kDivisionKeys)
        tree.SetString(Key(prefix, index, k.key), this->*k.field);
    return true;
}

bool VAprinfoDivisionRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoObjectRecord::LoadKeys(tree, prefix, index))
        return false;
    for (const auto& k : kDivisionKeys)
        this->*k.field = tree.GetString(Key(prefix, index, k.key), k.field == &VAprinfoDivisionRecord::distType ? L"ПЧ" : L"");
    return true;
}

std::wstring VAprinfoDivisionRecord::GetPchText() const { return distType + L"-" + pchCode; }

std::wstring VAprinfoDivisionRecord::GetSectionText(const std::wstring& separator) const
{
    std::wstring result;
    if (!pchCode.empty())
        result += distType + L"-" + pchCode;
    if (!result.empty())
        result += separator;
    if (!pchuCode.empty())
        result += L"ПЧУ-" + pchuCode;
    if (!result.empty())
        result += separator;
    if (!pdCode.empty())
        result += L"ПД-" + pdCode;
    if (!result.empty() && !pdbCode.empty())
        result += separator;
    if (!pdbCode.empty())
        result += L"ПДБ-" + pdbCode;
    return result;
}

bool VAprinfoDivisionRecord::IsEmpty() const
{
    return pchCode.empty() && pchuCode.empty() && pdCode.empty() && pdbCode.empty();
}

// ----------------------------------------------------------------- station

uint64_t VAprinfoPntRecord::GetSize() const
{
    return 33 + GetStringBlockSize(name) + GetStringBlockSize(nameReverse);
}

bool VAprinfoPntRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoObjectRecord::Save(block, position) || !WriteStringToBlock(name, block, position) ||
        !WriteStringToBlock(nameReverse, block, position))
        return false;
    Put(block, axis, position);
    Put(block, code, position);
    return true;
}

bool VAprinfoPntRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoObjectRecord::Load(block, position) && ReadStringFromBlock(name, block, position) &&
           ReadStringFromBlock(nameReverse, block, position) && Get(block, axis, position) && Get(block, code, position);
}

bool VAprinfoPntRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoObjectRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetString(Key(prefix, index, L"name"), name);
    tree.SetString(Key(prefix, index, L"nameReverse"), nameReverse);
    tree.SetDouble(Key(prefix, index, L"axis"), axis);
    tree.SetInt64(Key(prefix, index, L"code"), code);
    return true;
}

bool VAprinfoPntRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoObjectRecord::LoadKeys(tree, prefix, index))
        return false;
    name = tree.GetString(Key(prefix, index, L"name"), L"");
    nameReverse = tree.GetString(Key(prefix, index, L"nameReverse"), L"");
    axis = tree.GetDouble(Key(prefix, index, L"axis"), 0.0);
    code = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"code"), 0));
    return true;
}

// ----------------------------------------------------------------- traffic

bool VAprinfoTrafficRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoBasicRecord::Save(block, position))
        return false;
    Put(block, traffic, position);
    return true;
}

bool VAprinfoTrafficRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBasicRecord::Load(block, position) && Get(block, traffic, position);
}

bool VAprinfoTrafficRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetDouble(Key(prefix, index, L"traffic"), traffic);
    return true;
}

bool VAprinfoTrafficRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBasicRecord::LoadKeys(tree, prefix, index))
        return false;
    traffic = tree.GetDouble(Key(prefix, index, L"traffic"), 0.0);
    return true;
}

// -------------------------------------------------------------- line class

uint64_t VAprinfoLineClassRecord::GetSize() const
{
    return 28 + GetStringBlockSize(descr_line_class) + GetStringBlockSize(descr_line_spec) +
           GetStringBlockSize(descr_line_spec_short);
}

bool VAprinfoLineClassRecord::Save(VDataBlock& block, uint64_t& position) const
{
    // The texts' results do not decide the record's result.
    if (!VAprinfoBasicRecord::Save(block, position))
        return false;
    Put(block, value_line_class, position);
    WriteStringToBlock(descr_line_class, block, position);
    Put(block, value_line_spec, position);
    WriteStringToBlock(descr_line_spec, block, position);
    WriteStringToBlock(descr_line_spec_short, block, position);
    return true;
}

bool VAprinfoLineClassRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBasicRecord::Load(block, position) && Get(block, value_line_class, position) &&
           ReadStringFromBlock(descr_line_class, block, position) && Get(block, value_line_spec, position) &&
           ReadStringFromBlock(descr_line_spec, block, position) && ReadStringFromBlock(descr_line_spec_short, block, position);
}

bool VAprinfoLineClassRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetInt64(Key(prefix, index, L"value_line_class"), value_line_class);
    tree.SetInt64(Key(prefix, index, L"value_line_spec"), value_line_spec);
    tree.SetString(Key(prefix, index, L"descr_line_class"), descr_line_class);
    tree.SetString(Key(prefix, index, L"descr_line_spec"), descr_line_spec);
    tree.SetString(Key(prefix, index, L"descr_line_spec_short"), descr_line_spec_short);
    return true;
}

bool VAprinfoLineClassRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBasicRecord::LoadKeys(tree, prefix, index))
        return false;
    value_line_class = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"value_line_class"), 0));
    value_line_spec = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"value_line_spec"), 0));
    descr_line_class = tree.GetString(Key(prefix, index, L"descr_line_class"), L"");
    descr_line_spec = tree.GetString(Key(prefix, index, L"descr_line_spec"), L"");
    descr_line_spec_short = tree.GetString(Key(prefix, index, L"descr_line_spec_short"), L"");
    return true;
}
