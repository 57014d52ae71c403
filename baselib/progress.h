#pragma once

#include <string>

// Progress of a long operation, shown by a window the caller creates; the
// code doing the work depends only on this interface. Index 0 addresses the
// first text line and gauge, index 1 the second; any other index changes
// nothing.
//
// A window implementation is driven from the GUI thread only; a worker
// thread is handed an implementation that passes its calls to the GUI
// thread, and headless code (tests, the ride processor) one that logs.
class VProgressInterface {
public:
    virtual ~VProgressInterface() = default;
    // Range 0 makes the gauge pulse.
    virtual void SetRange(int gauge, int range) = 0;
    virtual void SetPosition(int gauge, int value) = 0;
    virtual void Step(int gauge) = 0;
    virtual void SetText(int line, const std::wstring& text) = 0;
    virtual void SetTitle(const std::wstring& title) = 0;
    virtual bool IsCancelled() = 0;
    // Redraws and lets pending events run.
    virtual void Update() = 0;
};

// Progress without a window: titles and text lines go to the program log at
// level info, the gauges are not shown, and nothing is ever cancelled. Safe
// to use from any thread.
class VLogProgress : public VProgressInterface {
public:
    void SetRange(int, int) override {}
    void SetPosition(int, int) override {}
    void Step(int) override {}
    void SetText(int line, const std::wstring& text) override;
    void SetTitle(const std::wstring& title) override;
    bool IsCancelled() override { return false; }
    void Update() override {}
};
