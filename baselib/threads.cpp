#include "baselib/threads.h"

#include <chrono>
#include <exception>
#include <string>

#include "baselib/log.h"

namespace threads {

namespace {

constexpr int POLL_MS = 100;

// Never throws: it runs where nothing may leave the worker.
void LogQuietly(int level, const char* text, const char* detail = "") noexcept
{
    try {
        VLogStream(level) << text << detail;
    } catch (...) {
    }
}

void ReportWorkerError(const char* what) noexcept { LogQuietly(VLOG_ERROR, "Исключение в рабочем потоке: ", what); }

// Thread entry: no exception leaves a worker, and a worker that ends without
// reporting either flag is reported as failed so that Start returns.
void RunWorker(basic_thread* self, basic_thread::thread_function function)
{
    try {
        function(self);
    } catch (const std::exception& e) {
        ReportWorkerError(e.what());
        self->failed_flag.set();
    } catch (...) {
        ReportWorkerError("неизвестное исключение");
        self->failed_flag.set();
    }
    if (!self->started_flag.get() && !self->failed_flag.get()) {
        LogQuietly(VLOG_ERROR, "Рабочий поток завершился, не сообщив о запуске");
        self->failed_flag.set();
    }
}

}  // namespace

basic_thread::~basic_thread()
{
    if (thread && thread->get_id() == std::this_thread::get_id()) {
        // Destroyed by its own worker: it cannot join itself.
        thread->detach();
        return;
    }
    try {
        Stop();
    } catch (...) {
    }
}

bool basic_thread::Start(thread_function function)
{
    // A worker still held would be dropped while joinable (which ends the
    // process): stop it first.
    if (thread) {
        LogQuietly(VLOG_WARN, "Повторный запуск потока: прежний поток останавливается");
        Stop();
    }
    thread = std::make_unique<std::thread>(RunWorker, this, function);
    for (;;) {
        if (started_flag.get())
            return true;
        if (failed_flag.get())
            return false;
        SleepMs(POLL_MS);
    }
}

bool basic_thread::Stop()
{
    bool joined = false;
    if (thread) {
        stop_flag.set();
        thread->join();
        thread.reset();
        joined = true;
    }
    stop_flag.reset();
    failed_flag.reset();
    started_flag.reset();
    return joined;
}

int WaitForFirstFlag(const safe_flag& first, const safe_flag& second, const safe_flag& third)
{
    for (;;) {
        if (first.get())
            return 0;
        if (second.get())
            return 1;
        if (third.get())
            return 2;
        SleepMs(POLL_MS);
    }
}

int WaitForFirstFlag(const safe_flag& first, const safe_flag& second)
{
    for (;;) {
        if (first.get())
            return 0;
        if (second.get())
            return 1;
        SleepMs(POLL_MS);
    }
}

int TestFirstFlag(const safe_flag& first, const safe_flag& second)
{
    if (first.get())
        return 0;
    if (second.get())
        return 1;
    return -1;
}

}  // namespace threads

void SleepMs(int milliseconds)
{
    if (milliseconds <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
