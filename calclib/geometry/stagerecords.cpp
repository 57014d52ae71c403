#include "calclib/geometry/stagerecords.h"

#include <string>

#include "baselib/log.h"

namespace {

void WriteRecord(std::wstring_view stage, std::wstring_view what) noexcept
{
    try {
        std::wstring text(stage);
        text += what;
        VLog::Instance().Write(VLogRecord(std::move(text), VLOG_ERROR));
    } catch (...) {
        // A destructor goes on even when the log cannot take the record.
    }
}

}  // namespace

void WriteInputNotEmpty(std::wstring_view stage) noexcept
{
    WriteRecord(stage, L": input buffer is not empty");
}

void WriteOutputNotEmpty(std::wstring_view stage) noexcept
{
    WriteRecord(stage, L": output buffer is not empty");
}
