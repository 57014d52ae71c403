#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "baselib/log.h"
#include "baselib/threads.h"

namespace threads_test {

namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// A visible record of the program log whose text contains the part.
bool LogHas(const std::wstring& part)
{
    VLog& log = VLog::Instance();
    for (size_t i = 0, n = log.GetCount(); i < n; ++i) {
        if (log.GetRecord(i).GetText().find(part) != std::wstring::npos)
            return true;
    }
    return false;
}

// Polls a condition for up to two seconds.
template <class F>
bool Eventually(F condition)
{
    for (int i = 0; i < 400; ++i) {
        if (condition())
            return true;
        SleepMs(5);
    }
    return condition();
}

// A worker object as derived classes build them: its own state next to the
// base's flags, and a destructor that stops the worker before that state goes.
struct Worker : threads::basic_thread {
    ~Worker() override { Stop(); }

    threads::safe_value<int> loops;
    threads::safe_value<int> failAfterLoops{-1};
    threads::safe_flag ended;
};

Worker& Self(threads::basic_thread* t) { return *static_cast<Worker*>(t); }

// Reports started, then loops until the stop request.
void LoopUntilStop(threads::basic_thread* t)
{
    Worker& w = Self(t);
    w.started_flag.set();
    while (!w.stop_flag.get()) {
        w.loops.set(w.loops.get() + 1);
        if (w.loops.get() == w.failAfterLoops.get())
            w.failed_flag.set();
        SleepMs(1);
    }
    w.ended.set();
}

void FailAtOnce(threads::basic_thread* t) { t->failed_flag.set(); }

void FailAfterDelay(threads::basic_thread* t)
{
    SleepMs(250);
    t->failed_flag.set();
}

void ThrowBeforeStart(threads::basic_thread*) { throw std::runtime_error("socket could not be bound"); }

void ThrowAfterStart(threads::basic_thread* t)
{
    t->started_flag.set();
    SleepMs(20);
    throw std::runtime_error("connection lost");
}

void ThrowNonStandard(threads::basic_thread*) { throw 42; }

void ReturnSilently(threads::basic_thread*) {}

TEST(BasicThread, StartStopRestart)
{
    Worker w;
    EXPECT_FALSE(w.thread);
    ASSERT_TRUE(w.Start(LoopUntilStop));
    EXPECT_TRUE(w.thread);
    EXPECT_TRUE(Eventually([&] { return w.loops.get() > 3; }));
    EXPECT_TRUE(w.Stop());
    EXPECT_TRUE(w.ended.get());
    EXPECT_FALSE(w.thread);
    EXPECT_FALSE(w.started_flag.get());
    EXPECT_FALSE(w.failed_flag.get());
    EXPECT_FALSE(w.stop_flag.get());

    // Started again after Stop.
    w.ended.reset();
    ASSERT_TRUE(w.Start(LoopUntilStop));
    EXPECT_FALSE(w.ended.get());
    EXPECT_TRUE(w.Stop());
    EXPECT_TRUE(w.ended.get());
}

TEST(BasicThread, FailureReportedPromptlyAndWorkerStillHeld)
{
    Worker w;
    auto t0 = Clock::now();
    EXPECT_FALSE(w.Start(FailAfterDelay));
    const long long ms = MsSince(t0);
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 250 + 1000);  // a polling period after the flag, with room for a loaded machine
    EXPECT_TRUE(w.thread);           // held until Stop joins it
    EXPECT_TRUE(w.Stop());
    EXPECT_FALSE(w.failed_flag.get());

    EXPECT_FALSE(w.Start(FailAtOnce));
    EXPECT_TRUE(w.Stop());
}

TEST(BasicThread, StartedWinsOverLaterFailure)
{
    Worker w;
    w.failAfterLoops.set(5);
    EXPECT_TRUE(w.Start(LoopUntilStop));
    EXPECT_TRUE(Eventually([&] { return w.failed_flag.get(); }));
    EXPECT_TRUE(w.Stop());
}

TEST(BasicThread, StopWhenIdle)
{
    Worker w;
    EXPECT_FALSE(w.Stop());
    w.started_flag.set();
    w.failed_flag.set();
    w.stop_flag.set();
    EXPECT_FALSE(w.Stop());
    EXPECT_FALSE(w.started_flag.get());
    EXPECT_FALSE(w.failed_flag.get());
    EXPECT_FALSE(w.stop_flag.get());
}

