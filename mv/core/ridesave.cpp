/*
 * Picks the folder for a ride's data files, and splits recordings into those that may be deleted
 * and those kept after a failed save, using the outcome recorded for each folder.
 */
#include "mv/core/ridesave.h"

#include "calclib/acquisition/ridedescr.h"

std::wstring ChooseRidesFolder(const VMvRideDescr& ride)
{
    if (!ride.dataFolder.empty())
        return ride.dataFolder;
    // With no data folder and an empty route the result is an empty string.
    return ride.route.empty() ? std::wstring() : ride.route.front().baseEntry.ridesFolder;
}

bool VRideSaveRecord::Failed(const std::wstring& folder) const
{
    const auto found = outcomes_.find(folder);
    // A folder with no recorded outcome counts as not failed, so it is deletable.
    return found != outcomes_.end() && found->second == VPartSave::Failed;
}

std::vector<std::wstring> VRideSaveRecord::Deletable(const std::vector<std::wstring>& all) const
{
    // Deletable and Kept split `all` between them, each keeping its order and any repeated folder.
    std::vector<std::wstring> result;
    for (const std::wstring& folder : all)
        if (!Failed(folder))
            result.push_back(folder);
    return result;
}

std::vector<std::wstring> VRideSaveRecord::Kept(const std::vector<std::wstring>& all) const
{
    std::vector<std::wstring> result;
    for (const std::wstring& folder : all)
        if (Failed(folder))
            result.push_back(folder);
    return result;
}

std::wstring MakeKeptRecordingsText(const std::vector<std::wstring>& kept)
{
    std::wstring text = L"Записи поездки, которые не удалось сохранить, оставлены для восстановления при следующем "
                        L"запуске:";
    for (const std::wstring& folder : kept)
        text += L" " + folder;
    return text;
}
