/*
 * Worker calls are merged under the mutex into one Pending record. Only the first change after a
 * delivery posts Deliver through the poster; later changes fold into the same record until Deliver
 * takes it. Deliver runs on the GUI thread: it swaps the record out, applies it to the window in a
 * fixed order and copies the window's cancel state into an atomic that workers read without the
 * lock. Each posted function holds its own shared_ptr to Shared, so the state outlives the
 * progress object until that delivery has run.
 */
#include "uilib/guithreadprogress.h"

#include <atomic>
#include <mutex>
#include <optional>

#include <wx/app.h>

struct VGuiThreadProgress::Shared {
    // What the worker threads asked for since the last delivery.
    struct Pending {
        // Index 0 or 1 is the gauge or the text line; the worker-side setters drop any other
        // index.
        std::optional<int> range[2];
        std::optional<int> position[2];
        // Steps add up between deliveries: three Step calls become three window Step calls.
        int steps[2] = {0, 0};
        std::optional<std::wstring> text[2];
        std::optional<std::wstring> title;
        bool update = false;
    };

    std::mutex mutex;
    Pending pending;
    // Set by Post and cleared by Deliver, so at most one delivery is queued at a time.
    bool posted = false;
    // Atomic because worker threads read it without taking the mutex.
    std::atomic<bool> cancelled{false};
    // Read and written on the GUI thread only.
    VProgressInterface* window = nullptr;

    // GUI thread: hands what was collected to the window.
    void Deliver()
    {
        Pending p;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The record is taken and posted is cleared under the lock. The window is then called
            // without the mutex held, and a worker's next change posts a fresh delivery.
            p = std::move(pending);
            pending = Pending();
            posted = false;
        }
        // After Detach, whatever was taken is simply dropped.
        if (!window)
            return;
        if (p.title)
            window->SetTitle(*p.title);
        for (int i = 0; i < 2; ++i) {
            if (p.range[i])
                window->SetRange(i, *p.range[i]);
            // Position comes before the steps because SetPosition zeroes the pending count, so any
            // steps still pending were made after that position.
            if (p.position[i])
                window->SetPosition(i, *p.position[i]);
            for (int s = 0; s < p.steps[i]; ++s)
                window->Step(i);
            if (p.text[i])
                window->SetText(i, *p.text[i]);
        }
        if (p.update)
            window->Update();
        // Workers' IsCancelled sees the window's state as of this delivery.
        cancelled.store(window->IsCancelled(), std::memory_order_release);
    }
};

VGuiThreadProgress::VGuiThreadProgress(VProgressInterface* window, Poster poster)
    : shared_(std::make_shared<Shared>()), poster_(std::move(poster)), guiThread_(std::this_thread::get_id())
{
    shared_->window = window;
    if (!poster_)
        poster_ = [](std::function<void()> f) {
            if (wxTheApp)
                wxTheApp->CallAfter(std::move(f));
        };
}

VGuiThreadProgress::~VGuiThreadProgress() = default;

void VGuiThreadProgress::Detach() { shared_->window = nullptr; }

void VGuiThreadProgress::Post()
{
    // Called with the mutex held: one delivery at a time is on its way.
    if (shared_->posted)
        return;
    shared_->posted = true;
    // This copy keeps Shared alive until the posted function has run.
    std::shared_ptr<Shared> shared = shared_;
    poster_([shared] { shared->Deliver(); });
}

void VGuiThreadProgress::SetRange(int gauge, int range)
{
    if (OnGuiThread()) {
        if (shared_->window)
            shared_->window->SetRange(gauge, range);
        return;
    }
    // Off the GUI thread only gauges 0 and 1 are collected; on the GUI thread any value goes
    // straight to the window.
    if (gauge != 0 && gauge != 1)
        return;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->pending.range[gauge] = range;
    Post();
}

void VGuiThreadProgress::SetPosition(int gauge, int value)
{
    if (OnGuiThread()) {
        if (shared_->window)
            shared_->window->SetPosition(gauge, value);
        return;
    }
    if (gauge != 0 && gauge != 1)
        return;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // A position replaces the steps made before it.
    shared_->pending.position[gauge] = value;
    // For example, Step, Step, SetPosition(0, 10), Step delivers position 10 and then one step.
    shared_->pending.steps[gauge] = 0;
    Post();
}

void VGuiThreadProgress::Step(int gauge)
{
    if (OnGuiThread()) {
        if (shared_->window)
            shared_->window->Step(gauge);
        return;
    }
    if (gauge != 0 && gauge != 1)
        return;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    ++shared_->pending.steps[gauge];
    Post();
}

void VGuiThreadProgress::SetText(int line, const std::wstring& text)
{
    if (OnGuiThread()) {
        if (shared_->window)
            shared_->window->SetText(line, text);
        return;
    }
    if (line != 0 && line != 1)
        return;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->pending.text[line] = text;
    Post();
}

void VGuiThreadProgress::SetTitle(const std::wstring& title)
{
    if (OnGuiThread()) {
        if (shared_->window)
            shared_->window->SetTitle(title);
        return;
    }
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->pending.title = title;
    Post();
}

bool VGuiThreadProgress::IsCancelled()
{
    // On the GUI thread the window is asked directly and the cached value is refreshed from its
    // answer.
    if (OnGuiThread() && shared_->window)
        shared_->cancelled.store(shared_->window->IsCancelled(), std::memory_order_release);
    return shared_->cancelled.load(std::memory_order_acquire);
}

void VGuiThreadProgress::Update()
{
    if (OnGuiThread()) {
        if (shared_->window)
            shared_->window->Update();
        return;
    }
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Several Update requests made before a delivery become one window Update.
    shared_->pending.update = true;
    Post();
}
