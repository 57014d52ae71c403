/*
 * Times SQL statements and keeps one process-wide record of them. A VQueryTimer logs the statement
 * and its transaction handle when built. When destroyed, it passes the elapsed steady-clock time
 * to the single VQueryStatistics. That record, under its mutex, adds the time to a running total
 * and keeps only the kKept longest entries, which Print drains into the log.
 */
#include "dblib/querystat.h"

#include <sstream>

#include "baselib/textformat.h"
#include "dblib/dblog.h"

namespace {
constexpr int kStatementLevel = 100;
constexpr int kDebugLevel = 4;
}  // namespace

VQueryStatistics& VQueryStatistics::Instance()
{
    // A function-local static is built once on first use, and that first use is thread-safe, so
    // every caller shares this one record.
    static VQueryStatistics instance;
    return instance;
}

// The heap keeps the shortest entry on top, so pushing first and then popping while above kKept
// drops the shortest. With ten kept entries of 1 s or more, a new 0.2 s entry is popped at once.
void VQueryStatistics::Add(double seconds, const std::wstring& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    slowest_.emplace(seconds, text);
    total_ += seconds;
    while (slowest_.size() > kKept)
        slowest_.pop();
}

void VQueryStatistics::Print()
{
    // Entries are drained under the lock and logged after it is released, so concurrent Add calls
    // wait only for the copy. They come out shortest first, and the total is not reset.
    std::vector<Entry> entries;
    double total = 0.0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        while (!slowest_.empty()) {
            entries.push_back(slowest_.top());
            slowest_.pop();
        }
        total = total_;
    }
    using dblib_detail::Log;
    Log(kDebugLevel, L"Статистика времени выполнения запросов:");
    Log(kDebugLevel, FormatText(L"%1% запросов с наибольшим временем выполнения:", {entries.size()}));
    for (const auto& e : entries)
        Log(kDebugLevel, FormatText(L"[%0.3f sec.] %s", {e.first, e.second}));
    Log(kDebugLevel, FormatText(L"Суммарное время выполнения запросов: %0.3f sec.", {total}));
}

double VQueryStatistics::GetTotal() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return total_;
}

std::vector<std::pair<double, std::wstring>> VQueryStatistics::GetSlowest() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Drains a copy of the heap, so the record keeps its entries and their order.
    auto copy = slowest_;
    std::vector<Entry> out;
    while (!copy.empty()) {
        out.push_back(copy.top());
        copy.pop();
    }
    return out;
}

void PrintQueryStatistics() { VQueryStatistics::Instance().Print(); }

std::wstring FormatQuerySeconds(double seconds) { return FormatText(L"[%0.3f sec.]", {seconds}); }

VQueryTimer::VQueryTimer(std::wstring text, uint32_t transactionHandle)
    : text_(std::move(text)), start_(std::chrono::steady_clock::now())
{
    std::wostringstream line;
    // std::showbase puts a 0x prefix before a nonzero hexadecimal handle.
    line << text_ << L" [" << std::hex << std::showbase << transactionHandle << L"]";
    dblib_detail::Log(kStatementLevel, line.str());
}

VQueryTimer::~VQueryTimer()
{
    try {
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        // The time is truncated to whole milliseconds before dividing, so 1234.9 ms elapsed is
        // recorded as 1.234 s.
        const double seconds =
            static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) / 1000.0;
        // The time is recorded before the log line, so a failing log write still leaves it in the
        // statistics.
        VQueryStatistics::Instance().Add(seconds, text_);
        dblib_detail::Log(kStatementLevel, FormatQuerySeconds(seconds));
    } catch (...) {
        // A timer must not throw out of a statement's unwinding.
    }
}
