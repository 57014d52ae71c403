/*
 * Plain functions behind the log page's choices: the message column's width, each column's text,
 * the debug threshold and whether an update resets the item count or only repaints rows.
 */
#include "uilib/logviewrules.h"

#include "baselib/log.h"

int GetLogMessageColumnWidth(int windowWidth)
{
    // The window's own width is compared, not the width less the room kept.
    return windowWidth > kLogMessageDefaultWidth ? windowWidth - kLogMessageDefaultWidth : kLogMessageDefaultWidth;
}

std::wstring GetLogLineText(const VLogRecord& record, long column)
{
    switch (column) {
    case 0:
        return FormatTimeRuW(record.GetTime(), 3);
    case 1:
        return GetLevelName(record.GetLevel());
    case 2:
        return record.GetText();
    default:
        return std::wstring();
    }
}

int ToggleDebugThreshold(int threshold) { return threshold == VLOG_DEBUG ? VLOG_INFO : VLOG_DEBUG; }

VLogViewChange DecideLogViewChange(std::size_t itemCount, std::size_t logCount, std::uint64_t shownWritten,
                                   std::uint64_t logWritten)
{
    VLogViewChange change;
    change.setCount = itemCount != logCount;
    // Rows are repainted only when the count is unchanged and the written count moved: items 1000,
    // log 1000, shown 1500, written 1502 gives refreshRows alone.
    change.refreshRows = !change.setCount && logCount > 0 && logWritten != shownWritten;
    return change;
}
