#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <queue>
#include <string>
#include <utility>
#include <vector>

// Timing of SQL statements: every statement's text and duration go to the log
// (level 100); a process-wide record keeps the ten slowest statements since
// the last report and the total time since program start.

class VQueryStatistics {
public:
    static constexpr size_t kKept = 10;

    // The process-wide record.
    static VQueryStatistics& Instance();

    void Add(double seconds, const std::wstring& text);
    // Writes the report to the log (level debug) and empties the kept list;
    // the total keeps growing.
    void Print();

    double GetTotal() const;
    // The kept statements, shortest first.
    std::vector<std::pair<double, std::wstring>> GetSlowest() const;

private:
    using Entry = std::pair<double, std::wstring>;
    struct Longer {
        bool operator()(const Entry& a, const Entry& b) const { return a.first > b.first; }
    };
    mutable std::mutex mutex_;
    std::priority_queue<Entry, std::deque<Entry>, Longer> slowest_;  // shortest on top
    double total_ = 0.0;
};

// Writes the report of the process-wide record.
void PrintQueryStatistics();

// Times one statement from construction to destruction (also when the
// statement throws), with a steady clock in milliseconds.
class VQueryTimer {
public:
    VQueryTimer(std::wstring text, uint32_t transactionHandle);
    ~VQueryTimer();
    VQueryTimer(const VQueryTimer&) = delete;
    VQueryTimer& operator=(const VQueryTimer&) = delete;

private:
    std::wstring text_;
    std::chrono::steady_clock::time_point start_;
};

// "[%0.3f sec.]"
std::wstring FormatQuerySeconds(double seconds);
