#pragma once

// Segment folders for the tests, the benchmark and the fuzz seeds: stream
// files written record by record as the recorder leaves them, and frames for
// the recorder with every fault flag clear.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/encoding.h"

class VMvParameter;

namespace testing_support {

// Writes the records into "<name>.tmp" of the folder (replacing it).
void WriteStreamBytes(const std::wstring& folder, const std::wstring& name, const std::string& bytes);
template <class T>
void WriteStream(const std::wstring& folder, const std::wstring& name, const std::vector<T>& records)
{
    std::string bytes(records.size() * sizeof(T), '\0');
    if (!records.empty())
        std::memcpy(bytes.data(), records.data(), bytes.size());
    WriteStreamBytes(folder, name, bytes);
}

// A frame as the chain hands it to the recorder: number, coordinate (the
// computer's, the bound and the corrected one alike), path passed and speed
// as given, the value slots 0 and without fault flags.
VMvParameter MakeRecorderFrame(int32_t number, double absCoord, int32_t curve = 0);

// Removes every folder "mv.*" of the program's temporary folder.
void RemoveSegmentFolders();

// The number of whole records of the size in the file; -1 when it is missing.
int64_t CountRecords(const std::wstring& path, uint32_t recordSize);

}  // namespace testing_support
