/*
 * Passes each toolkit log record to the program log as a wide string, after ProgramLevel turns the
 * toolkit level into the program's.
 */
#include "mv/wxlogtarget.h"

#include "baselib/log.h"

int VWxLogTarget::ProgramLevel(wxLogLevel level)
{
    switch (level) {
    case wxLOG_FatalError:
    case wxLOG_Error:
        return VLOG_ERROR;
    case wxLOG_Warning:
        return VLOG_WARN;
    case wxLOG_Message:
    case wxLOG_Status:
    case wxLOG_Info:
        return VLOG_INFO;
    // Every level not listed above, such as debug or trace, goes in as VLOG_DEBUG.
    default:
        return VLOG_DEBUG;
    }
}

void VWxLogTarget::DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&)
{
    VLog::Instance().Write(VLogRecord(text.ToStdWstring(), ProgramLevel(level)));
}
