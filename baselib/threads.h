#pragma once

// The threading layer: worker threads with a synchronous start, atomic flags,
// values each guarded by a mutex of their own, and polling waits. Every
// cross-thread signal is a flag that one side sets and the other polls; no
// operation here holds two mutexes at once.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace threads {

// A boolean one thread sets and another polls; clear after construction. An
// atomic rather than a mutex: the ride thread looks at several of them for
// every frame it handles, and a look is then a plain load. Every operation
// is sequentially consistent, as the mutex made it: a thread that sees a
// flag set also sees everything its setter wrote before setting it.
class safe_flag {
public:
    safe_flag() = default;
    safe_flag(const safe_flag&) = delete;
    safe_flag& operator=(const safe_flag&) = delete;

    bool get() const { return value_.load(); }
    void set() { value_.store(true); }
    void reset() { value_.store(false); }
    // Clears the flag and tells whether it was set, in one step: of two
    // threads taking it, one only finds it set.
    bool take() { return value_.exchange(false); }

private:
    std::atomic<bool> value_{false};
};

// A value guarded by its own mutex, copied whole on every set and get, with a
// change flag for readers that poll: set raises the flag after the value's
// lock is released, so a reader that sees the flag finds the new value.
template <class T>
class safe_value {
public:
    safe_value() = default;
    explicit safe_value(const T& value) : value_(value) {}
    safe_value(const safe_value&) = delete;
    safe_value& operator=(const safe_value&) = delete;

    T get() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return value_;
    }
    void set(const T& value)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            value_ = value;
        }
        changed_.set();
    }

    // A new value has been set since the flag was last cleared.
    bool changed() const { return changed_.get(); }
    void clear_changed() { changed_.reset(); }
    // When the value has changed, clears the flag, then copies the value into
    // out and returns true. Clearing first means a set landing in between is
    // seen at the next poll rather than lost.
    bool get_if_changed(T& out)
    {
        if (!changed_.get())
            return false;
        changed_.reset();
        out = get();
        return true;
    }

private:
    T value_{};
    mutable std::mutex mutex_;
    safe_flag changed_;
};

// Base of the worker threads. Start runs a worker function on a new thread and
// waits until the worker reports started or failed; Stop raises the stop
// request and joins.
//
// A worker function:
//  - sets started_flag once its set-up has succeeded, or failed_flag when it
//    cannot run;
//  - looks at stop_flag at intervals of its own and returns soon after it is
//    set; every wait it makes includes stop_flag;
//  - never calls Stop on its own object.
// An exception leaving the worker is caught at the thread entry, logged and
// reported through failed_flag; a worker that returns without reporting
// either flag counts as failed, so Start never waits for ever.
struct basic_thread {
    using thread_function = void (*)(basic_thread* self);

    basic_thread() = default;
    // Stops a worker still held. Derived classes whose worker reads their own
    // members must call Stop in their own destructor, before those members go.
    virtual ~basic_thread();
    basic_thread(const basic_thread&) = delete;
    basic_thread& operator=(const basic_thread&) = delete;

    // True when the worker reported started, false when it reported failure;
    // either way the worker is held until Stop. A worker still held from an
    // earlier Start is stopped and joined first. Throws std::system_error when
    // the thread cannot be created (nothing is held then).
    virtual bool Start(thread_function function);
    // True when a worker was held and has been joined. Clears the stop,
    // failed and started flags in every case, so the object can start again.
    bool Stop();

    std::unique_ptr<std::thread> thread;
    safe_flag started_flag;
    safe_flag failed_flag;
    safe_flag stop_flag;
};

// Blocks until one of the flags is found set, looking at them in order every
// 100 ms; returns the index of the first set one. The flag is not reset.
int WaitForFirstFlag(const safe_flag& first, const safe_flag& second, const safe_flag& third);
int WaitForFirstFlag(const safe_flag& first, const safe_flag& second);
// One look: 0 when the first is set, else 1 when the second is, else -1.
int TestFirstFlag(const safe_flag& first, const safe_flag& second);

}  // namespace threads

// Sleeps the calling thread; 0 (or less) returns at once.
void SleepMs(int milliseconds);
