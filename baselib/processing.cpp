#include "baselib/processing.h"

#include <string>

#include "baselib/log.h"

void ReportUnprocessedData(std::wstring_view stageName) noexcept
{
    try {
        std::wstring text(stageName);
        text += L": Необработанные данные...";
        VLog::Instance().Write(VLogRecord(std::move(text), VLOG_ERROR));
    } catch (...) {
        // Called from destructors: a log that cannot take the record must not
        // end the program.
    }
}
