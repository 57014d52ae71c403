// The straight-mark block read on any block, in both forms: nothing is read
// past the payload (the older groups' counts checked against it), every mark
// is a point of the ride, and what was read writes (in the 64-byte form) and
// reads back equal.

#include "calclib/dataset/linemarks.h"
#include "datasetlists_input.h"
#include "vztlib/parameters.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    constexpr uint64_t kPoints = datasetlists_input::kRidePoints;
    const VAbsCoordData& abs = datasetlists_input::RideCoordinates();
    const VAprinfo& way = datasetlists_input::RideWay();
    if (!datasetlists_input::WriteInput(data, size, kLineMarksBlockType))
        return 0;
    VBaseDataFile& file = datasetlists_input::File();
    VLineMarkList list;
    const bool loaded = list.Load(file, kLineMarksBlockType, abs, way);
    for (const VLineMark& mark : list.GetItems())
        Require(mark.index < kPoints, "a mark is a point of the ride");
    if (!loaded) {
        Require(!list.IsLoaded(), "a failed read is not loaded");
        return 0;
    }
    Require(list.Save(file, kLineMarksBlockType), "what was read is written");
    VLineMarkList back;
    if (list.GetCount() == 0) {
        Require(!back.Load(file, kLineMarksBlockType, abs, way), "an empty list leaves no block");
        return 0;
    }
    Require(back.Load(file, kLineMarksBlockType, abs, way), "what was written reads");
    Require(back.GetItems() == list.GetItems(), "the same marks come back");
    return 0;
}
