/*
 * Builds the kilometre and picket marks of a track stretch once, in the constructor. Each mark's
 * start, length, kind flags and ready-made label go into four parallel deques that share one
 * index.
 */
#include "grlib/coordinatesdata.h"

#include <cmath>
#include <limits>

#include "calclib/aprinfo/aprinfo.h"

namespace {

constexpr double kCoordinatesLargest = std::numeric_limits<double>::max();

// "%0.0f", a negative number as "(%0.0f)" of its absolute value.
std::wstring MarkLabel(double number)
{
    wchar_t text[64];
    // For example -3 gives "(3)" and 12 gives "12".
    if (number < 0)
        std::swprintf(text, 64, L"(%0.0f)", std::fabs(number));
    else
        std::swprintf(text, 64, L"%0.0f", number);
    return text;
}

}  // namespace

VCoordinatesData::VCoordinatesData(const VAprinfo& aprinfo, const VInterval& interval)
{
    const std::vector<VAprinfoKmRecord> kms = aprinfo.SelectKms(interval.begin, interval.end, 0);
    for (size_t k = 0; k < kms.size(); ++k) {
        const VAprinfoKmRecord& km = kms[k];
        // First and last win over the multiple-of-5 test: kilometres 14, 15, 16 get First, Round,
        // Last, and a single kilometre gets First.
        uint64_t flags = km.km % 5 == 0 ? RoundKm : PlainKm;
        if (k == 0)
            flags = FirstKm;
        else if (k + 1 == kms.size())
            flags = LastKm;
        // A kilometre's own mark is added before its pickets, so each kilometre's mark directly
        // precedes them.
        AddMark(km.base, km.end - km.base, flags, km.km);
        const std::vector<VPkInfo> pickets = aprinfo.GetKmPkInfos(km.km);
        for (size_t j = 0; j < pickets.size(); ++j)
            AddMark(pickets[j].absBegin, pickets[j].absEnd - pickets[j].absBegin,
                    (static_cast<uint64_t>(j) << 32) | Picket, pickets[j].pk);
    }
}

void VCoordinatesData::AddMark(double x, double sizeX, uint64_t flags, double number)
{
    x_.push_back(x);
    sizeX_.push_back(sizeX);
    flags_.push_back(flags);
    labels_.push_back(MarkLabel(number));
}

double VCoordinatesData::GetMinY() const
{
    // The marks have no y extent, so they answer the same inverted range an empty container
    // provider does.
    return kCoordinatesLargest;
}

double VCoordinatesData::GetMaxY() const
{
    return -kCoordinatesLargest;
}

double VCoordinatesData::GetMinX() const
{
    // The base class answers 0 when there are no points; this answers the inverted range instead,
    // as the container providers do.
    return x_.empty() ? kCoordinatesLargest : VXOrderedDataProvider::GetMinX();
}

double VCoordinatesData::GetMaxX() const
{
    return x_.empty() ? -kCoordinatesLargest : VXOrderedDataProvider::GetMaxX();
}
