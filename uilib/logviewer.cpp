#include "uilib/logviewer.h"

#include <algorithm>
#include <exception>

#include <wx/busyinfo.h>
#include <wx/dcscreen.h>

#include "baselib/appfolders.h"
#include "baselib/filename.h"
#include "baselib/log.h"
#include "dblib/maintenanceprompter.h"
#include "uilib/colourtheme.h"
#include "uilib/errorreport.h"
#include "uilib/logviewrules.h"

namespace {

constexpr long kMessageColumn = 2;

bool IsLineSelected(const wxListCtrl& list, long item)
{
    return list.GetItemState(item, wxLIST_STATE_SELECTED) != 0;
}

}  // namespace

wxBEGIN_EVENT_TABLE(VLogViewer, wxListCtrl)
    EVT_LIST_ITEM_RIGHT_CLICK(wxID_ANY, VLogViewer::OnItemRightClick)
    EVT_LIST_COL_RIGHT_CLICK(wxID_ANY, VLogViewer::OnColumnRightClick)
    EVT_UPDATE_UI(wxID_ANY, VLogViewer::OnUpdateUI)
wxEND_EVENT_TABLE()

VLogViewer::VLogViewer(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL), sizer_(parent)
{
    wxScreenDC dc;
    dc.SetFont(GetFont());
    const int zero = dc.GetTextExtent(wxS("0")).GetWidth();
    AppendColumn(L"Время", wxLIST_FORMAT_LEFT, 25 * zero);
    AppendColumn(L"Уровень", wxLIST_FORMAT_LEFT, 12 * zero);
    AppendColumn(L"Сообщение", wxLIST_FORMAT_LEFT, kLogMessageDefaultWidth);

    // Error, warning, info and debug lines in the alert, highlight, normal
    // and dimmed text colours of the list's theme; the rows' backgrounds
    // stay the list's.
    const VListColours colours = MakeListColours(*this);
    attributes_[0].SetTextColour(colours.alertText);
    attributes_[1].SetTextColour(colours.highlightText);
    attributes_[2].SetTextColour(colours.normalText);
    attributes_[3].SetTextColour(colours.dimmedText);

    menu_.AppendCheckItem(ID_DEBUG, L"Выводить в журнал отладочные сообщения");
    menu_.AppendSeparator();
    menu_.Append(ID_ARCHIVE_DAY, L"Архивировать журналы (за сутки)");
    menu_.Append(ID_ARCHIVE_WEEK, L"Архивировать журналы (за неделю)");
    menu_.Append(ID_ARCHIVE_ALL, L"Архивировать журналы (все)");
    Bind(wxEVT_MENU, &VLogViewer::OnDebug, this, ID_DEBUG);
    Bind(wxEVT_MENU, &VLogViewer::OnArchive, this, ID_ARCHIVE_DAY, ID_ARCHIVE_ALL);
}

VLogViewer::~VLogViewer()
{
    // The archive under way is finished first: its worker reports to this window.
    if (worker_.joinable())
        worker_.join();
}

