#pragma once

// The dumps of the received frames: inm.csv (a text line per frame after a
// byte-order mark and the header of the first frame's version) and
// inmdump.inm (the raw frames back to back). Frames may come before the
// folder is known: the text lines wait in memory, up to a mark beyond which
// they are dropped with one error line, and are written in order once the
// file opens; raw frames are written only once the folder is known. A file
// that cannot be opened is tried again with the next frame.
//
// One thread: the receiver's.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "baselib/threads.h"

class VMeasurementFrame;

class VInmDump {
public:
    // level: DUMP_INM. prefix: the log prefix of the receiver.
    VInmDump(int level, size_t lineMark, const threads::safe_value<std::wstring>& folder, std::wstring prefix);
    ~VInmDump();
    VInmDump(const VInmDump&) = delete;
    VInmDump& operator=(const VInmDump&) = delete;

    bool WritesText() const { return level_ >= 1; }
    bool WritesRaw() const { return level_ >= 2; }

    // Adds the text line of the frame.
    void AddLine(const VMeasurementFrame& frame);
    // Writes the lines waiting; opens inm.csv first when the folder is known,
    // with the header for the version.
    void FlushLines(int version);
    // Writes the raw frame when the folder is known.
    void WriteRaw(const VMeasurementFrame& frame);

private:
    bool OpenIfFolder(std::ofstream& stream, const wchar_t* name, bool& reported);
    // The line in UTF-8 with CR LF, added to the lines waiting.
    void AppendTextMode(const std::wstring& line);

    int level_;
    size_t lineMark_;
    const threads::safe_value<std::wstring>& folder_;
    std::wstring prefix_;
    std::ofstream text_;
    std::ofstream raw_;
    std::string pending_;
    size_t pendingLines_ = 0;
    uint64_t droppedLines_ = 0;
    bool textReported_ = false;
    bool rawReported_ = false;
};
