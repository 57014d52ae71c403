// Speeds, temporary restrictions, test runs, repairs, control areas and check sections.

#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/recordio.h"

// Explicit instantiations of VAprinfoFields for the speed, restriction, test run, repair, control
// area and check section records.
template class VAprinfoFields<VAprinfoSpeedRecord, VAprinfoBasicRecord>;
template class VAprinfoFields<VAprinfoTempSpeedRecord, VAprinfoSpeedRecord>;
template class VAprinfoFields<VAprinfoTestrunRecord, VAprinfoObjectRecord>;
template class VAprinfoFields<VAprinfoRepairRecord, VAprinfoObjectRecord>;
template class VAprinfoFields<VAprinfoControlAreaRecord, VAprinfoObjectRecord>;
template class VAprinfoFields<VAprinfoCheckSectionRecord, VAprinfoObjectRecord>;

// ---------------------------------------------------------------- test run

std::wstring GetTestrunMachineText(int code)
{
    // Machine codes 1 to 4 have texts; any other code, such as 0, gives an empty string, which
    // GetMachineText passes on unchanged.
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
