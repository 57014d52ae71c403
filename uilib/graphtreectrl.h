#pragma once

// The tree of the graph descriptions of the program's and the user's
// graphics folders, grouped by their group and narrowed by a filter text,
// with the file operations a host window offers beside it: a new
// description and the editing of one in the graph setup dialog, deletion,
// export and import. Created by class name ("VGraphTreeCtrl") in two steps
// by a host, which sets the filter and calls Update; no window of this
// program makes one. Only graph items can be selected. Groups carry the
// image 0, graphs 1 (the program's folder) or 2 (the user's) of the image
// list the host gives the tree.

#include <memory>
#include <string>

#include <wx/treectrl.h>

#include "uilib/tree.h"

class VParameterDrawing;

// Carried by every graph item: the loaded description and its file.
class VTreeItemGraph : public wxTreeItemData {
public:
    VTreeItemGraph(std::shared_ptr<VParameterDrawing> drawing, std::wstring path)
        : drawing_(std::move(drawing)), path_(std::move(path))
    {
    }
    const std::shared_ptr<VParameterDrawing>& GetDrawing() const { return drawing_; }
    const std::wstring& GetPath() const { return path_; }

private:
    std::shared_ptr<VParameterDrawing> drawing_;
    std::wstring path_;
};

class VGraphTreeCtrl : public VTree {
public:
    VGraphTreeCtrl() = default;

    // The filter word the descriptions are listed by.
    void SetFilter(const wxString& filter) { filter_ = filter; }
    const wxString& GetFilter() const { return filter_; }
    // The two folders searched: by default the application's program and
    // user graphics folders.
    void SetFolders(const std::wstring& programFolder, const std::wstring& userFolder);
    const std::wstring& GetUserFolder();

    // Throws every item away and lists both folders anew.
    void Update() override;
    // The texts by UTF-16 code units, letter case counting.
    int OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2) override;

    // The file operations; edit, delete and export act on the selected graph
    // item and do nothing without one. A new description and an edit open
    // the graph setup dialog; after its "ОК" the tree is filled anew and the
    // saved description selected.
    void NewGraph();
    void EditGraph();
    void DeleteGraph();
    void ExportGraph();
    void ImportGraph();
    // Selects every graph of that name under a group of that text.
    void SelectGraph(const wxString& group, const wxString& name);

private:
    void FillTree();
    void RunSetupDialog(const std::wstring& file);
    wxTreeItemId FindOrAddGroup(const wxString& group);
    const VTreeItemGraph* GetSelectedGraph() const;
    void OnSelChanging(wxTreeEvent& event);
    void ResolveFolders();

    wxString filter_;
    std::wstring programFolder_;
    std::wstring userFolder_;
    bool foldersSet_ = false;

    wxDECLARE_DYNAMIC_CLASS(VGraphTreeCtrl);
    wxDECLARE_EVENT_TABLE();
};
