#include "calclib/dataset/streamreaders.h"

#include <utility>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/segmentfiles.h"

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

// Constant over the first N records (a recording cut short keeps records
// past N that are not the segment's).
template <class T>
bool IsConstantPrefix(const VMemoryMappedContainer<T>& c, uint64_t n, int writeZeros)
{
    if (n == 0)
        return true;
    if (writeZeros >= 1)
        return false;
    const T first = c.Get(0);
    for (uint64_t i = 1; i < n; ++i)
        if (!(c.Get(i) == first))
            return false;
    return true;
}

}  // namespace

std::wstring VSegmentStreams::FilePath(const std::wstring& name) const
{
    return GetSegmentFileName(folder, name).GetPath();
}

void LogWritingParameter(const std::wstring& name) { StreamLog(L"Записывается параметр: " + name, VLOG_DEBUG); }

void LoadFloatStream(VDataSet& dataSet, const VSegmentStreams& segment, const std::wstring& name, int32_t code,
                     bool testConstant)
{
    LogWritingParameter(name);
    const std::wstring path = segment.FilePath(name);
    VMemoryMappedContainer<float> c;
    const bool opened = c.Open(GetSegmentFileName(segment.folder, name));
    const uint64_t n = c.GetCount();
    if (!CheckValueStream(segment, path, opened, n))
        return;
    const uint64_t used = segment.cutToFrameCount ? segment.frameCount : n;
    if (testConstant && IsConstantPrefix(c, used, segment.writeZeros)) {
        StreamLog(L"Файл " + path + L" содержит нули", VLOG_DEBUG);
    } else {
        std::vector<float> values = InDataSetOrder(c, segment);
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
    VMemoryMappedContainer<double> c;
    const bool opened = c.Open(GetSegmentFileName(segment.folder, name));
    const uint64_t n = c.GetCount();
    if (!CheckValueStream(segment, path, opened, n))
        return;
    const uint64_t used = segment.cutToFrameCount ? segment.frameCount : n;
    if (!testConstant || !IsConstantPrefix(c, used, segment.writeZeros)) {
        dataSet.GetDoubleParameter(code).Assign(InDataSetOrder(c, segment), 0);
        dataSet.MarkChanged(code);
    }
    WarnLonger(segment, path, n);
}

void LoadGapStream(VDataSet& dataSet, const VSegmentStreams& segment, const std::wstring& name, int32_t code,
                   const std::vector<bool>& handFaults)
{
    LogWritingParameter(name);
    const std::wstring path = segment.FilePath(name);
    VMemoryMappedContainer<float> c;
    const bool opened = c.Open(GetSegmentFileName(segment.folder, name));
    const uint64_t n = opened ? c.GetCount() : 0;
    if (!opened || n < segment.frameCount) {
        StreamLog(L"Файл недоступен или поврежден (" + path + L") - число кадров " + Count(n), VLOG_WARN);
        return;
    }
    const std::vector<float> values = InDataSetOrder(c, segment);
    c.Close();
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
