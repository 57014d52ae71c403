/*
 * Keeps log records as numbered lines in memory and appends them to log files. Write splits a
 * record into lines with AddRecordLines, which adds each line to a VLogHistory and formats it for
 * the file. Lines are numbered from 0 in the order written, and a number stays the same when older
 * lines are dropped, so First, End and unwritten_ can be compared directly. Until Open gives VLog
 * a path, lines are only held; Open then writes those the history still keeps. VLog guards its
 * state with one mutex; VLogStream gathers one record and writes it when destroyed; VLogBuffer
 * works the same way, unlocked, on its own file.
 */
#include "baselib/log.h"

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <ostream>

#include "baselib/encoding.h"
#include "baselib/strlib.h"

namespace {

// Splits the record at line feeds (a run of them is one separator, carriage
// returns stay in the text), keeps the lines in memory and formats them for
// the file into `file` (none: the log has no file yet, and Open formats what
// it holds).
void AddRecordLines(VLogHistory& history, int threshold, const VLogRecord& record, std::ostream* file)
{
    const std::wstring& text = record.GetText();
    bool continuation = false;
    size_t start = 0;
    // An empty text stops at once with no line; "a\n\nb" gives "a" and then "b" marked as a
    // continuation, because the empty piece between the two line feeds is skipped.
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start) {
            VLogRecord line(text.substr(start, end - start), record.GetLevel(), record.GetTime(), continuation);
            if (file)
                WriteLogLine(*file, line);
            history.Add(std::move(line), threshold);
            continuation = true;
        }
        // When end is the text's size, start goes past it and the loop stops; a trailing line feed
        // adds no empty line.
        start = end + 1;
    }
}

const std::string kBom = "\xEF\xBB\xBF";

}  // namespace

std::wstring GetLevelName(int level)
{
    switch (level) {
    case VLOG_ERROR:
        return L"error";
    case VLOG_WARN:
        return L"warn";
    case VLOG_INFO:
        return L"info";
    case VLOG_DEBUG:
        return L"debug";
    default:
        return std::wstring();
    }
}

VLogRecord::VLogRecord(std::wstring&& text, int level)
    : text_(std::move(text)), level_(level), time_(), continuation_(false)
{
}

VLogRecord::VLogRecord(const std::wstring& text, int level) : text_(text), level_(level), time_(), continuation_(false)
{
}

VLogRecord::VLogRecord(const std::string& text, int level)
    : text_(StringToWString(text)), level_(level), time_(), continuation_(false)
{
}

VLogRecord::VLogRecord(std::wstring text, int level, const VTime& time, bool continuation)
    : text_(std::move(text)), level_(level), time_(time), continuation_(continuation)
{
}

void WriteLogLine(std::ostream& out, const VLogRecord& line)
{
    // The widths right-align the level number and name, so level 3 prints as "  3| info"; endl
    // flushes each line.
    out << FormatTimeIso(line.GetTime(), 3) << " [" << std::setw(3) << line.GetLevel() << "|" << std::setw(5)
        << WStringToString(GetLevelName(line.GetLevel())) << (line.IsContinuation() ? ">  " : "]  ")
        << WStringToUtf8(line.GetText()) << std::endl;
}

// A limit of 0 becomes 1, so the newest line is always kept.
VLogHistory::VLogHistory(std::size_t limit, std::size_t byteLimit) : limit_(limit > 0 ? limit : 1), byteLimit_(byteLimit)
{
}

std::size_t VLogHistory::LineBytes(const VLogRecord& line)
{
    // The 8 bytes stand for the line's entry among the visible numbers and are counted even when
    // the line is not shown; a 10-character text counts sizeof(VLogRecord) + 10 * sizeof(wchar_t)
    // + 8.
    return sizeof(VLogRecord) + line.GetText().size() * sizeof(wchar_t) + sizeof(std::uint64_t);
}

void VLogHistory::Add(VLogRecord&& line, int threshold)
{
    // Taken before the push, End() is the number the new line receives.
    const std::uint64_t number = End();
    const bool shown = line.GetLevel() <= threshold;
    bytes_ += LineBytes(line);
    all_.push_back(std::move(line));
    if (shown)
        visible_.push_back(number);
    DropBeyondLimit();
}

void VLogHistory::DropBeyondLimit()
{
    // The byte limit stops at one line, so a single line larger than byteLimit still stays.
    while (all_.size() > limit_ || (bytes_ > byteLimit_ && all_.size() > 1)) {
        bytes_ -= LineBytes(all_.front());
        all_.pop_front();
        ++first_;
        // Visible numbers ascend and first_ grows by one per dropped line, so at most the front
        // entry can fall behind it.
        if (!visible_.empty() && visible_.front() < first_)
            visible_.pop_front();
    }
}

void VLogHistory::SetLimit(std::size_t limit)
{
    limit_ = limit > 0 ? limit : 1;
    DropBeyondLimit();
}

void VLogHistory::Select(int threshold)
{
    visible_.clear();
    for (std::uint64_t n = First(); n < End(); ++n)
        if (Line(n).GetLevel() <= threshold)
            visible_.push_back(n);
}

