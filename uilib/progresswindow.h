#pragma once

// The progress window: up to two text lines, each with a gauge below it, and
// a Cancel button, shown (not modal) over the main window while the other
// top-level windows are disabled. The work runs on the GUI thread and keeps
// the window alive through Update, which redraws and lets pending events run
// once; that is when a click on Cancel is handled. A worker thread reaches
// the window only through a VGuiThreadProgress (guithreadprogress.h).
//
// The gauge arithmetic lives in VProgressGauge (progressgauge.h).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <wx/dialog.h>

#include "baselib/progress.h"
#include "uilib/progressgauge.h"

class wxButton;
class wxGauge;
class wxStaticText;
class wxWindowDisabler;

class VProgressWindow : public wxDialog, public VProgressInterface {
public:
    // The question Cancel asks: true for Yes. By default a message box.
    using CancelQuestion = std::function<bool(VProgressWindow& window, const std::wstring& caption,
                                              const std::wstring& text)>;

    // Builds and shows the window, with the main window (the application's
    // top window) as parent.
    VProgressWindow(int gauges, const std::wstring& title, bool cancelEnabled);
    ~VProgressWindow() override;

    // The same on the heap; the work deletes it when it ends, which closes
    // the window and enables the other windows again.
    static std::unique_ptr<VProgressInterface> Create(int gauges, const std::wstring& title, bool cancelEnabled);

    void SetRange(int gauge, int range) override;
    void SetPosition(int gauge, int value) override;
    void Step(int gauge) override;
    void SetText(int line, const std::wstring& text) override;
    void SetTitle(const std::wstring& title) override;
    bool IsCancelled() override { return cancelled_; }
    // Redraws the controls, the window and the main window, then lets
    // pending events run once; a window found hidden counts as cancelled.
    void Update() override;

    void SetCancelQuestion(CancelQuestion question) { question_ = std::move(question); }

    // For tests: the controls and the gauge arithmetic.
    wxButton* GetCancelButton() const { return cancel_; }
    wxStaticText* GetTextLine(int line) const;
    wxGauge* GetGauge(int gauge) const;
    const VProgressGauge* GetGaugeState(int gauge) const;
    // How often each gauge was pulsed and the window updated.
    int GetPulseCount(int gauge) const;
    int GetUpdateCount() const { return updates_; }

private:
    struct Line {
        wxStaticText* text = nullptr;
        wxGauge* gauge = nullptr;
        std::optional<VProgressGauge> state;
        int pulses = 0;
    };

    Line* GetLine(int index);
    void Apply(Line& line, VProgressGauge::Action action);
    void OnCancel(wxCommandEvent& event);

    std::unique_ptr<wxWindowDisabler> disabler_;
    Line lines_[2];
    wxButton* cancel_ = nullptr;
    bool cancelled_ = false;
    int updates_ = 0;
    CancelQuestion question_;
};
