#include "dblib/dblog.h"

#include "baselib/log.h"

namespace dblib_detail {

void Log(int level, const std::wstring& text)
{
    try {
        VLog::Instance().Write(VLogRecord(text, level));
    } catch (...) {
        // A log record is never worth failing a database operation for.
    }
}

}  // namespace dblib_detail
