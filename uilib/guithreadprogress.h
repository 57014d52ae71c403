#pragma once

// Progress of work on a worker thread, shown by a window of the GUI thread.
// The worker's calls are collected (the latest range, position and text of
// each line, the steps since the last delivery) and handed to the GUI thread
// as one delivery at a time, so that a fast worker never floods the event
// queue; the window is touched on the GUI thread only. IsCancelled answers
// from the state the last delivery read from the window. Calls made on the
// GUI thread itself go straight to the window.
//
// The owner of the window calls Detach on the GUI thread before deleting it;
// deliveries after that are dropped.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "baselib/progress.h"

class VGuiThreadProgress : public VProgressInterface {
public:
    // Hands a function to the GUI thread to run there later.
    using Poster = std::function<void(std::function<void()>)>;

    // Made on the GUI thread; the poster defaults to the application's
    // CallAfter.
    explicit VGuiThreadProgress(VProgressInterface* window, Poster poster = Poster());
    ~VGuiThreadProgress() override;

    void SetRange(int gauge, int range) override;
    void SetPosition(int gauge, int value) override;
    void Step(int gauge) override;
    void SetText(int line, const std::wstring& text) override;
    void SetTitle(const std::wstring& title) override;
    bool IsCancelled() override;
    void Update() override;

    // GUI thread: no delivery reaches the window any more.
    void Detach();

    struct Shared;

private:
    bool OnGuiThread() const { return std::this_thread::get_id() == guiThread_; }
    void Post();

    std::shared_ptr<Shared> shared_;
    Poster poster_;
    std::thread::id guiThread_;
};
