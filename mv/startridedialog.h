#pragma once

// "Выбор маршрута" / "Внеочередной съезд": the start-of-ride dialog. The
// operator chooses a main way, a station track or a route of sections,
// types where the ride binds its coordinate, chooses the network or a
// recorded INM file, the ride kind and the tapes to print; during a ride the
// same dialog prepares an emergency change of track.
//
// The decisions live in mv/core: the object list (wayobjects.h), route
// editing and files (routeeditor.h, routefile.h), the check of the input
// after every change (startridevalidation.h), the settings shown and stored
// (startridesettings.h), the description handed back
// (ridedescrcompletion.h), the search (treesearch.h). This window shows
// their answers. OK closes it only when the check passes at that moment.
// Every box and chooser goes through the operator seam; no handler lets an
// exception escape (it is logged and shown in a box "Ошибка").
//
// Threads: the window's thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/treebase.h>

#include "baselib/vtime.h"
#include "calclib/acquisition/ridedescr.h"
#include "mv/core/startridesettings.h"
#include "mv/core/startridevalidation.h"
#include "mv/core/wayobjects.h"
#include "uilib/batchedtree.h"

class VIBDatabase;
class VXMLReportBuilder;
class VProgressInterface;
class VScreenBox;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxNotebook;
class wxBookCtrlEvent;
class wxRadioBox;
class wxStatusBar;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeEvent;

class VMvStartRideDialog : public wxDialog {
public:
    using Station = VWayStation;

    // The data of a tree item: kind 0 a way item, 1 a point item.
    struct TreeCommonData : public wxTreeItemData {
        explicit TreeCommonData(int32_t k) : kind(k) {}
        int32_t kind;
    };
    struct TreeDirWayData : public TreeCommonData {
        explicit TreeDirWayData(std::shared_ptr<VDirWay> w) : TreeCommonData(0), way(std::move(w)) {}
        std::shared_ptr<VDirWay> way;
    };
    struct TreePointsData : public TreeCommonData {
        TreePointsData(std::shared_ptr<VDirWay> w, std::shared_ptr<VWayPoint> p)
            : TreeCommonData(1), way(std::move(w)), point(std::move(p))
        {
        }
        TreePointsData(const TreePointsData& other) = default;
        TreePointsData& operator=(const TreePointsData& other) = default;
        std::shared_ptr<VDirWay> way;
        std::shared_ptr<VWayPoint> point;
    };

    enum : int {
        ID_FIND = 201,
        ID_DATA_SOURCE = 202,
        ID_CHOOSE_INM = 203,
        ID_REPLAY_START = 204,
        ID_REPLAY_END = 205,
        ID_MAIN_TREE = 208,
        ID_ROUTE_OBJECTS = 209,
        ID_REMOVE_LAST = 210,
        ID_WAY_PAGES = 211,
        ID_LOAD_ROUTE = 212,
        ID_SAVE_ROUTE = 213,
        ID_START_KM = 217,
        ID_START_M = 218,
        ID_COORDINATE = 223,
        ID_CLOCK = 224,
        ID_REVERSE_LAST = 225,
        ID_CHECK_APRINFO = 226,
        ID_REMOVE_FIRST = 227,
        ID_STATION_TREE = 228,
        ID_SETTINGS_PAGES = 229,
        ID_SIDE_TRACK = 123,
    };

    // emergency: a ride runs and the dialog prepares a change of track. The
    // object list belongs to the caller and outlives the dialog.
    VMvStartRideDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database, VWayObjectList* objects,
                       bool emergency);
    // Stores the dialog's size and saves the program settings, after
    // "Отмена" too.
    ~VMvStartRideDialog() override;

    // Loads the object list when needed, fills the trees, shows the stored
    // choices, runs the dialog and, on OK, stores them and completes the
    // ride description. wxID_CANCEL without showing when the list cannot be
    // loaded.
    int ShowModal() override;
    // The steps before the dialog is shown; false when the list could not
    // be loaded (the failure was shown).
    bool PrepareToShow();
    // The steps after OK.
    void CompleteAfterOk();

    // Fills the tree of the page shown from the object list; the other
    // pages' trees are filled when their page is first shown or their tree
    // is asked for, a route way's points on its first expansion. A tree
    // shows its first batch of ways at once and appends the others on idle
    // (batchedtree.h); the search and the restored choice see them all.
    // progress may be null.
    void FillTrees(VProgressInterface* progress);
    // The ways a way tree appends at once and on each idle event after.
    void SetChildBatch(size_t count);
    // Rebuilds the route tree from the route, then checks the input.
    void UpdateRouteTree();
    // Selects the next top-level item whose label holds the text (ways not
    // appended yet included: those up to it are appended first) and stores
    // the text as WaySelection; false when none does, or the tree is not one
    // of the way trees.
    bool FindInTree(wxTreeCtrl* tree, const std::wstring& text);
    // Checks the input and shows the answer; true when it passes.
    bool Validate() override;

    std::shared_ptr<VMvRideDescr> GetRideDescr() const { return descr_; }
    // Places a user point (the copy given); true on OK. By default the user
    // point dialog, modal; tests replace it.
    std::function<bool(VDirWay& way, VWayPoint& point)> editUserPoint;

    // The report templates of the a-priori check chosen; none when the
    // operator closed the choice. By default the report selection dialog,
    // modal; tests replace it.
    std::function<std::vector<std::shared_ptr<VXMLReportBuilder>>()> chooseReports;

    // For the tests: what the dialog shows.
    wxNotebook* GetWayPages() const { return wayPages_; }
    // A way tree is filled first if it was not yet.
    VBatchedTree* GetMainTree() { return Filled(mainTree_); }
    VBatchedTree* GetStationTree() { return Filled(stationTree_); }
    VBatchedTree* GetRouteObjectsTree() { return Filled(routeObjects_); }
    wxTreeCtrl* GetRouteTree() const { return routeTree_; }
    wxCheckBox* GetCoordinateBox() const { return coordinate_; }
    VScreenBox* GetStartBox() const { return startBox_; }
    VScreenBox* GetFileBox() const { return fileBox_; }
    wxRadioBox* GetBindingBox() const { return binding_; }
    wxRadioBox* GetKmDirectionBox() const { return kmDirection_; }
    wxRadioBox* GetDataSourceBox() const { return dataSource_; }
    wxRadioBox* GetTrailBox() const { return trail_; }
    wxRadioBox* GetPassportBox() const { return passport_; }
    wxRadioBox* GetChrouteButtonBox() const { return chrouteButton_; }
    wxComboBox* GetSearchBox() const { return search_; }
    wxButton* GetOkButton() const { return ok_; }
    wxButton* GetCheckButton() const { return check_; }
    std::wstring GetStatusText() const;
    int32_t GetMode() const { return mode_; }
    const VRouteItem& GetCurrentSection() const { return section_; }

