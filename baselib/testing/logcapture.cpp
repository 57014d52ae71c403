#include "baselib/testing/logcapture.h"

#include "baselib/log.h"

namespace testing_support {

LogCapture::LogCapture() : start_(0), oldLevel_(VLog::Instance().GetLevel())
{
    VLog::Instance().SetLevel(1000);
    start_ = VLog::Instance().GetCount();
}

LogCapture::~LogCapture() { VLog::Instance().SetLevel(oldLevel_); }

std::vector<std::wstring> LogCapture::Texts() const
{
    std::vector<std::wstring> texts;
    const std::size_t count = VLog::Instance().GetCount();
    for (std::size_t i = start_; i < count; ++i)
        texts.push_back(VLog::Instance().GetRecord(i).GetText());
    return texts;
}

std::vector<std::wstring> LogCapture::TextsAtLevel(int level) const
{
    std::vector<std::wstring> texts;
    const std::size_t count = VLog::Instance().GetCount();
    for (std::size_t i = start_; i < count; ++i) {
        const VLogRecord record = VLog::Instance().GetRecord(i);
        if (record.GetLevel() == level)
            texts.push_back(record.GetText());
    }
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
