#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/vtime.h"

// Levels of log records; a lower number is more severe, and a threshold t
// selects the records whose level is at most t. Any other int is a level too.
using VLogLevel = int;
inline constexpr VLogLevel VLOG_ERROR = 1;
inline constexpr VLogLevel VLOG_WARN = 2;
inline constexpr VLogLevel VLOG_INFO = 3;
inline constexpr VLogLevel VLOG_DEBUG = 4;

// "error", "warn", "info", "debug"; empty for any other level.
std::wstring GetLevelName(int level);

// One log entry: once written, one line of its text.
class VLogRecord {
public:
    // Stamped with the current time, not a continuation.
    VLogRecord(std::wstring&& text, int level);
    VLogRecord(const std::wstring& text, int level);
    // A narrow text in the process code page.
    VLogRecord(const std::string& text, int level);
    VLogRecord(std::wstring text, int level, const VTime& time, bool continuation);

    const std::wstring& GetText() const { return text_; }
    int GetLevel() const { return level_; }
    const VTime& GetTime() const { return time_; }
    // False for the first line of a text, true for each further line.
    bool IsContinuation() const { return continuation_; }

private:
    std::wstring text_;
    int level_;
    VTime time_;
    bool continuation_;
};

// One line of a log file: "2024-03-05 07:08:09.010 [  3| info]  Text" and a
// line end; a further line of the same record has ">" in place of "]".
void WriteLogLine(std::ostream& out, const VLogRecord& line);

// How many lines a log keeps in memory for its viewer, and how many bytes
// they may take at most: long lines (a datagram's text, say) fill the bytes
// before the count. The file keeps them all.
inline constexpr std::size_t kLogHistoryLimit = 100000;
inline constexpr std::size_t kLogHistoryByteLimit = std::size_t{64} << 20;

// The lines of a log kept in memory: all of them, the newest at most `limit`
// and at most `byteLimit` bytes of them (the newest line stays whatever its
// size), and the ones selected by the threshold among them, in the order
// written.
class VLogHistory {
public:
    explicit VLogHistory(std::size_t limit, std::size_t byteLimit = kLogHistoryByteLimit);
    void Add(VLogRecord&& line, int threshold);
    // Keeps at most `limit` lines from now on, dropping the oldest.
    void SetLimit(std::size_t limit);
    // The bytes the lines take as Add counts them: each line's record, its
    // text and its place among the selected ones.
    std::size_t GetBytes() const { return bytes_; }
    static std::size_t LineBytes(const VLogRecord& line);
    void Select(int threshold);
    std::size_t VisibleCount() const { return visible_.size(); }
    const VLogRecord& Visible(std::size_t index) const { return all_[visible_[index] - first_]; }
    // Numbers of the lines in the order written: [First(), End()).
    std::uint64_t First() const { return first_; }
    std::uint64_t End() const { return first_ + all_.size(); }
    const VLogRecord& Line(std::uint64_t number) const { return all_[number - first_]; }

private:
    void DropBeyondLimit();

    std::size_t limit_;
    std::size_t byteLimit_;
    std::size_t bytes_ = 0;
    std::uint64_t first_ = 0;
    std::deque<VLogRecord> all_;
    std::deque<std::uint64_t> visible_;
};

// The program log: every record goes at once to the log file, one line per
// line of its text, and stays in memory for the log page.
class VLog {
public:
    // The process's log, made on first use: no file yet, threshold info.
    static VLog& Instance();

    explicit VLog(std::size_t historyLimit = kLogHistoryLimit, std::size_t historyByteLimit = kLogHistoryByteLimit);
    VLog(const VLog&) = delete;
    VLog& operator=(const VLog&) = delete;

    // Sets the file and the threshold. A missing file is created holding the
    // byte-order mark; an existing one is appended to. Records written before
    // the file was opened are written to it now. Throws
    // std::filesystem::filesystem_error when the file's existence cannot be
    // asked.
    void Open(const std::wstring& path, int threshold);
    void Write(const VLogRecord& record);

    int GetLevel() const { return threshold_.load(std::memory_order_acquire); }
    // Sets the threshold and selects the visible records anew.
    void SetLevel(int threshold);
    // How many records stay in memory (the file keeps them all). A process
    // that runs many inputs and reads none of their records back keeps it
    // small, so that its memory does not grow with each input.
    void SetHistoryLimit(std::size_t limit);
    std::size_t GetCount() const;
    // How many lines the log has been given since it was made, those the
    // history has dropped included: it keeps growing when GetCount stays at
    // the history limit, so a viewer tells new lines by it. Read without the
    // lock.
    std::uint64_t GetWrittenCount() const { return written_.load(std::memory_order_acquire); }
    // A copy of a visible record; "Log request error" at level 1 outside them.
    VLogRecord GetRecord(std::size_t index) const;
    // Copies of the visible lines numbered `from` on that the history still
    // keeps, oldest first: the lines are numbered from 0 in the order
    // written, as GetWrittenCount counts them.
    std::vector<VLogRecord> GetRecordsFrom(std::uint64_t from) const;

private:
    mutable std::mutex mutex_;
    std::wstring path_;
    VLogHistory history_;
    std::atomic<int> threshold_{VLOG_INFO};
    std::uint64_t unwritten_ = 0;  // the first line that no file has received
    std::atomic<std::uint64_t> written_{0};
};

// Collects one message with stream insertion and writes it to VLog::Instance
// as one record when it ends. Numbers are in fixed notation with 2 decimals
// unless a manipulator says otherwise.
class VLogStream {
public:
    explicit VLogStream(int level);
    ~VLogStream();
    VLogStream(const VLogStream&) = delete;
    VLogStream& operator=(const VLogStream&) = delete;

    template <class T>
        requires requires(std::wostream& os, const T& v) { os << v; }
    VLogStream& operator<<(const T& value)
    {
        stream_ << value;
        return *this;
    }
    // Narrow texts are in the process code page.
    VLogStream& operator<<(const std::string& text);
    VLogStream& operator<<(const char* text);
    VLogStream& operator<<(std::wostream& (*manip)(std::wostream&));
    VLogStream& operator<<(std::ios_base& (*manip)(std::ios_base&));

    // Writes what was collected so far as a record of its own and starts anew.
    void Flush();

private:
    std::wostringstream stream_;
    int level_;
};

// A log of its own file with the program log's line format and no lock, for
// one thread. Its level is both the threshold and the level of the next
// AddText.
class VLogBuffer {
public:
    // Creates the file (empty, without a byte-order mark) when it is missing.
    explicit VLogBuffer(const std::wstring& path, std::size_t historyLimit = kLogHistoryLimit);

    void SetLevel(int level);
    int GetLevel() const { return level_; }
    void AddText(const std::wstring& text);
    void Write(const VLogRecord& record);

private:
    std::wstring path_;
    VLogHistory history_;
    int level_ = VLOG_DEBUG;
};
