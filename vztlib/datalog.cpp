/*
 * Forwards each data-file library record to the program log unchanged.
 */
#include "vztlib/datalog.h"

#include "baselib/log.h"

void WriteDataLog(int level, const std::wstring& text)
{
    VLog::Instance().Write(VLogRecord(text, level));
}
