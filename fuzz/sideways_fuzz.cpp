// The side-track block read on any block: nothing is read past the payload,
// every section kept lies inside the ride with its begin before its end and
// the sections are sorted; what was read writes and reads back equal.

#include <algorithm>

#include "calclib/dataset/sideways.h"
#include "datasetlists_input.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    constexpr uint64_t kPoints = 5000;
    if (!datasetlists_input::WriteInput(data, size, kSidewaysBlockType))
        return 0;
    VBaseDataFile& file = datasetlists_input::File();
    VSidewayList list;
    if (!list.Load(file, kSidewaysBlockType, kPoints)) {
        Require(list.GetCount() == 0 && !list.IsLoaded(), "a refused block leaves nothing");
        return 0;
    }
    for (const VSideway& s : list.GetItems())
        Require(s.begin < s.end && s.end < kPoints, "a section inside the ride");
    Require(std::is_sorted(list.GetItems().begin(), list.GetItems().end(),
                           [](const VSideway& a, const VSideway& b) { return a.begin < b.begin; }),
            "sorted by begin");
    Require(list.Save(file, kSidewaysBlockType), "what was read is written");
    VSidewayList back;
    if (list.GetCount() == 0) {
        Require(!back.Load(file, kSidewaysBlockType, kPoints), "an empty list leaves no block");
        return 0;
    }
    Require(back.Load(file, kSidewaysBlockType, kPoints), "what was written reads");
    Require(back.GetItems() == list.GetItems(), "the same sections come back");
    return 0;
}