VLog& VLog::Instance()
{
    // The local static is built once, on the first call, even when threads call at the same time.
    static VLog log;
    return log;
}

VLog::VLog(std::size_t historyLimit, std::size_t historyByteLimit) : history_(historyLimit, historyByteLimit) {}

void VLog::Open(const std::wstring& path, int threshold)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The path and threshold are set before the path is checked, so they are kept even when its
    // native form is empty or cannot be made.
    path_ = path;
    threshold_.store(threshold, std::memory_order_release);
    std::string native;
    if (!ToNativePath(path, native) || native.empty())
        return;
    if (!std::filesystem::exists(native))
        WriteTextFile(path, kBom, VTextFileMode::Append);

    // Records made before the log had a file reach it now.
    std::ostringstream pending;
    // Lines dropped before Open cannot be written: with unwritten_ 0 and First() 5, writing starts
    // at 5.
    for (std::uint64_t n = std::max(unwritten_, history_.First()); n < history_.End(); ++n)
        WriteLogLine(pending, history_.Line(n));
    if (!pending.str().empty())
        WriteTextFile(path_, pending.str(), VTextFileMode::Append);
    // A later Open starts from here, so lines already written are not repeated.
    unwritten_ = history_.End();
}

void VLog::Write(const VLogRecord& record)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (path_.empty()) {
        // Kept until Open gives the log its file.
        AddRecordLines(history_, threshold_.load(std::memory_order_relaxed), record, nullptr);
        // Stored with release after the lines are added, so GetWrittenCount reads it without the
        // lock.
        written_.store(history_.End(), std::memory_order_release);
        return;
    }
    std::ostringstream lines;
    // All lines of the record are formatted first and appended with one file write.
    AddRecordLines(history_, threshold_.load(std::memory_order_relaxed), record, &lines);
    written_.store(history_.End(), std::memory_order_release);
    if (!lines.str().empty())
        WriteTextFile(path_, lines.str(), VTextFileMode::Append);
    unwritten_ = history_.End();
}

void VLog::SetLevel(int threshold)
{
    std::lock_guard<std::mutex> lock(mutex_);
    threshold_.store(threshold, std::memory_order_release);
    history_.Select(threshold);
}

void VLog::SetHistoryLimit(std::size_t limit)
{
    std::lock_guard<std::mutex> lock(mutex_);
    history_.SetLimit(limit);
}

std::size_t VLog::GetCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return history_.VisibleCount();
}

VLogRecord VLog::GetRecord(std::size_t index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // An index outside the visible lines gives the error record rather than throwing.
    if (index < history_.VisibleCount())
        return history_.Visible(index);
    return VLogRecord(std::wstring(L"Log request error"), VLOG_ERROR);
}

std::vector<VLogRecord> VLog::GetRecordsFrom(std::uint64_t from) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const int threshold = GetLevel();
    std::vector<VLogRecord> records;
    // A `from` below First() starts at First(); a `from` at or past End() gives an empty result.
    for (std::uint64_t n = std::max(from, history_.First()); n < history_.End(); ++n)
        if (history_.Line(n).GetLevel() <= threshold)
            records.push_back(history_.Line(n));
    return records;
}

VLogStream::VLogStream(int level) : level_(level)
{
    // Numbers come out as, for example, 3.14159 printed "3.14"; integers are not affected.
    stream_ << std::fixed << std::setprecision(2);
}

VLogStream::~VLogStream()
{
    // A destructor is noexcept by default, so an exception escaping here would end the program.
    try {
        VLog::Instance().Write(VLogRecord(stream_.str(), level_));
    } catch (...) {
        // A log message is never worth ending the program for.
    }
}

VLogStream& VLogStream::operator<<(const std::string& text)
{
    stream_ << StringToWString(text);
    return *this;
}

VLogStream& VLogStream::operator<<(const char* text)
{
    stream_ << CStringToWString(text);
    return *this;
}

VLogStream& VLogStream::operator<<(std::wostream& (*manip)(std::wostream&))
{
    stream_ << manip;
    return *this;
}

VLogStream& VLogStream::operator<<(std::ios_base& (*manip)(std::ios_base&))
{
    stream_ << manip;
    return *this;
}

void VLogStream::Flush()
{
    VLog::Instance().Write(VLogRecord(stream_.str(), level_));
    // Clearing the text keeps the stream's flags, so fixed notation and the precision carry over
    // to the next record.
    stream_.str(std::wstring());
}

VLogBuffer::VLogBuffer(const std::wstring& path, std::size_t historyLimit) : path_(path), history_(historyLimit)
{
    WriteTextFile(path_, std::string_view(), VTextFileMode::Append);
}

void VLogBuffer::SetLevel(int level)
{
    level_ = level;
    history_.Select(level);
}

void VLogBuffer::AddText(const std::wstring& text) { Write(VLogRecord(text, level_)); }

void VLogBuffer::Write(const VLogRecord& record)
{
    std::ostringstream lines;
    // Records from AddText carry the current level, which is also the threshold, so they are
    // always among the selected lines.
    AddRecordLines(history_, level_, record, &lines);
    if (!lines.str().empty())
        WriteTextFile(path_, lines.str(), VTextFileMode::Append);
}
