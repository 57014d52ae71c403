// Speeds, temporary restrictions, test runs, repairs, control areas and check sections.

#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/recordio.h"

using namespace aprinfo_io;

// ------------------------------------------------------------------- speeds

bool VAprinfoSpeedRecord::Save(VDataBlock& block, uint64_t& position) const
{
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
    spd = tree.GetSpeeds(Key(prefix, index, L"spd"));
    return true;
}

uint64_t VAprinfoTempSpeedRecord::GetSize() const
{
    return 68 + GetStringBlockSize(reason_full) + GetStringBlockSize(reason_short);
}

bool VAprinfoTempSpeedRecord::Save(VDataBlock& block, uint64_t& position) const
{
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
    Put(block, machine, position);
    return WriteTimeToBlock(date_start, block, position) && WriteTimeToBlock(date_end, block, position) &&
           WriteSpeedsToBlock(spd, block, position);
}

bool VAprinfoTestrunRecord::Load(VDataBlock& block, uint64_t& position)
{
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
    machine = static_cast<int32_t>(tree.GetInt64(Key(prefix, index, L"machine"), 0));
    date_start = tree.GetTime(Key(prefix, index, L"date_start"));
    date_end = tree.GetTime(Key(prefix, index, L"date_end"));
    spd = tree.GetSpeeds(Key(prefix, index, L"spd"));
    return true;
}

std::wstring GetTestrunMachineText(int code)
{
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
    if (!VAprinfoObjectRecord::Save(block, position) || !WriteTimeToBlock(start_date, block, position) ||
        !WriteTimeToBlock(end_date, block, position))
        return false;
    Put(block, type_id, position);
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
    mo = static_cast<float>(tree.GetDouble(Key(prefix, index, L"mo"), 0.0));
    sko = static_cast<float>(tree.GetDouble(Key(prefix, index, L"sko"), 0.0));
    return true;
}

bool VAprinfoCheckSectionRecord::Save(VDataBlock& block, uint64_t& position) const
{
    if (!VAprinfoObjectRecord::Save(block, position))
        return false;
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
