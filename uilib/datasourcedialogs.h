#pragma once

// Two set-ups that ask for data types (a check list) and a data source (a
// choice of three fixed sources and the named ones, namedsource.h): the
// comparison and the load. With no type checked they say so and stay
// open; with no source chosen their accept does nothing.
//
// The load set-up loads (5000) or updates (5123), both ending with 5000
// and telling which by IsUpdate; the update may ignore HRONODATE (check box
// 5117, asked for on checking: No unchecks it). 5152 ends with 5152; 5037
// inverts every type's check.
//
// Threads: the window's thread only.

#include <map>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "uilib/namedsource.h"

class wxCheckBox;
class wxCheckListBox;
class wxChoice;

class VDataSourceDialog : public wxDialog {
public:
    const VSourceChoice& GetSource() const { return source_; }
    wxCheckListBox* GetTypeList() const { return types_; }
    wxChoice* GetSourceChoice() const { return sourceChoice_; }

protected:
    // The three fixed sources, then the named ones; no entry chosen yet.
    VDataSourceDialog(wxWindow* parent, const wxString& title, const std::vector<std::wstring>& dataTypes,
                      const std::vector<std::wstring>& fixedSources, std::vector<VNamedSource> sources);

    // The window's sizer with the list and the choice, for the buttons to
    // be added below them.
    wxSizer* GetMainSizer() const { return sizer_; }
    // With a type checked and a source chosen, stores the source: true.
    // No type: the message, false. No source: false.
    bool AcceptSource(const std::wstring& noTypeMessage);

private:
    wxCheckListBox* types_ = nullptr;
    wxChoice* sourceChoice_ = nullptr;
    wxSizer* sizer_ = nullptr;
    std::vector<VNamedSource> sources_;
    VSourceChoice source_;
};

class VCompareDataDialog : public VDataSourceDialog {
public:
    VCompareDataDialog(wxWindow* parent, const std::vector<std::wstring>& dataTypes, std::vector<VNamedSource> sources);

    std::map<std::wstring, std::wstring>& GetResults() { return results_; }

    void OnOk(wxCommandEvent& event);

private:
    std::map<std::wstring, std::wstring> results_;
};

class VLoadDataDialog : public VDataSourceDialog {
public:
    VLoadDataDialog(wxWindow* parent, const std::vector<std::wstring>& dataTypes, std::vector<VNamedSource> sources);

    bool IsUpdate() const { return update_; }
    bool IsIgnoringHronodate() const { return ignoreHronodate_; }
    wxCheckBox* GetIgnoreBox() const { return ignoreBox_; }

    void OnLoad(wxCommandEvent& event);
    void OnUpdate(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnInvertChecks(wxCommandEvent& event);
    void OnIgnoreChecked(wxCommandEvent& event);

private:
    wxCheckBox* ignoreBox_ = nullptr;
    bool update_ = false;
    bool ignoreHronodate_ = false;
};