private:
    void BuildLeftColumn(wxSizer* column);
    void BuildRightColumn(wxSizer* column);
    // Fills a way tree once (the ways of its kind, or every way for the
    // route objects).
    void FillTree(VBatchedTree* tree, VProgressInterface* progress);
    // The tree, filled if it was not yet; null stays null.
    VBatchedTree* Filled(VBatchedTree* tree);
    void OnRouteWayExpanding(wxTreeEvent& event);
    void ShowSettings();
    VStartRideSettings ReadControls() const;
    VStartRideState GatherState() const;
    // Runs a handler; an exception is logged and shown, never let out.
    void Guard(const std::function<void()>& handler);

    void OnFind(wxCommandEvent& event);
    void OnDataSourceChanged(wxCommandEvent& event);
    void OnChooseInmFile(wxCommandEvent& event);
    void OnReplayStartChanged(wxCommandEvent& event);
    void OnReplayEndChanged(wxCommandEvent& event);
    void OnControlChanged(wxCommandEvent& event);
    void OnWaySelected(wxTreeEvent& event);
    void OnRouteItemActivated(wxTreeEvent& event);
    void OnRemoveFirstSection(wxCommandEvent& event);
    void OnRemoveLastSection(wxCommandEvent& event);
    void OnReverseLastSection(wxCommandEvent& event);
    void OnLoadRoute(wxCommandEvent& event);
    void OnSaveRoute(wxCommandEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnClockTimer(wxTimerEvent& event);
    void OnCheckAprinfo(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    std::shared_ptr<VIBDatabase> database_;
    bool emergency_;
    bool withRoutes_;
    VTime clock_;
    VWayObjectList* objects_;
    std::shared_ptr<VMvRideDescr> descr_;
    VRouteItem section_{nullptr, nullptr, nullptr};
    int32_t mode_ = kSelectionMainWay;
    // What the last checks read: 0 until a direction was read.
    int32_t direction_ = 0;
    VWayCoord start_;
    wxTimer timer_;

    wxComboBox* search_ = nullptr;
    wxButton* check_ = nullptr;
    wxNotebook* wayPages_ = nullptr;
    VBatchedTree* mainTree_ = nullptr;
    VBatchedTree* stationTree_ = nullptr;
    VBatchedTree* routeObjects_ = nullptr;
    wxTreeCtrl* routeTree_ = nullptr;
    // The way trees not filled since FillTrees.
    std::vector<VBatchedTree*> unfilled_;
    wxButton* removeFirst_ = nullptr;
    wxButton* removeLast_ = nullptr;
    wxButton* reverseLast_ = nullptr;
    wxButton* loadRoute_ = nullptr;
    wxButton* saveRoute_ = nullptr;
    wxCheckBox* coordinate_ = nullptr;
    wxCheckBox* confirmCoord_ = nullptr;
    VScreenBox* startBox_ = nullptr;
    wxRadioBox* binding_ = nullptr;
    wxRadioBox* kmDirection_ = nullptr;
    wxRadioBox* dataSource_ = nullptr;
    wxTextCtrl* inmPath_ = nullptr;
    wxButton* chooseInm_ = nullptr;
    VScreenBox* fileBox_ = nullptr;
    std::vector<wxCheckBox*> startMarks_;
    wxRadioBox* chrouteButton_ = nullptr;
    wxCheckBox* sideTrack_ = nullptr;
    wxRadioBox* trail_ = nullptr;
    wxCheckBox* printGeometry_ = nullptr;
    wxCheckBox* printExtra_ = nullptr;
    wxCheckBox* printExtra2330_ = nullptr;
    wxRadioBox* passport_ = nullptr;
    wxRadioBox* instruction_ = nullptr;
    wxTextCtrl* chief_ = nullptr;
    wxTextCtrl* accompanied_ = nullptr;
    wxButton* ok_ = nullptr;
    wxStatusBar* status_ = nullptr;
};
