#include "baselib/testing/logcapture.h"

#include "baselib/log.h"

namespace testing_support {

std::vector<VLogRecord> LogRecordsSince(std::size_t from)
{
    std::vector<VLogRecord> records;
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

LogCapture::LogCapture() : start_(0), oldLevel_(VLog::Instance().GetLevel())
{
    VLog::Instance().SetLevel(1000);
    start_ = VLog::Instance().GetCount();
}

LogCapture::~LogCapture() { VLog::Instance().SetLevel(oldLevel_); }

std::vector<std::wstring> LogCapture::Texts() const { return LogTextsSince(start_); }

std::vector<std::wstring> LogCapture::TextsAtLevel(int level) const
{
    std::vector<std::wstring> texts;
    for (const VLogRecord& record : LogRecordsSince(start_))
        if (record.GetLevel() == level)
            texts.push_back(record.GetText());
    return texts;
}

bool LogCapture::Contains(const std::wstring& part) const
{
    for (const auto& text : Texts())
        if (text.find(part) != std::wstring::npos)
            return true;
    return false;
}

bool LogCapture::Contains(int level, const std::wstring& part) const
{
    for (const auto& text : TextsAtLevel(level))
        if (text.find(part) != std::wstring::npos)
            return true;
    return false;
}

}  // namespace testing_support
