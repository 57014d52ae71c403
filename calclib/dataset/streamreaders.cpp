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
    count = 0;
    platform::FileStat stat;
    if (recordSize == 0 || !platform::StatFile(WStringToString(path), stat) || !stat.regular || stat.size < 0)
        return false;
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

void LoadFloatStream(VDataSet& dataSet, const VSegmentStreams& segment, const std::wstring& name, int32_t code,
                     bool testConstant)
{
    LogWritingParameter(name);
    const std::wstring path = segment.FilePath(name);
    std::vector<float> values;
    uint64_t n = 0;
    const bool opened = ReadSegmentStream(segment, name, values, n);
    if (!CheckValueStream(segment, path, opened, n))
        return;
    if (testConstant && IsConstantStream(values, segment.writeZeros)) {
        StreamLog(L"Файл " + path + L" содержит нули", VLOG_DEBUG);
    } else {
        ToDataSetOrder(values, segment);
        if (code == kGradientCode && segment.direction < 0)
            for (float& v : values)
                v = -v;
        dataSet.GetParameter(code).Assign(std::move(values), 0);
        dataSet.MarkChanged(code);
    }
    WarnLonger(segment, path, n);
}

void LoadDoubleStream(VDataSet& dataSet, const VSegmentStreams& segment, const std::wstring& name, int32_t code,
                      bool testConstant)
{
    LogWritingParameter(name);
    const std::wstring path = segment.FilePath(name);
    std::vector<double> values;
    uint64_t n = 0;
    const bool opened = ReadSegmentStream(segment, name, values, n);
    if (!CheckValueStream(segment, path, opened, n))
        return;
    if (!testConstant || !IsConstantStream(values, segment.writeZeros)) {
        ToDataSetOrder(values, segment);
        dataSet.GetDoubleParameter(code).Assign(std::move(values), 0);
        dataSet.MarkChanged(code);
    }
    WarnLonger(segment, path, n);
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
    for (uint64_t i = 0; i + 1 < c.GetCount(); i += 2)
        points.emplace_back(c.Get(i), c.Get(i + 1));
    return points;
}
