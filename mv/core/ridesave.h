#pragma once

// The decisions of saving a ride's recordings into data files: the folder
// the files go to, and which recordings may be deleted once the save is
// over. A recording whose save failed is kept, so that the recovery at the
// next start assembles it; the others (saved, or declined by the operator)
// go.
//
// Errors: none thrown.

#include <map>
#include <string>
#include <vector>

class VMvRideDescr;

inline constexpr const wchar_t* kNothingToSaveText = L"Отсутствует информация для записи в файл";
inline constexpr const wchar_t* kSaveQuestionText = L"Сохранить результаты измерений?";
inline constexpr const wchar_t* kSaveQuestionCaption = L"ВОПРОС";

// The ride description's data folder when set (a registration ride
// announced its data files there), else the rides folder of its first
// section's base.
std::wstring ChooseRidesFolder(const VMvRideDescr& ride);

enum class VPartSave { Saved, Failed, Declined };

// What became of the recordings saved; a recording not named was not
// finalized and is deleted with the others.
class VRideSaveRecord {
public:
    // Recordings by their folder.
    void Set(const std::wstring& folder, VPartSave outcome) { outcomes_[folder] = outcome; }
    bool Failed(const std::wstring& folder) const;
    // The recordings of `all` that may be deleted: all but the failed ones.
    std::vector<std::wstring> Deletable(const std::vector<std::wstring>& all) const;
    // The failed ones of `all`.
    std::vector<std::wstring> Kept(const std::vector<std::wstring>& all) const;
    void Clear() { outcomes_.clear(); }

private:
    std::map<std::wstring, VPartSave> outcomes_;
};

// The log line of the recordings kept after a failed save.
std::wstring MakeKeptRecordingsText(const std::vector<std::wstring>& kept);
