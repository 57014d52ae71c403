// The input of the segment-folder target: a flags byte (bit 0: assemble as
// a recording cut short), then entries of a file number (1 byte, taken
// modulo the names below), a length (u16, little-endian) and that many
// bytes, written as the file "<name>.tmp" of a scratch segment folder (the
// last name, "saving", is the save mark the recovery reads). The seeds
// program writes the recorder's own folders in this form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calclib/dataset/riderecorder.h"

namespace segmentfolder_input {

// The stream names, then the other files of a segment.
inline std::vector<std::wstring> FileNames()
{
    std::vector<std::wstring> names;
    for (std::size_t i = 0; i < kRecordStreamCount; ++i)
        names.push_back(kRecordStreams[i].name);
    for (const wchar_t* other : {L"descr", L"ids", L"aprInfo", L"zeroLinePlan", L"zeroLineLevel", L"flag_finalized",
                                L"saving"})
        names.push_back(other);
    return names;
}

inline void AppendEntry(std::string& out, uint8_t file, const std::string& bytes)
{
    const std::size_t n = bytes.size() > 0xFFFF ? 0xFFFF : bytes.size();
    out.push_back(static_cast<char>(file));
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(n >> 8));
    out.append(bytes, 0, n);
}

}  // namespace segmentfolder_input
