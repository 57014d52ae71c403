#pragma once

// The pairing of a raw-frame (INM) file with a station way and the name of
// the station-track file it is to become. The road, station, park and way
// lists form a cascade: choosing one fills the next from the database
// (inmimportqueries.h), takes its first entry and goes on, down to the way,
// which proposes the target name at once; a list with no entry stays empty
// and disabled below. OK is enabled when both the target name and the INM
// file are there, in either order. A database error is shown, its
// transaction rolled back, and the cascade stops there. The INM file is
// chosen through the operator seam, which leaves the working folder alone.
//
// Threads: the window's thread only.

#include <memory>
#include <string>

#include <wx/dialog.h>

#include "baselib/filename.h"
#include "grlib/stationtrackfile.h"

class VIBDatabase;
struct VBoundQuery;
class wxButton;
class wxComboBox;
class wxTextCtrl;

class VInmImportDialog : public wxDialog {
public:
    static constexpr int ID_ROAD = 6019;
    static constexpr int ID_STATION = 6020;
    static constexpr int ID_PARK = 6021;
    static constexpr int ID_WAY = 6022;
    static constexpr int ID_INM_FILE = 6023;

    // The road list is filled from the database.
    VInmImportDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database, const std::wstring& inmFolder,
                     const std::wstring& targetFolder);

    // The target name record (its clock may be set before a choice) and the
    // INM file, read after OK.
    VStationTrackFile& GetTarget() { return target_; }
    const VFileName& GetInmFile() const { return inmFile_; }

    wxComboBox* GetRoads() const { return roads_; }
    wxComboBox* GetStations() const { return stations_; }
    wxComboBox* GetParks() const { return parks_; }
    wxComboBox* GetWays() const { return ways_; }
    wxTextCtrl* GetFilePath() const { return filePath_; }
    wxTextCtrl* GetTargetName() const { return targetName_; }
    wxButton* GetOkButton() const { return ok_; }

    void OnRoadChosen(wxCommandEvent& event);
    void OnStationChosen(wxCommandEvent& event);
    void OnParkChosen(wxCommandEvent& event);
    void OnWayChosen(wxCommandEvent& event);
    void OnChooseInmFile(wxCommandEvent& event);

private:
    // What every choice in the cascade starts with: OK disabled, the
    // target name and its record emptied.
    void ResetTarget();
    // Empties and disables the lists.
    static void ClearLists(std::initializer_list<wxComboBox*> lists);
    // Fills the list with the first column of the query's rows; when it has
    // any, enables it and selects the first. False on a database error
    // (shown) or when it stays empty.
    bool FillList(wxComboBox* list, const VBoundQuery& query);
    void ChooseRoad();
    void ChooseStation();
    void ChoosePark();
    void ChooseWay();
    void EnableOkWhenComplete();

    std::shared_ptr<VIBDatabase> database_;
    std::wstring inmFolder_;
    std::wstring targetFolder_;
    VFileName inmFile_;
    VStationTrackFile target_;
    wxComboBox* roads_ = nullptr;
    wxComboBox* stations_ = nullptr;
    wxComboBox* parks_ = nullptr;
    wxComboBox* ways_ = nullptr;
    wxTextCtrl* filePath_ = nullptr;
    wxTextCtrl* targetName_ = nullptr;
    wxButton* ok_ = nullptr;
};