void VLogViewer::Update()
{
    if (sizer_) {
        const int width = GetLogMessageColumnWidth(sizer_->GetSize().GetWidth());
        if (GetColumnWidth(kMessageColumn) != width)
            SetColumnWidth(kMessageColumn, width);
    }

    const VLog& log = VLog::Instance();
    // The written count first: a line that arrives between the two reads
    // is seen as new at the next update.
    const std::uint64_t written = log.GetWrittenCount();
    const std::size_t count = log.GetCount();
    const std::size_t items = static_cast<std::size_t>(GetItemCount());
    const VLogViewChange change = DecideLogViewChange(items, count, shownWritten_, written);
    shownWritten_ = written;
    // Update-UI events come many times a second: with nothing new the list
    // has nothing to repaint on the log's account.
    if (!change.Any())
        return;
    Freeze();
    const long oldLast = static_cast<long>(items) - 1;
    const bool followsEnd = items == 0 || IsLineSelected(*this, oldLast);
    if (change.setCount)
        SetItemCount(static_cast<long>(count));
    if (change.refreshRows) {
        const long top = std::max(GetTopItem(), 0L);
        const long last = std::min<long>(top + GetCountPerPage(), static_cast<long>(count) - 1);
        RefreshItems(top, last);
    }
    if (count > 0 && followsEnd) {
        // The selection moves from the old last line to the new one.
        const long newLast = static_cast<long>(count) - 1;
        if (oldLast >= 0 && oldLast < newLast)
            SetItemState(oldLast, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        SetItemState(newLast, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        EnsureVisible(newLast);
    }
    Thaw();
    wxListCtrl::Update();
}

wxString VLogViewer::OnGetItemText(long item, long column) const
{
    return GetLogLineText(VLog::Instance().GetRecord(static_cast<std::size_t>(item)), column);
}

wxItemAttr* VLogViewer::OnGetItemAttr(long item) const
{
    const int level = VLog::Instance().GetRecord(static_cast<std::size_t>(item)).GetLevel();
    if (level < VLOG_ERROR || level > VLOG_DEBUG)
        return nullptr;
    return &attributes_[level - VLOG_ERROR];
}

wxMenu& VLogViewer::PrepareContextMenu()
{
    menu_.Check(ID_DEBUG, VLog::Instance().GetLevel() == VLOG_DEBUG);
    return menu_;
}

void VLogViewer::ShowContextMenu(wxListEvent& event)
{
    PrepareContextMenu();
    PopupMenu(&menu_, event.GetPoint());
    event.Skip();
}

void VLogViewer::OnItemRightClick(wxListEvent& event) { ShowContextMenu(event); }

void VLogViewer::OnColumnRightClick(wxListEvent& event) { ShowContextMenu(event); }

void VLogViewer::OnUpdateUI(wxUpdateUIEvent& event)
{
    Update();
    event.Skip();
}

void VLogViewer::OnDebug(wxCommandEvent&)
{
    VLog& log = VLog::Instance();
    log.SetLevel(ToggleDebugThreshold(log.GetLevel()));
    // The visible records were chosen anew: every row may show another one.
    shownWritten_ = ~log.GetWrittenCount();
    Update();
}

void VLogViewer::OnArchive(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_ARCHIVE_DAY:
        StartArchive(1);
        break;
    case ID_ARCHIVE_WEEK:
        StartArchive(7);
        break;
    default:
        StartArchive(365);
        break;
    }
}

void VLogViewer::StartArchive(int days)
{
    if (worker_.joinable())
        return;  // one archive at a time
    std::wstring path;
    if (!GetOperatorPrompter().ChooseSaveFile(L"Сохранить как...", VAppFolders::Instance().GetDataRoot().GetPath(),
                                              MakeTimeStampedFileName(L"velbra", L"zip"), L"Файлы zip(*.zip)|*.zip",
                                              path))
        return;
    busy_ = std::make_unique<wxBusyInfo>(L"Архивирование журналов");
    // The logs of a year may take a while: the window and a running ride's
    // polling go on meanwhile.
    worker_ = std::thread([this, path, days] {
        // Nothing escapes the thread: what stopped the work is shown when
        // the window takes the result.
        try {
            archiveResult_ = MakeLogArchive(path, days);
        } catch (...) {
            archiveResult_.error = std::current_exception();
        }
        try {
            CallAfter(&VLogViewer::FinishArchive);
        } catch (...) {
        }
    });
}

void VLogViewer::FinishArchive()
{
    if (worker_.joinable())
        worker_.join();
    busy_.reset();
    ShowLogArchiveResult(archiveResult_, this);
    archiveResult_ = VLogArchiveResult();
}

void ShowLogArchiveResult(const VLogArchiveResult& result, wxWindow* parent)
{
    if (result.error) {
        try {
            std::rethrow_exception(result.error);
        } catch (const std::exception& e) {
            ReportStdException(e, parent);
        } catch (...) {
            GetOperatorPrompter().ShowDefaultMessage(L"Не удалось создать ZIP-файл!");
        }
        return;
    }
    if (result.failed)
        GetOperatorPrompter().ShowDefaultMessage(L"Не удалось создать ZIP-файл!");
}

void ArchiveLogs(wxWindow* parent, const std::wstring& path, int days)
{
    ShowLogArchiveResult(MakeLogArchive(path, days), parent);
}
