#include "baselib/progress.h"

#include "baselib/log.h"

void VLogProgress::SetText(int line, const std::wstring& text)
{
    if ((line == 0 || line == 1) && !text.empty())
        VLog::Instance().Write(VLogRecord(text, VLOG_INFO));
}

void VLogProgress::SetTitle(const std::wstring& title)
{
    if (!title.empty())
        VLog::Instance().Write(VLogRecord(title, VLOG_INFO));
}
