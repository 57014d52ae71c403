#pragma once

// The decisions of the log page (VLogViewer, logviewer.h), kept apart from
// the window so that tests check them without a display: the message
// column's width, the texts of a line, the debug switch of the menu and
// what an update of the list has to do. No wx header here.

#include <cstddef>
#include <cstdint>
#include <string>

class VLogRecord;

// The message column's width when nothing sizes it, and the room the other
// columns keep beside it.
inline constexpr int kLogMessageDefaultWidth = 400;

// The message column's width for the width of the window that sizes it: the
// window's width less 400 when the window is wider than 400, else 400
// (500 gives 100, 401 gives 1, 400 and narrower 400).
int GetLogMessageColumnWidth(int windowWidth);

// The text of a line's column: 0 the time "05.03.2024 07:08:09:010", 1 the
// level's name ("error" … "debug", empty for any other level), 2 the text;
// any other column empty.
std::wstring GetLogLineText(const VLogRecord& record, long column);

// The threshold the debug menu item sets: info when the log shows debug
// records, debug in every other case.
int ToggleDebugThreshold(int threshold);

// What the list does at an update, from its item count, the log's visible
// count, and the log's written count now and at the last update.
struct VLogViewChange {
    // The item count becomes the log's.
    bool setCount = false;
    // The count stays but lines arrived: the log is at its history limit and
    // every row now shows another record.
    bool refreshRows = false;

    bool Any() const { return setCount || refreshRows; }
};

VLogViewChange DecideLogViewChange(std::size_t itemCount, std::size_t logCount, std::uint64_t shownWritten,
                                   std::uint64_t logWritten);