TEST(BasicThread, ExceptionsNeverLeaveTheWorker)
{
    Worker w;
    EXPECT_FALSE(w.Start(ThrowBeforeStart));
    EXPECT_TRUE(w.Stop());
    EXPECT_TRUE(LogHas(L"Исключение в рабочем потоке: socket could not be bound"));

    EXPECT_FALSE(w.Start(ThrowNonStandard));
    EXPECT_TRUE(w.Stop());
    EXPECT_TRUE(LogHas(L"Исключение в рабочем потоке: неизвестное исключение"));

    // After a successful start the failure still shows in the failed flag.
    EXPECT_TRUE(w.Start(ThrowAfterStart));
    EXPECT_TRUE(Eventually([&] { return w.failed_flag.get(); }));
    EXPECT_TRUE(w.Stop());
    EXPECT_TRUE(LogHas(L"connection lost"));
}

TEST(BasicThread, WorkerEndingWithoutReportCountsAsFailed)
{
    Worker w;
    auto t0 = Clock::now();
    EXPECT_FALSE(w.Start(ReturnSilently));  // would otherwise wait for ever
    EXPECT_LT(MsSince(t0), 5000);
    EXPECT_TRUE(w.Stop());
    EXPECT_TRUE(LogHas(L"Рабочий поток завершился, не сообщив о запуске"));
}

TEST(BasicThread, StartWhileHeldStopsTheOldWorker)
{
    Worker w;
    ASSERT_TRUE(w.Start(LoopUntilStop));
    EXPECT_FALSE(w.ended.get());
    // Without Stop: the first worker is stopped and joined, not dropped.
    EXPECT_FALSE(w.Start(FailAtOnce));
    EXPECT_TRUE(w.ended.get());
    EXPECT_TRUE(w.Stop());
    EXPECT_TRUE(LogHas(L"Повторный запуск потока"));

    // Retrying after a reported failure without an explicit Stop works too.
    EXPECT_FALSE(w.Start(FailAtOnce));
    w.ended.reset();
    EXPECT_TRUE(w.Start(LoopUntilStop));
    EXPECT_TRUE(w.Stop());
    EXPECT_TRUE(w.ended.get());
}

std::atomic<bool> g_plainWorkerEnded{false};

void PlainLoop(threads::basic_thread* t)
{
    t->started_flag.set();
    while (!t->stop_flag.get())
        SleepMs(1);
    g_plainWorkerEnded = true;
}

TEST(BasicThread, DestructorStopsTheWorker)
{
    g_plainWorkerEnded = false;
    {
        // The base alone, destroyed through a base pointer while running.
        std::unique_ptr<threads::basic_thread> t = std::make_unique<threads::basic_thread>();
        ASSERT_TRUE(t->Start(PlainLoop));
    }
    EXPECT_TRUE(g_plainWorkerEnded);

    Worker* w = new Worker;
    ASSERT_TRUE(w->Start(LoopUntilStop));
    threads::basic_thread* base = w;
    delete base;  // virtual destructor: the derived part stops its worker first
}

TEST(Flags, WaitForFirstFlag)
{
    threads::safe_flag a, b, c;
    b.set();
    c.set();
    EXPECT_EQ(threads::WaitForFirstFlag(a, b, c), 1);
    EXPECT_TRUE(b.get());  // not reset by the wait
    a.set();
    EXPECT_EQ(threads::WaitForFirstFlag(a, b, c), 0);
    EXPECT_EQ(threads::WaitForFirstFlag(b, a), 0);

    // With none set it waits until another thread sets one.
    threads::safe_flag x, y, z;
    auto t0 = Clock::now();
    std::thread setter([&] {
        SleepMs(150);
        z.set();
    });
    EXPECT_EQ(threads::WaitForFirstFlag(x, y, z), 2);
    EXPECT_GE(MsSince(t0), 150);
    setter.join();

    threads::safe_flag p, q;
    std::thread setter2([&] {
        SleepMs(50);
        q.set();
    });
    EXPECT_EQ(threads::WaitForFirstFlag(p, q), 1);
    setter2.join();
}

TEST(Flags, TestFirstFlag)
{
    threads::safe_flag a, b;
    EXPECT_EQ(threads::TestFirstFlag(a, b), -1);
    b.set();
    EXPECT_EQ(threads::TestFirstFlag(a, b), 1);
    a.set();
    EXPECT_EQ(threads::TestFirstFlag(a, b), 0);
    b.reset();
    EXPECT_EQ(threads::TestFirstFlag(a, b), 0);
}

