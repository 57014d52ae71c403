#pragma once

// The log page: the program log as it grows, one line per record with its
// time, level and text, coloured by level. The list is virtual: it keeps no
// text and asks the log (VLog::Instance) for the lines on screen. It follows
// the end while the newest line is selected and stays put once the operator
// selects an older one; it keeps following when the log holds its most
// records and every new line pushes the oldest out. Its context menu
// switches debug records on and off and packs the logs of the last day,
// week or year with the configuration files into a ZIP file
// (logarchive.h), written on a worker thread while a busy message shows and
// the window's events, timers included, go on.
//
// Every box and chooser goes through the operator seam (GetOperatorPrompter).
//
// Threads: the GUI thread; the log is written from any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <wx/listctrl.h>
#include <wx/menu.h>

#include "uilib/logarchive.h"

class wxBusyInfo;

class VLogViewer : public wxListCtrl {
public:
    // The context menu's commands.
    enum MenuId { ID_DEBUG = 0, ID_ARCHIVE_DAY = 1, ID_ARCHIVE_WEEK = 2, ID_ARCHIVE_ALL = 3 };

    // `parent` is also the window whose width sizes the message column.
    VLogViewer(wxWindow* parent, wxWindowID id);
    ~VLogViewer() override;

    // Sizes the message column and brings the lines up to date with the
    // log; costs next to nothing when no line arrived.
    void Update() override;

    wxString OnGetItemText(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

    // The context menu with its debug item checked as the log's threshold
    // says; shown at a right click.
    wxMenu& PrepareContextMenu();

    // True while an archive is being written.
    bool IsArchiving() const { return worker_.joinable(); }

private:
    void OnItemRightClick(wxListEvent& event);
    void OnColumnRightClick(wxListEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnDebug(wxCommandEvent& event);
    void OnArchive(wxCommandEvent& event);
    void ShowContextMenu(wxListEvent& event);
    void StartArchive(int days);
    void FinishArchive();

    wxWindow* sizer_;
    wxMenu menu_;
    // Levels 1 (error) to 4 (debug); the toolkit asks for them through a
    // const callback and takes a mutable pointer.
    mutable wxItemAttr attributes_[4];
    // The log's written count the rows were last brought up to.
    std::uint64_t shownWritten_ = 0;

    std::thread worker_;
    VLogArchiveResult archiveResult_;
    std::unique_ptr<wxBusyInfo> busy_;

    wxDECLARE_EVENT_TABLE();
};

// Packs the log files of the last `days` days and the configuration files
// into a ZIP file at `path` (an existing file is replaced), on the calling
// thread (the GUI thread: a failure is shown). A listing that fails is
// reported as an error with its text; an archive that cannot be written
// shows "Не удалось создать ZIP-файл!" under the toolkit's own caption, its
// cause is in the log, and no archive is left at the path.
void ArchiveLogs(wxWindow* parent, const std::wstring& path, int days);

// Shows the operator what became of an archive (as ArchiveLogs does).
void ShowLogArchiveResult(const VLogArchiveResult& result, wxWindow* parent);
