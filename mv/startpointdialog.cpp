/*
 * Shows the distance passed, the absolute coordinate and the operator's mark as read-only values.
 * Below them, the operator may correct the proposed start kilometre and metre. Both edit rows feed
 * edit_, whose CanAccept decides whether OK is enabled, and the accepted point is read with
 * GetStartPoint after the dialog closes. MakeStartPointAnswerer wraps the dialog in a callback
 * that returns that point, or nothing on any result other than OK.
 */
#include "mv/startpointdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "uilib/dialogsupport.h"
#include "uilib/screenbox.h"

VMvStartPointConfirmDialog::VMvStartPointConfirmDialog(wxWindow* parent, float passed, double absCoord,
                                                       const VWayCoord& start, const std::wstring& markText)
    : wxDialog(parent, wxID_ANY, L"Подтверждение точки старта", wxDefaultPosition, wxSize(600, 1000),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      edit_(start)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    info_ = new VScreenBox(this, L"", L"Пройденный путь, м", L"Абс. координата, м", L"Метка оператора", 100);
    info_->SetText(0, FormatWholeMetres(passed));
    info_->SetText(1, FormatWholeMetres(absCoord));
    info_->SetText(2, markText);
    // The three values can be read but not edited.
    info_->EnableAll(false);
    sizer->Add(info_, 0, wxEXPAND | wxALL, 1);

    start_ = new VScreenBox(this, L"Точка старта", 2);
    start_->AddRow(L"км", 50, ID_KM, true);
    start_->AddRow(L"м", 50, ID_M, true);
    start_->ApplySizer();
    // SetText sends no text-changed event: OK starts enabled.
    start_->SetText(0, edit_.GetKmText());
    start_->SetText(1, edit_.GetMetreText());
    sizer->Add(start_, 0, wxEXPAND | wxALL, 1);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    ok_ = new wxButton(this, wxID_OK, L"OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, L"Отмена");
    buttons->Add(ok_, 0, wxALL, 1);
    buttons->Add(cancel, 0, wxALL, 1);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 1);
    SetSizerAndFit(sizer);

    // The buttons end the modal loop directly with OK or Cancel.
    ok_->Bind(wxEVT_BUTTON, EndModalOk);
    cancel->Bind(wxEVT_BUTTON, EndModalCancel);
    // Each row's text goes to its own setter, then OK follows CanAccept for both.
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnKmChanged(); }, ID_KM);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnMetreChanged(); }, ID_M);
}

void VMvStartPointConfirmDialog::OnKmChanged()
{
    edit_.SetKmText(start_->GetText(0));
    ok_->Enable(edit_.CanAccept());
}

void VMvStartPointConfirmDialog::OnMetreChanged()
{
    edit_.SetMetreText(start_->GetText(1));
    ok_->Enable(edit_.CanAccept());
}

void VMvStartPointConfirmDialog::PrepareToShow()
{
    // A minimum width of 350, with the height left free.
    SetMinSize(wxSize(350, -1));
    Centre(wxBOTH);
}

int VMvStartPointConfirmDialog::ShowModal()
{
    PrepareToShow();
    return wxDialog::ShowModal();
}

VStartPointAnswerer MakeStartPointAnswerer(wxWindow& parent, VStartPointShow show)
{
    // The parent is captured by reference, so the returned callback must not be used after the
    // window is destroyed.
    return [&parent, show = std::move(show)](const std::wstring& mark, float passed, double absCoord,
                                             const VWayCoord& proposed) -> std::optional<VWayCoord> {
        VMvStartPointConfirmDialog dialog(&parent, passed, absCoord, proposed, mark);
        // When show is set, it shows the dialog in place of ShowModal, and its result is judged
        // the same way.
        const int result = show ? show(dialog) : dialog.ShowModal();
        if (result != wxID_OK)
            return std::nullopt;
        return dialog.GetStartPoint();
    };
}
