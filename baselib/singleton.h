#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "baselib/exception.h"

// The process-wide object of a type T, built on first use and destroyed when
// the process ends, with a flag that says whether it has been initialised
// (its settings loaded) and an immutable snapshot that other threads read.
//
// T names itself with `static constexpr const char* kClassName` ("class
// VXxx"), used in the message of CheckInitialized. When T has a member
// `OnSingletonCreated()`, it is called once on the process-wide object.
//
// Threads: Instance() is the live object, changed on one thread (the user
// interface). After each change that thread calls Publish(); other threads
// take Snapshot() (a shared, never changed copy) and read only that.
template <class T>
class VSingleton {
public:
    static T& Instance()
    {
        static Holder holder;
        return holder.object;
    }

    static bool IsInitialized() { return Flag().load(std::memory_order_acquire); }

    // Sets the flag and publishes the first snapshot.
    static void SetInitialized()
    {
        Publish();
        Flag().store(true, std::memory_order_release);
    }

    // The live object; std::runtime_error "Object %1% is not initialaized."
    // before SetInitialized.
    static T& CheckInitialized()
    {
        if (!IsInitialized())
            ThrowNotInitialized();
        return Instance();
    }

    // Replaces the snapshot by a copy of the live object.
    static void Publish()
    {
        auto copy = std::make_shared<const T>(Instance());
        std::lock_guard<std::mutex> lock(Shared().mutex);
        Shared().snapshot = std::move(copy);
        Shared().generation.fetch_add(1, std::memory_order_release);
    }

    // The number of snapshots published so far. A reader that keeps what it
    // derived from a snapshot (per-frame code, which may neither lock nor
    // allocate) compares this number, without a lock, and takes Snapshot()
    // again only when it has changed.
    static std::uint64_t Generation() { return Shared().generation.load(std::memory_order_acquire); }

    // The snapshot published last; the same error as CheckInitialized
    // before SetInitialized.
    static std::shared_ptr<const T> Snapshot()
    {
        if (!IsInitialized())
            ThrowNotInitialized();
        std::lock_guard<std::mutex> lock(Shared().mutex);
        return Shared().snapshot;
    }

    // A clean slate for tests: while the guard lives, the live object is a
    // fresh T and not initialised, and no snapshot is published; when it ends
    // the object, its flag and its snapshot are put back as they were, so a
    // test leaves nothing behind for the next one in the same process.
    class VScopedOverride {
    public:
        VScopedOverride()
            : object_(Instance()), initialized_(IsInitialized()), snapshot_(TakeShared())
        {
            Flag().store(false, std::memory_order_release);
            Instance() = T();
            Replace(nullptr);
        }
        ~VScopedOverride()
        {
            Instance() = object_;
            Replace(snapshot_);
            Flag().store(initialized_, std::memory_order_release);
        }
        VScopedOverride(const VScopedOverride&) = delete;
        VScopedOverride& operator=(const VScopedOverride&) = delete;

    private:
        T object_;
        bool initialized_;
        std::shared_ptr<const T> snapshot_;
    };

private:
    static std::shared_ptr<const T> TakeShared()
    {
        std::lock_guard<std::mutex> lock(Shared().mutex);
        return Shared().snapshot;
    }

    static void Replace(std::shared_ptr<const T> snapshot)
    {
        std::lock_guard<std::mutex> lock(Shared().mutex);
        Shared().snapshot = std::move(snapshot);
        Shared().generation.fetch_add(1, std::memory_order_release);
    }

    struct Holder {
        T object;
        Holder()
        {
            if constexpr (requires(T& t) { t.OnSingletonCreated(); })
                object.OnSingletonCreated();
        }
    };

    struct SharedState {
        std::mutex mutex;
        std::shared_ptr<const T> snapshot;
        std::atomic<std::uint64_t> generation{0};
    };

    static std::atomic<bool>& Flag()
    {
        static std::atomic<bool> flag{false};
        return flag;
    }

    static SharedState& Shared()
    {
        static SharedState state;
        return state;
    }

    [[noreturn]] static void ThrowNotInitialized()
    {
        throw MakeRuntimeError(std::string("Object ") + T::kClassName + " is not initialaized.", __FILE__, __LINE__);
    }
};
