/*
 * Reads test results from the program log singleton VLog. The free functions copy records by index
 * from a count taken earlier, while LogCapture sets the log's level on construction, puts the old
 * level back on destruction and reads by written-record number from start_. Each query takes a
 * fresh copy of the records and filters their texts.
 */
#include "baselib/testing/logcapture.h"

#include <algorithm>

namespace testing_support {

std::vector<VLogRecord> LogRecordsSince(std::size_t from)
{
    std::vector<VLogRecord> records;
    // The count is read once, so records written during the loop are left out.
    const std::size_t count = VLog::Instance().GetCount();
    for (std::size_t i = from; i < count; ++i)
        records.push_back(VLog::Instance().GetRecord(i));
    return records;
}

std::vector<std::wstring> LogTextsSince(std::size_t from)
{
    std::vector<std::wstring> texts;
    for (const VLogRecord& record : LogRecordsSince(from))
        texts.push_back(record.GetText());
    return texts;
}

LogCapture::LogCapture(int level) : oldLevel_(VLog::Instance().GetLevel())
{
    VLog::Instance().SetLevel(level);
    // The start is taken after the level change, so only records from the code under test are
    // captured.
    start_ = VLog::Instance().GetWrittenCount();
}

LogCapture::~LogCapture() { VLog::Instance().SetLevel(oldLevel_); }

void LogCapture::Restart() { start_ = VLog::Instance().GetWrittenCount(); }

// By the records' numbers, not their indices: once the log's history is full
// the indices stop moving, and a capture begun then would see nothing.
std::vector<VLogRecord> LogCapture::Records() const { return VLog::Instance().GetRecordsFrom(start_); }

std::vector<std::wstring> LogCapture::Texts() const
{
    std::vector<std::wstring> texts;
    for (const VLogRecord& record : Records())
        texts.push_back(record.GetText());
    return texts;
}

std::vector<std::wstring> LogCapture::TextsAtLevel(int level) const
{
    std::vector<std::wstring> texts;
    for (const VLogRecord& record : Records())
        if (record.GetLevel() == level)
            texts.push_back(record.GetText());
    return texts;
}

bool LogCapture::Contains(const std::wstring& part) const
{
    // Each call copies every captured text; the part may appear anywhere in a record.
    const auto texts = Texts();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::wstring& text) { return text.find(part) != std::wstring::npos; });
}

bool LogCapture::Contains(int level, const std::wstring& part) const { return Count(level, part) > 0; }

// Only a record whose whole text equals `text` counts.
bool LogCapture::Has(const std::wstring& text) const
{
    const auto texts = Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::size_t LogCapture::Count(int level, const std::wstring& part) const
{
    // Only records at exactly this level are searched, not ones above or below it.
    const auto texts = TextsAtLevel(level);
    return static_cast<std::size_t>(std::count_if(
        texts.begin(), texts.end(), [&](const std::wstring& text) { return text.find(part) != std::wstring::npos; }));
}

}  // namespace testing_support
