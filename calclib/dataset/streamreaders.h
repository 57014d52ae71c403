#pragma once

// Reading the stream files of a recording segment back into a ride data set:
// a per-frame stream file is read whole into an array of its records (the
// array the data set then keeps; a small file is mapped as a typed view
// instead), and the three generic loaders move a stream into the data-set
// member of its parameter
// code, checking its record count against the segment's frame count N and
// storing the records in order of growing coordinate (record N-1-i at index
// i when the coordinate fell while recording).
//
// A damaged, short or missing stream is reported in the log and left out;
// no loader throws on what a file holds, and nothing is read past a file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "baselib/filename.h"
#include "baselib/mathlib.h"
#include "platform/memorypages.h"
#include "vztlib/mappedfile.h"

class VDataSet;

// A read-only typed view of a whole file: the count is the file's size
// divided by the record size (a trailing part of a record is ignored).
template <class T>
class VMemoryMappedContainer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    VMemoryMappedContainer() = default;
    ~VMemoryMappedContainer() { Close(); }
    VMemoryMappedContainer(const VMemoryMappedContainer&) = delete;
    VMemoryMappedContainer& operator=(const VMemoryMappedContainer&) = delete;

    // False for a missing path, a folder, an empty file or one that cannot
    // be mapped.
    bool Open(const VFileName& file)
    {
        Close();
        const std::wstring path = file.GetPath();
        int64_t size = -1;
        try {
            size = GetFileSize(file);
        } catch (...) {
            return false;
        }
        if (size <= 0 || !file_.Open(path, VMappedFile::ReadOnly))
            return false;
        if (!file_.CreateMapping(static_cast<uint64_t>(size)) ||
            !(address_ = file_.MapView(0, static_cast<uint64_t>(size), true))) {
            Close();
            return false;
        }
        count_ = static_cast<uint64_t>(size) / sizeof(T);
        return true;
    }
    void Close()
    {
        if (address_)
            file_.UnmapView(address_);
        address_ = nullptr;
        file_.Close();
        count_ = 0;
    }

    uint64_t GetCount() const { return count_; }
    // The records in place (the view starts on a page, so they are aligned);
    // null when nothing is open.
    const T* Data() const { return static_cast<const T*>(address_); }
    // Record i (below GetCount()), copied out of the view.
    T Get(uint64_t i) const
    {
        T value;
        std::memcpy(&value, static_cast<const unsigned char*>(address_) + i * sizeof(T), sizeof(T));
        return value;
    }
    // Empty: constant. With writeZeros 1 or more: never. Else every record
    // equal to the first (a NaN equals nothing).
    bool IsConstant(int writeZeros) const
    {
        if (count_ == 0)
            return true;
        if (writeZeros >= 1)
            return false;
        const T first = Get(0);
        for (uint64_t i = 0; i < count_; ++i)
            if (!(Get(i) == first))
                return false;
        return true;
    }

private:
    VMappedFile file_;
    void* address_ = nullptr;
    uint64_t count_ = 0;
};

// What every loader needs of the segment it reads.
struct VSegmentStreams {
    std::wstring folder;     // the segment folder
    uint64_t frameCount = 0;  // N
    int direction = 1;        // +1 or -1
    int writeZeros = 0;       // the WRITE_ZEROS setting: 1 or more keeps constant streams
    // A recording cut short (by a crash): every per-frame stream holds at
    // least N records, and the records past N, which not every stream got,
    // are left out without a message.
    bool cutToFrameCount = false;

    // The index of record i in the data set's order.
    uint64_t Target(uint64_t i) const { return direction < 0 ? frameCount - 1 - i : i; }
    // The stream holds what the segment needs of a per-frame stream: exactly
    // N records, or at least N for a recording cut short.
    bool HoldsFrames(uint64_t n) const { return cutToFrameCount ? n >= frameCount : n == frameCount; }
    std::wstring FilePath(const std::wstring& name) const;
};

// The whole records of the regular file at the path (a trailing part of a
// record is not one); false for a missing file or a folder.
bool CountFileRecords(const std::wstring& path, std::size_t recordSize, uint64_t& count);

// A file read from its start, unbuffered.
class VFileStartReader {
public:
    explicit VFileStartReader(const std::wstring& path);
    ~VFileStartReader();
    VFileStartReader(const VFileStartReader&) = delete;
    VFileStartReader& operator=(const VFileStartReader&) = delete;
    bool IsOpen() const { return file_ != nullptr; }
    // The next `bytes` bytes; false when the file holds fewer.
    bool Read(void* destination, std::size_t bytes);

private:
    std::FILE* file_ = nullptr;
};

