#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/recordio.h"

using namespace aprinfo_io;

bool ReadBlockU32(VDataBlock& block, uint32_t& value, uint64_t& position) { return Get(block, value, position); }

// ------------------------------------------------------------------- root

bool VAprinfoObjectBasis::Save(VDataBlock& block, uint64_t& position) const
{
    Put<uint32_t>(block, GetSignature(), position);
    return true;
}

bool VAprinfoObjectBasis::Load(VDataBlock& block, uint64_t& position)
{
    signature = 0;
    if (!Get(block, signature, position))
        return false;
    return CheckSignature();
}

bool VAprinfoObjectBasis::SaveKeys(VDataTree&, const std::wstring&, uint64_t) const { return false; }
bool VAprinfoObjectBasis::LoadKeys(const VDataTree&, const std::wstring&, uint64_t) { return false; }

// ------------------------------------------------------------ basic record

bool VAprinfoBasicRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoObjectBasis::Save(block, position))
        return false;
    Put(block, base, position);
    Put(block, end, position);
    return true;
}

bool VAprinfoBasicRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoObjectBasis::Load(block, position) && Get(block, base, position) && Get(block, end, position);
}

bool VAprinfoBasicRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    tree.SetDouble(Key(prefix, index, L"base"), base);
    tree.SetDouble(Key(prefix, index, L"end"), end);
    return true;
}

bool VAprinfoBasicRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    base = tree.GetDouble(Key(prefix, index, L"base"), 0.0);
    end = tree.GetDouble(Key(prefix, index, L"end"), 0.0);
    return true;
}

// ------------------------------------------------------------- basic label

bool VAprinfoBasicLabel::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoObjectBasis::Save(block, position))
        return false;
    Put(block, coord, position);
    return true;
}

bool VAprinfoBasicLabel::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoObjectBasis::Load(block, position) && Get(block, coord, position);
}

bool VAprinfoBasicLabel::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    tree.SetDouble(Key(prefix, index, L"coord"), coord);
    return true;
}

bool VAprinfoBasicLabel::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    coord = tree.GetDouble(Key(prefix, index, L"coord"), 0.0);
    return true;
}

// ----------------------------------------------------------- object record

bool VAprinfoObjectRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoBasicRecord::Save(block, position))
        return false;
    PutFlag(block, isThere, position);
    return true;
}

bool VAprinfoObjectRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBasicRecord::Load(block, position) && GetFlag(block, isThere, position);
}

bool VAprinfoObjectRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetBool(Key(prefix, index, L"isThere"), isThere);
    return true;
}

bool VAprinfoObjectRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBasicRecord::LoadKeys(tree, prefix, index))
        return false;
    isThere = tree.GetBool(Key(prefix, index, L"isThere"), false);
    return true;
}

// ------------------------------------------------------------ index record

bool VAprinfoIndexRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoBasicRecord::Save(block, position))
        return false;
    Put(block, value, position);
    return true;
}

bool VAprinfoIndexRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoBasicRecord::Load(block, position) && Get(block, value, position);
}

bool VAprinfoIndexRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoBasicRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetInt64(Key(prefix, index, L"value"), value);
    return true;
}

bool VAprinfoIndexRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoBasicRecord::LoadKeys(tree, prefix, index))
        return false;
    value = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"value"), 0));
    return true;
}

// ------------------------------------------------------ index descr record

uint64_t VAprinfoIndexDescrRecord::GetSize() const { return VAprinfoIndexRecord::GetSize() + GetStringBlockSize(descr); }

bool VAprinfoIndexDescrRecord::Save(VDataBlock& block, uint64_t& position) const
{
    return VAprinfoIndexRecord::Save(block, position) && WriteStringToBlock(descr, block, position);
}

bool VAprinfoIndexDescrRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoIndexRecord::Load(block, position) && ReadStringFromBlock(descr, block, position);
}

bool VAprinfoIndexDescrRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoIndexRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetString(Key(prefix, index, L"descr"), descr);
    return true;
}

bool VAprinfoIndexDescrRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoIndexRecord::LoadKeys(tree, prefix, index))
        return false;
    descr = tree.GetString(Key(prefix, index, L"descr"), L"");
    return true;
}

// ----------------------------------------------------- object descr record

uint64_t VAprinfoObjectDescrRecord::GetSize() const { return VAprinfoObjectRecord::GetSize() + GetStringBlockSize(descr); }

bool VAprinfoObjectDescrRecord::Save(VDataBlock& block, uint64_t& position) const
{
    return VAprinfoObjectRecord::Save(block, position) && WriteStringToBlock(descr, block, position);
}

bool VAprinfoObjectDescrRecord::Load(VDataBlock& block, uint64_t& position)
{
    return VAprinfoObjectRecord::Load(block, position) && ReadStringFromBlock(descr, block, position);
}

bool VAprinfoObjectDescrRecord::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    if (!VAprinfoObjectRecord::SaveKeys(tree, prefix, index))
        return false;
    tree.SetString(Key(prefix, index, L"descr"), descr);
    return true;
}

bool VAprinfoObjectDescrRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoObjectRecord::LoadKeys(tree, prefix, index))
        return false;
    descr = tree.GetString(Key(prefix, index, L"descr"), L"");
    return true;
}

// -------------------------------------------------------------- predicates

bool IsValueSet(const VAprinfoIndexRecord& record) { return record.value != 0; }
bool IsStructureOrApproach(const VAprinfoIndexRecord& record) { return record.value == 1 || record.value == 2; }
bool HasPositiveLength(const VAprinfoKmRecord& record) { return record.len > 0; }
bool HasPassOrFreightSpeed(const VAprinfoTempSpeedRecord& record) { return record.spd.HasPassOrFreight(); }
