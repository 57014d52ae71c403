/*
 * Builds a non-modal progress dialog with one or two text lines and up to two gauges, each gauge
 * driven by a VProgressGauge that decides whether a call is worth drawing. SetRange, SetPosition
 * and Step hand the gauge's action to Apply; SetText, SetRange and every action that updates the
 * window end in Update, which redraws and yields once so that a Cancel click can be handled.
 * Cancel only sets the flag that IsCancelled reports.
 */
#include "uilib/progresswindow.h"

#include "dblib/maintenanceprompter.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

namespace {

// The Cancel question goes through the operator seam, so that tests script
// it and no box of a progress window opened outside a prompter blocks them.
bool AskWithMessageBox(VProgressWindow&, const std::wstring& caption, const std::wstring& text)
{
    return GetOperatorPrompter().AskYesNo(caption, text, false);
}

wxWindow* MainWindow() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

}  // namespace

VProgressWindow::VProgressWindow(int gauges, const std::wstring& title, bool cancelEnabled)
    : wxDialog(MainWindow(), wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      question_(AskWithMessageBox)
{
    // The disabler keeps every other top-level window disabled for as long as this one lives; with
    // the close box off as well, the window goes only when its owner deletes it.
    disabler_ = std::make_unique<wxWindowDisabler>(this);
    EnableCloseButton(false);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The gauge count is clamped to 0..2 and at least one text line is made: 5 gives two lines
    // with gauges, and 0 gives one line with no gauge.
    const int count = std::clamp(gauges, 0, 2);
    for (int i = 0; i < std::max(count, 1); ++i) {
        Line& line = lines_[i];
        line.text = new wxStaticText(this, wxID_ANY, wxString());
        sizer->Add(line.text, 0, wxALL, wxSizerFlags::GetDefaultBorder());
        if (i < count) {
            const int range = i == 0 ? 200 : 0;
            // The toolkit's gauge needs a range of at least 1, so the second gauge's 0 becomes 1
            // there while its state keeps 0.
            line.gauge = new wxGauge(this, wxID_ANY, std::max(range, 1), wxDefaultPosition, wxDefaultSize,
                                     wxGA_HORIZONTAL | wxGA_SMOOTH);
            line.state.emplace(range);
            sizer->Add(line.gauge, 0, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
        }
    }
    cancel_ = new wxButton(this, wxID_CANCEL, L"Отмена");
    sizer->Add(cancel_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, wxSizerFlags::GetDefaultBorder());
    cancel_->Enable(cancelEnabled);
    // The click is handled here whole: it neither closes nor hides the window.
    cancel_->Bind(wxEVT_BUTTON, &VProgressWindow::OnCancel, this);

    SetSizerAndFit(sizer);
    // The width is fixed at 640 after fitting, and the gauges' widths are read only after Layout,
    // because GetStep depends on them.
    SetSize(640, GetSize().GetHeight() + 8);
    Layout();
    for (Line& line : lines_)
        if (line.gauge)
            line.state->SetWidth(line.gauge->GetSize().GetWidth());
    Centre(wxBOTH);
    Show(true);
}

VProgressWindow::~VProgressWindow()
{
    // The other windows are enabled again before this one goes.
    disabler_.reset();
}

std::unique_ptr<VProgressInterface> VProgressWindow::Create(int gauges, const std::wstring& title, bool cancelEnabled)
{
    return std::make_unique<VProgressWindow>(gauges, title, cancelEnabled);
}

VProgressWindow::Line* VProgressWindow::GetLine(int index)
{
    // Only lines that have a gauge count, so a call for a missing gauge or an index outside 0..1
    // does nothing.
    if (index < 0 || index > 1 || !lines_[index].gauge)
        return nullptr;
    return &lines_[index];
}

wxStaticText* VProgressWindow::GetTextLine(int line) const
{
    return line == 0 || line == 1 ? lines_[line].text : nullptr;
}

wxGauge* VProgressWindow::GetGauge(int gauge) const { return gauge == 0 || gauge == 1 ? lines_[gauge].gauge : nullptr; }

const VProgressGauge* VProgressWindow::GetGaugeState(int gauge) const
{
    return (gauge == 0 || gauge == 1) && lines_[gauge].state ? &*lines_[gauge].state : nullptr;
}

int VProgressWindow::GetPulseCount(int gauge) const { return gauge == 0 || gauge == 1 ? lines_[gauge].pulses : 0; }

void VProgressWindow::Apply(Line& line, VProgressGauge::Action action)
{
    switch (action) {
    case VProgressGauge::Action::None:
        return;
    case VProgressGauge::Action::Pulse:
        line.gauge->Pulse();
        // Pulses are counted for GetPulseCount.
        ++line.pulses;
        Update();
        return;
    case VProgressGauge::Action::SetValue:
    case VProgressGauge::Action::ValueOnly: {
        // The toolkit's gauge takes no value outside its range.
        const int value = std::clamp(line.state->GetValue(), 0, line.gauge->GetRange());
        line.gauge->SetValue(value);
        if (action == VProgressGauge::Action::SetValue)
            Update();
        return;
    }
    }
}

void VProgressWindow::SetRange(int gauge, int range)
{
    if (Line* line = GetLine(gauge)) {
        line->state->SetRange(range);
        // Only a positive range reaches the toolkit's gauge; 0 leaves that gauge's range as it was
        // and sets the state to pulsing.
        if (range > 0)
            line->gauge->SetRange(range);
    }
    // The window is updated even when the gauge does not exist.
    Update();
}

void VProgressWindow::SetPosition(int gauge, int value)
{
    if (Line* line = GetLine(gauge))
        Apply(*line, line->state->SetPosition(value));
}

void VProgressWindow::Step(int gauge)
{
    if (Line* line = GetLine(gauge))
        Apply(*line, line->state->Step());
}

void VProgressWindow::SetText(int line, const std::wstring& text)
{
    if ((line == 0 || line == 1) && lines_[line].text)
        lines_[line].text->SetLabel(text);
    Update();
}

void VProgressWindow::SetTitle(const std::wstring& title) { wxDialog::SetTitle(title); }

void VProgressWindow::Update()
{
    // Every call is counted for GetUpdateCount, including calls from SetText and SetRange.
    ++updates_;
    for (Line& line : lines_) {
        if (line.text)
            line.text->Update();
        if (line.gauge)
            line.gauge->Update();
    }
    cancel_->Update();
    wxDialog::Update();
    // The main window is redrawn as well, because it is disabled and gets no chance to paint until
    // the work returns to the event loop.
    if (wxWindow* main = MainWindow(); main && main != this)
        main->Update();
    // Only when not yielding already (the flag asks exactly that).
    if (wxTheApp)
        wxSafeYield(this, true);
    if (!IsShown())
        cancelled_ = true;
}

void VProgressWindow::OnCancel(wxCommandEvent&)
{
    // A click on a disabled button, or one already queued before the button was disabled, is
    // dropped.
    if (!cancel_->IsEnabled())
        return;
    // The button stays disabled while the question is open, so a second click cannot ask again; No
    // enables it again, and Yes leaves it disabled.
    cancel_->Disable();
    if (question_(*this, L"Вопрос", L"Прервать текущую операцию?"))
        cancelled_ = true;
    else
        cancel_->Enable();
}
