// The profile-mark block read on any block of any version: nothing is read
// past the payload, every mark is a point of the ride, and what was read
// writes (as version 2) and reads back equal.

#include <cmath>
#include <limits>

#include "calclib/dataset/blockloaders.h"
#include "calclib/dataset/profilemarks.h"
#include "datasetlists_input.h"
#include "vztlib/parameters.h"

using fuzz_support::Require;

namespace profilemarks_fuzz {

// Reads the profile-mark block from the shared input file, then builds the list from it with the
// ride's coordinates and way. It returns false if the block cannot be loaded or the list refuses
// it.
bool Read(VProfileMarkList& list, const VAbsCoordData& abs, const VAprinfo& way)
{
    VBaseDataFile& file = datasetlists_input::File();
    VDataBlock block;
    if (!block.Load(file, kProfileMarksBlockType, true))
        return false;
    return list.Load(block, abs, way);
}

}  // namespace profilemarks_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace profilemarks_fuzz;
    fuzz_support::KeepLogSmall();
    constexpr uint64_t kPoints = datasetlists_input::kRidePoints;
    const VAbsCoordData& abs = datasetlists_input::RideCoordinates();
    const VAprinfo& way = datasetlists_input::RideWay();
    // Inputs that cannot be made into a block are skipped.
    if (!datasetlists_input::WriteVersionedInput(data, size, kProfileMarksBlockType))
        return 0;
    VProfileMarkList list;
    const bool loaded = Read(list, abs, way);
    // The marks are checked before the result is, so even a read that fails may keep no mark
    // outside the ride's points.
    for (const VProfileMark& mark : list.GetItems())
        Require(mark.index < kPoints, "a mark is a point of the ride");
    if (!loaded) {
        Require(!list.IsLoaded(), "a failed read is not loaded");
        return 0;
    }
    VBaseDataFile& file = datasetlists_input::File();
    // The list is saved into the same file that Read loads from, so the second Read sees what was
    // written.
    Require(list.Save(file, kProfileMarksBlockType, abs), "what was read is written");
    if (list.GetCount() == 0)
        return 0;
    VProfileMarkList back;
    Require(Read(back, abs, way), "what was written reads");
    Require(back.GetCount() == list.GetCount(), "as many marks come back");
    for (uint64_t i = 0; i < list.GetCount(); ++i) {
        const VProfileMark& a = list.GetItem(i);
        const VProfileMark& b = back.GetItem(i);
        // Heights are stored as 32-bit floats; the point's coordinate comes back.
        const float stored = std::isnan(a.height) ? 0.0f
                             : std::fabs(a.height) > std::numeric_limits<float>::max()
                                 ? std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(a.height > 0 ? 1 : -1))
                                 : static_cast<float>(a.height);
        // A NaN height only has to come back as NaN. Any other height must equal the float-rounded
        // value widened to double, so 0.1 comes back as 0.100000001490116.
        const bool sameHeight = std::isnan(a.height) ? std::isnan(b.height) : b.height == static_cast<double>(stored);
        // The coordinate is not compared with the first list's. It must equal the ride coordinate
        // at the returned index.
        Require(a.index == b.index && a.verticalCurve == b.verticalCurve && sameHeight && b.coord == abs.GetItem(b.index),
                "the same marks come back");
    }
    return 0;
}
