/*
 * Finds the parts of a coordinate range where the speed or division lists hold records without
 * data, and turns them into text. EmptyRanges clips each such record to the range, and
 * GetMissingDataText writes one block per kind in way coordinates.
 */
#include <sstream>

#include "calclib/aprinfo/aprinfo.h"

namespace {

// The parts inside the range of the records that carry no data.
template <class T, class Empty>
std::vector<VCoordRange> EmptyRanges(const VAprinfoParameter<T>& list, const VCoordRange& range, Empty isEmpty)
{
    std::vector<VCoordRange> ranges;
    for (size_t i = 0; i < list.Size(); ++i) {
        const T& record = list.At(i);
        // Records with data are skipped. Empty ones are clipped to the range and kept, in record
        // order, only if something remains.
        if (!isEmpty(record))
            continue;
        const VCoordRange part = IntersectRanges(VCoordRange(record.base, record.end), range);
        if (IsRangeNonEmpty(part))
            ranges.push_back(part);
    }
    return ranges;
}

}  // namespace

std::vector<VCoordRange> VAprinfo::GetMissingSpeedRanges(const VCoordRange& range) const
{
    // A speed record lacks data when it holds neither a passenger nor a freight speed.
    return EmptyRanges(speedList, range, [](const VAprinfoSpeedRecord& r) { return !r.spd.HasPassOrFreight(); });
}

std::vector<VCoordRange> VAprinfo::GetMissingDivisionRanges(const VCoordRange& range) const
{
    return EmptyRanges(divisionList, range, [](const VAprinfoDivisionRecord& r) { return r.IsEmpty(); });
}

std::wstring VAprinfo::GetMissingDataText(const VCoordRange& range) const
{
    std::wostringstream text;
    auto write = [&](const std::vector<VCoordRange>& ranges, const std::wstring& what) {
        // A kind with no gaps writes nothing, so the text is empty when both kinds are complete.
        if (ranges.empty())
            return;
        text << L"Отсутствуют " << what << (ranges.size() == 1 ? L" на участке:" : L" на участках:");
        for (const VCoordRange& r : ranges)
            text << L"\n" << FormatWayCoord(GetRealCoord(r.begin)) << L" - " << FormatWayCoord(GetRealCoord(r.end));
        text << L"\n\n";
    };
    write(GetMissingSpeedRanges(range), L"скорости по приказу");
    write(GetMissingDivisionRanges(range), L"подразделения");
    return text.str();
}
