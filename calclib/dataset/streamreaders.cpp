/*
 * Loads a segment's per-frame stream files into a data set. Each loader counts whole records from
 * the file size, logs and skips a missing, empty or short file, and reads at most N records. It
 * puts them in the data set's order with ToDataSetOrder and hands them to the parameter or gap
 * list of the code, marking that code changed. The float and double loaders share LoadValueStream,
 * which can skip a constant stream without reading it whole.
 */
#include "calclib/dataset/streamreaders.h"

#include <cstdio>
#include <utility>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/segmentfiles.h"
#include "platform/filestat.h"

namespace {

void StreamLog(const std::wstring& text, int level) { VLog::Instance().Write(VLogRecord(text, level)); }

constexpr int32_t kGradientCode = 28;

std::wstring Count(uint64_t n) { return std::to_wstring(n); }

// The error of a float or double stream that is missing or too short, or
// the warning of one that is longer than the segment.
bool CheckValueStream(const VSegmentStreams& segment, const std::wstring& path, bool opened, uint64_t n)
{
    // Short means below N: with N 1000, a file of 999 records fails while 1000 or more pass; an
    // empty file arrives here as not opened.
    if (!opened || n < segment.frameCount) {
        StreamLog(L"Файл " + path + L" недоступен или поврежден - число записей " + Count(n) + L" при ожидаемых " +
                Count(segment.frameCount),
            VLOG_ERROR);
        return false;
    }
    return true;
}

void WarnLonger(const VSegmentStreams& segment, const std::wstring& path, uint64_t n)
{
    // Only an uncut segment warns: with N 1000, a file of 1200 records warns.
    if (n > segment.frameCount && !segment.cutToFrameCount)
        StreamLog(L"Файл " + path + L" содержит записей " + Count(n) + L" при ожидаемых " + Count(segment.frameCount),
            VLOG_WARN);
}

}  // namespace

std::wstring VSegmentStreams::FilePath(const std::wstring& name) const
{
    return GetSegmentFileName(folder, name).GetPath();
}

void LogWritingParameter(const std::wstring& name) { StreamLog(L"Записывается параметр: " + name, VLOG_DEBUG); }

bool CountFileRecords(const std::wstring& path, std::size_t recordSize, uint64_t& count)
{
    // Zeroed first, so every false return leaves a count of 0.
    count = 0;
    platform::FileStat stat;
    if (recordSize == 0 || !platform::StatFile(WStringToString(path), stat) || !stat.regular || stat.size < 0)
        return false;
    // A trailing part of a record is dropped: 10 bytes of 4-byte records count as 2.
    count = static_cast<uint64_t>(stat.size) / recordSize;
    return true;
}

VFileStartReader::VFileStartReader(const std::wstring& path) : file_(std::fopen(WStringToString(path).c_str(), "rb"))
{
    // Unbuffered: a run goes from the system straight into its buffer.
    if (file_)
        std::setvbuf(file_, nullptr, _IONBF, 0);
}

VFileStartReader::~VFileStartReader()
{
    if (file_)
        std::fclose(file_);
}

bool VFileStartReader::Read(void* destination, std::size_t bytes)
{
    return file_ && std::fread(destination, 1, bytes, file_) == bytes;
}

namespace {

// A float or double stream into the data set: a constant one, when the
// test is asked for, told without reading it whole and left out (`dropped`
// is then called).
template <class T, class Keep, class Dropped>
void LoadValueStream(const VSegmentStreams& segment, const std::wstring& name, bool testConstant, Keep&& keep,
                     Dropped&& dropped)
{
    LogWritingParameter(name);
    const std::wstring path = segment.FilePath(name);
    uint64_t n = 0;
    // An empty file is treated as a missing one, so the error below reports 0 records.
    const bool counted = CountFileRecords(path, sizeof(T), n) && n > 0;
    if (!CheckValueStream(segment, path, counted, n))
        return;
    // The constant test covers only the records the segment uses: with N 1000 and 1200 records in
    // the file, a cut recording tests the first 1000 and an uncut one tests all 1200.
    const uint64_t used = segment.cutToFrameCount ? segment.frameCount : n;
    if (testConstant && IsConstantStreamFile<T>(path, used, segment.writeZeros)) {
        dropped(path);
    } else {
        std::vector<T> values;
        uint64_t count = 0;
        // Reads at most N records, but count receives the file's full length, so the second check
        // guards only the read itself.
        const bool read = ReadSegmentStream(segment, name, values, count);
        if (!CheckValueStream(segment, path, read, count))
            return;
        // Truncates to N and reverses when the direction is negative: records a,b,c,d with N 4
        // become d,c,b,a.
        ToDataSetOrder(values, segment);
        keep(std::move(values));
    }
    WarnLonger(segment, path, n);
}

}  // namespace

void LoadFloatStream(VDataSet& dataSet, const VSegmentStreams& segment, const std::wstring& name, int32_t code,
                     bool testConstant)
{
    LoadValueStream<float>(
        segment, name, testConstant,
        [&](std::vector<float>&& values) {
            // Negated after reordering, only for this code and only when the segment's direction
            // is negative.
            if (code == kGradientCode && segment.direction < 0)
                for (float& v : values)
                    v = -v;
            // The code is marked changed only on this path; a dropped or failed stream leaves its
            // mark as it was.
            dataSet.GetParameter(code).Assign(std::move(values), 0);
            dataSet.MarkChanged(code);
        },
        [](const std::wstring& path) { StreamLog(L"Файл " + path + L" содержит нули", VLOG_DEBUG); });
}

void LoadDoubleStream(VDataSet& dataSet, const VSegmentStreams& segment, const std::wstring& name, int32_t code,
                      bool testConstant)
{
    LoadValueStream<double>(
        segment, name, testConstant,
        [&](std::vector<double>&& values) {
            dataSet.GetDoubleParameter(code).Assign(std::move(values), 0);
            dataSet.MarkChanged(code);
        },
        [](const std::wstring&) {});
}

void LoadGapStream(VDataSet& dataSet, const VSegmentStreams& segment, const std::wstring& name, int32_t code,
                   const std::vector<bool>& handFaults)
{
    LogWritingParameter(name);
    const std::wstring path = segment.FilePath(name);
    std::vector<float> values;
    uint64_t n = 0;
    const bool opened = ReadStreamRecords(path, values, n, segment.frameCount);
    if (!opened || n < segment.frameCount) {
        // Logged as a warning here, unlike the error that the float and double loaders log.
        StreamLog(L"Файл недоступен или поврежден (" + path + L") - число кадров " + Count(opened ? n : 0), VLOG_WARN);
        return;
    }
    ToDataSetOrder(values, segment);
    try {
        VZazorList& list = dataSet.GetZazorList(code);
        list.GetItems().clear();
        list.FromFrameValues(values, handFaults);
    } catch (const std::exception& e) {
        StreamLog(L"Файл " + path + L": " + StringToWString(e.what()), VLOG_ERROR);
        return;
    }
    dataSet.MarkChanged(code);
}

std::deque<point_t> ReadZeroLinePoints(const VFileName& file)
{
    std::deque<point_t> points;
    VMemoryMappedContainer<double> c;
    if (!c.Open(file))
        return points;
    // Values are taken in pairs: with 5 doubles the pairs are (0,1) and (2,3), and value 4 is
    // ignored.
    for (uint64_t i = 0; i + 1 < c.GetCount(); i += 2)
        points.emplace_back(c.Get(i), c.Get(i + 1));
    return points;
}
