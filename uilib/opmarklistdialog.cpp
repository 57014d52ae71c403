/*
 * Shows the marks of one ride in a six-column list and edits their bindings through a
 * VOpMarkEdits, redrawing the list from it after each edit. Binding asks the injected chooser for
 * an object and passes the current exclusions, so objects already bound are left out. Edits stay
 * in memory until OK, which writes the queue to the database and closes the dialog only when the
 * write succeeds; Cancel closes without writing.
 */
#include "uilib/opmarklistdialog.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "dblib/ibdatabase.h"
#include "uilib/dialogsupport.h"
#include "uilib/errorreport.h"
#include "uilib/textrowslist.h"

namespace {

struct VOpMarkColumn {
    const wchar_t* title;
    int width;
};

// Titles and first widths in pixels, in the order in which FormatMarkRow gives its six cells.
constexpr VOpMarkColumn kOpMarkColumns[] = {{L"Отметка", 150}, {L"Координата", 100},  {L"Объекты", 250},
                                            {L"Пути", 100},    {L"Высота (см)", 100}, {L"Высота апр. (см)", 100}};
}  // namespace

VOpMarkListDialog::VOpMarkListDialog(wxWindow* parent, const std::wstring& rideFile,
                                     std::shared_ptr<VIBDatabase> database, std::vector<VOpMarkItem> marks,
                                     const std::wstring& parkId, const std::wstring& wayCode, VObjectChooser chooser)
    : wxDialog(parent, wxID_ANY, L"Привязка отметок", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      database_(std::move(database)),
      edits_(rideFile, std::move(marks), parkId, wayCode),
      chooser_(std::move(chooser)),
      menu_(std::make_unique<wxMenu>())
{
    list_ = new VTextRowsList(this, wxID_ANY, wxSize(800, 300), wxLC_SINGLE_SEL);
    for (const VOpMarkColumn& column : kOpMarkColumns)
        list_->AppendColumn(column.title, wxLIST_FORMAT_LEFT, column.width);
    menu_->Append(ID_BIND, L"Привязать объект");
    menu_->Append(ID_UNBIND, L"Удалить привязки отметки");
    menu_->Append(ID_UNBIND_ALL, L"Удалить все привязки поездки");

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list_, 1, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, L"ОК"), 0, wxALL, wxSizerFlags::GetDefaultBorder());
    buttons->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, wxSizerFlags::GetDefaultBorder());
    sizer->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(sizer);
    Centre(wxBOTH);

    Bind(wxEVT_MENU, &VOpMarkListDialog::OnBind, this, ID_BIND);
    Bind(wxEVT_MENU, &VOpMarkListDialog::OnUnbind, this, ID_UNBIND);
    Bind(wxEVT_MENU, &VOpMarkListDialog::OnUnbindAll, this, ID_UNBIND_ALL);
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, &VOpMarkListDialog::OnItemActivated, this);
    list_->Bind(wxEVT_RIGHT_DOWN, &VOpMarkListDialog::OnRightClick, this);
    Bind(wxEVT_BUTTON, &VOpMarkListDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &EndModalCancel, wxID_CANCEL);
    // Refill runs last, so the list shows the marks as soon as the dialog appears.
    Refill();
}

VOpMarkListDialog::~VOpMarkListDialog() = default;

void VOpMarkListDialog::Refill()
{
    // The selected index is read before SetRows replaces the rows and is selected again if it
    // still exists. The edits never add or remove marks, so the index names the same mark.
    const long selected = GetSelectedMark();
    std::vector<VTextRowsList::Row> rows;
    rows.reserve(edits_.GetMarks().size());
    for (const VOpMarkItem& mark : edits_.GetMarks())
        rows.push_back(FormatMarkRow(mark));
    list_->SetRows(std::move(rows));
    if (selected >= 0 && selected < list_->GetItemCount())
        list_->SetItemState(selected, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

long VOpMarkListDialog::GetSelectedMark() const
{
    return list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void VOpMarkListDialog::BindMark(long mark)
{
    // An activated index outside the marks, or an empty chooser, leaves the dialog as it was.
    if (mark < 0 || static_cast<size_t>(mark) >= edits_.GetMarks().size() || !chooser_)
        return;
    VObjectRequest request;
    request.parent = this;
    request.rideFile = edits_.GetRideFile();
    request.database = database_;
    request.exclusions = edits_.GetExclusions();
    request.wayCode = edits_.GetWayCode();
    request.parkId = edits_.GetParkId();
    VChosenObject chosen;
    if (!chooser_(request, chosen))
        return;
    // The list is redrawn only when RunReportingErrors reports success; a park or mark id that is
    // not an integer makes Bind throw and leaves the marks unchanged.
    if (RunReportingErrors([&] { edits_.Bind(static_cast<size_t>(mark), chosen); }))
        Refill();
}

void VOpMarkListDialog::OnBind(wxCommandEvent&) { BindMark(GetSelectedMark()); }

void VOpMarkListDialog::OnItemActivated(wxListEvent& event) { BindMark(event.GetIndex()); }

void VOpMarkListDialog::OnUnbind(wxCommandEvent&)
{
    const long mark = GetSelectedMark();
    if (mark < 0)
        return;
    if (RunReportingErrors([&] { edits_.Unbind(static_cast<size_t>(mark)); }))
        Refill();
}

void VOpMarkListDialog::OnUnbindAll(wxCommandEvent&)
{
    // UnbindAll binds only the file name and converts no id, so it is called directly.
    edits_.UnbindAll();
    Refill();
}

// The handler is bound on the list, so the click position is already in the list's coordinates,
// which PopupMenu expects.
void VOpMarkListDialog::OnRightClick(wxMouseEvent& event) { list_->PopupMenu(menu_.get(), event.GetPosition()); }

void VOpMarkListDialog::OnOk(wxCommandEvent&)
{
    // Without a database, OK does nothing and the dialog stays open.
    if (!database_)
        return;
    // A failed write leaves the queue whole and the dialog open, so OK can be tried again.
    if (RunReportingErrors([&] { edits_.Write(*database_); })) {
        SetReturnCode(wxID_OK);
        EndDialog(wxID_OK);
    }
}