// The first `n` records of the file (it holds at least n), handed to `each`
// a run at a time (`each(const T* run, std::size_t k)`, true to go on)
// through a small buffer of 64 kB. False when the file cannot be opened or
// read, or `each` stopped.
template <class T, class Each>
bool ForEachRecordRun(const std::wstring& path, uint64_t n, Each&& each)
{
    static_assert(std::is_trivially_copyable_v<T>);
    constexpr std::size_t kRunBytes = 64 * 1024;
    VFileStartReader file(path);
    if (!file.IsOpen())
        return false;
    std::vector<T> run(static_cast<std::size_t>(std::min<uint64_t>(n, std::max<std::size_t>(1, kRunBytes / sizeof(T)))));
    for (uint64_t done = 0; done < n;) {
        const std::size_t k = static_cast<std::size_t>(std::min<uint64_t>(run.size(), n - done));
        if (!file.Read(run.data(), k * sizeof(T)) || !each(static_cast<const T*>(run.data()), k))
            return false;
        done += k;
    }
    return true;
}

// The records of the stream file at the path, at most `limit` of them, read
// into an array of their own; `count` receives how many the file holds. The
// file is read in runs through a small buffer, each run appended, so that
// the array's new memory is written once: mapping the file and unmapping it
// again, or clearing the array before the read fills it, costs a virtual
// machine several times the copy. False, with count 0, for a missing file,
// a folder or an empty file; false when the read fails.
template <class T>
bool ReadStreamRecords(const std::wstring& path, std::vector<T>& records, uint64_t& count,
                       uint64_t limit = UINT64_MAX)
{
    records.clear();
    count = 0;
    if (!CountFileRecords(path, sizeof(T), count) || count == 0)
        return false;
    const uint64_t n = std::min(count, limit);
    records.reserve(n);
    platform::PrepareWritablePages(records.data(), n * sizeof(T));
    const bool read = ForEachRecordRun<T>(path, n, [&](const T* run, std::size_t k) {
        records.insert(records.end(), run, run + k);
        return true;
    });
    if (!read)
        records.clear();
    return read;
}

// Whether the first `n` records of the stream file (it holds at least n) are
// all equal, as IsConstantStream tells, read through a small buffer: a
// constant stream, which is left out, is never copied whole, and a varying
// one is told from its first records.
template <class T>
bool IsConstantStreamFile(const std::wstring& path, uint64_t n, int writeZeros)
{
    if (n == 0)
        return true;
    if (writeZeros >= 1)
        return false;
    bool first = true;
    T value{};
    return ForEachRecordRun<T>(path, n, [&](const T* run, std::size_t k) {
        if (first) {
            value = run[0];
            first = false;
        }
        for (std::size_t i = 0; i < k; ++i)
            if (!(run[i] == value))
                return false;
        return true;
    });
}

// The first N records of a per-frame stream of the segment (the segment
// uses no others; a file far longer than the ride, damaged, costs no more
// memory than the ride); `count` receives how many the file holds.
template <class T>
bool ReadSegmentStream(const VSegmentStreams& segment, const std::wstring& name, std::vector<T>& records,
                       uint64_t& count)
{
    return ReadStreamRecords(segment.FilePath(name), records, count, segment.frameCount);
}

// The first N of the records read (at least N are there) in the data set's
// order, in place.
template <class T>
void ToDataSetOrder(std::vector<T>& records, const VSegmentStreams& segment)
{
    records.resize(segment.frameCount);
    if (segment.direction < 0)
        std::reverse(records.begin(), records.end());
}

// Empty: constant. With writeZeros 1 or more: never. Else every record equal
// to the first (a NaN equals nothing).
template <class T>
bool IsConstantStream(const std::vector<T>& records, int writeZeros)
{
    if (records.empty())
        return true;
    if (writeZeros >= 1)
        return false;
    const T first = records.front();
    for (const T& v : records)
        if (!(v == first))
            return false;
    return true;
}

// Logs at level debug "Записывается параметр: " + name.
void LogWritingParameter(const std::wstring& name);

// A float stream into the float parameter of the code (GRADIENT negated
// when the direction is -1). A constant stream, when the test is asked for,
// is left out with the debug line "Файл <path> содержит нули".
void LoadFloatStream(VDataSet& dataSet, const VSegmentStreams& segment, const std::wstring& name, int32_t code,
                     bool testConstant);
// A double stream into the double parameter of the code; a constant stream
// is left out without a message.
void LoadDoubleStream(VDataSet& dataSet, const VSegmentStreams& segment, const std::wstring& name, int32_t code,
                      bool testConstant);
// A rail-gap or rail-length stream into the gap list of the code, the fault
// flag of point i being bit i of `handFaults` (at least N bits).
void LoadGapStream(VDataSet& dataSet, const VSegmentStreams& segment, const std::wstring& name, int32_t code,
                   const std::vector<bool>& handFaults);
// The points (x, y) of a zero-line file: pairs of doubles in file order, a
// last odd value ignored; empty for a missing file.
std::deque<point_t> ReadZeroLinePoints(const VFileName& file);
