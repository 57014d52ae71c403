// The control-area block read on any block: only whole 128-byte records
// that fill the payload are read; what was read writes and reads back equal
// (the 16-bit kilometres widened and narrowed again).

#include "calclib/dataset/controlarea.h"
#include "datasetlists_input.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    if (!datasetlists_input::WriteInput(data, size, kControlAreaBlockType))
        return 0;
    VBaseDataFile& file = datasetlists_input::File();
    VControlAreaList list;
    if (!list.Load(file, kControlAreaBlockType, 100)) {
        Require(list.GetCount() == 0 && !list.IsLoaded(), "a refused block leaves nothing");
        return 0;
    }
    Require(list.GetCount() * VControlAreaList::kRecordSize == size - datasetlists_input::kHead,
            "records fill the payload");
    for (const VControlArea& area : list.GetItems())
        Require(area.section.start.km >= -32768 && area.section.start.km <= 32767, "a 16-bit kilometre");
    Require(list.Save(file, kControlAreaBlockType), "what was read is written");
    VControlAreaList back;
    Require(back.Load(file, kControlAreaBlockType, 100), "what was written reads");
    Require(back.GetItems() == list.GetItems(), "the same areas come back");
    return 0;
}