TEST(Flags, ConcurrentSetAndGet)
{
    threads::safe_flag f;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            if (i % 2)
                f.set();
            else
                f.reset();
        }
        done = true;
    });
    while (!done)
        f.get();
    writer.join();
    EXPECT_TRUE(f.get());  // the last write was a set
}

TEST(Flags, AFlagHandsOverWhatItsSetterWroteBeforeIt)
{
    // The ride thread writes plain members and then raises a flag that the
    // window's thread polls before reading them: the flag alone orders the
    // two (the sanitizer reports a race on the plain text otherwise).
    threads::safe_flag ready;
    threads::safe_flag seen;
    std::wstring text;
    long long number = 0;
    std::thread writer([&] {
        for (long long round = 1; round <= 300; ++round) {
            text = std::to_wstring(round);
            number = round;
            ready.set();
            while (!seen.take())
                std::this_thread::yield();
        }
    });
    for (long long round = 1; round <= 300; ++round) {
        while (!ready.take())
            std::this_thread::yield();
        EXPECT_EQ(number, round);
        EXPECT_EQ(text, std::to_wstring(round));
        seen.set();
    }
    writer.join();
}

TEST(Flags, OfTwoThreadsTakingAFlagOneOnlyFindsItSet)
{
    threads::safe_flag flag;
    std::atomic<bool> done{false};
    std::atomic<int> taken{0};
    constexpr int kRounds = 2000;
    auto taker = [&] {
        while (!done.load())
            if (flag.take())
                ++taken;
    };
    std::thread a(taker);
    std::thread b(taker);
    for (int round = 1; round <= kRounds; ++round) {
        flag.set();
        // The next set only after this one was taken: every set is taken
        // exactly once.
        while (taken.load() < round)
            std::this_thread::yield();
    }
    done = true;
    a.join();
    b.join();
    EXPECT_EQ(taken.load(), kRounds);
    EXPECT_FALSE(flag.get());
}

struct Pair {
    std::wstring text;
    long long number = 0;
};

TEST(SafeValue, ReadersNeverSeeAMixture)
{
    threads::safe_value<Pair> v(Pair{L"0", 0});
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (long long i = 1; i <= 5000; ++i)
            v.set(Pair{std::wstring(static_cast<size_t>(i % 97) + 1, L'ж') + std::to_wstring(i), i});
        done = true;
    });
    long long last = 0;
    int mixtures = 0;
    while (!done) {
        Pair p = v.get();
        const std::wstring tail = std::to_wstring(p.number);
        if (p.number != 0 && p.text.substr(p.text.size() - tail.size()) != tail)
            ++mixtures;
        if (p.number < last)
            ++mixtures;  // values never go back
        last = p.number;
    }
    writer.join();
    EXPECT_EQ(mixtures, 0);
    EXPECT_EQ(v.get().number, 5000);
}

TEST(SafeValue, ChangeFlag)
{
    threads::safe_value<int> v;
    int out = -1;
    EXPECT_FALSE(v.changed());
    EXPECT_FALSE(v.get_if_changed(out));
    v.set(7);
    EXPECT_TRUE(v.changed());
    EXPECT_TRUE(v.get_if_changed(out));
    EXPECT_EQ(out, 7);
    // A second poll without a new set takes nothing.
    out = -1;
    EXPECT_FALSE(v.get_if_changed(out));
    EXPECT_EQ(out, -1);
    EXPECT_EQ(v.get(), 7);
    v.set(8);
    v.clear_changed();
    EXPECT_FALSE(v.changed());
}

TEST(SafeValue, PollingReaderMissesNoFinalValue)
{
    // The writer publishes 1..N; a reader polling the change flag must end up
    // with the last value, never stuck on an older one.
    threads::safe_value<int> v;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 1; i <= 3000; ++i)
            v.set(i);
        done = true;
    });
    int latest = 0;
    while (!done) {
        int x;
        if (v.get_if_changed(x)) {
            EXPECT_GE(x, latest);
            latest = x;
        }
    }
    writer.join();
    int x;
    if (v.get_if_changed(x))
        latest = x;
    EXPECT_EQ(latest, 3000);
}

TEST(Sleep, Durations)
{
    auto t0 = Clock::now();
    SleepMs(0);
    SleepMs(-5);
    EXPECT_LT(MsSince(t0), 500);
    t0 = Clock::now();
    SleepMs(60);
    EXPECT_GE(MsSince(t0), 60);
}

}  // namespace

}  // namespace threads_test
