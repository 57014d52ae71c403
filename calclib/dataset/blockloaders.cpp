/*
 * Loads data-set members whose readers need the data set itself. The a-priori reader gets the data
 * file, the ride's start time and the block type. Mark lists are read and then put in frame order.
 * The profile marks' block is read and handed, with the coordinates and the a-priori data, to a
 * reader that the caller supplies.
 */
#include "calclib/dataset/blockloaders.h"

#include <algorithm>

#include "calclib/dataset/dataset.h"
#include "vztlib/datablock.h"
#include "vztlib/paramtypes.h"

bool VAprinfoBlockLoader(VAprinfo& aprinfo, VDataSet& dataSet, const VTime& rideTime, int32_t blockType)
{
    return aprinfo.LoadFromDataFile(dataSet.GetFile(), rideTime, blockType);
}

bool LoadSorted(VUgonList& list, VDataSet& dataSet, int32_t blockType, uint64_t pointCount)
{
    if (!list.Load(dataSet.GetFile(), blockType, pointCount))
        return false;
    std::vector<VUgon>& items = list.GetItems();
    // A stable sort keeps marks that share a frame index in the order the block held them.
    std::stable_sort(items.begin(), items.end(), [](const VUgon& a, const VUgon& b) { return a.index < b.index; });
    return true;
}

bool LoadProfileMarks(VDataSet& dataSet, bool loaded, std::wstring& status, const VProfileMarkReader& read)
{
    if (loaded)
        return true;
    if (!dataSet.IsLoaded(ABS_COORD) || !dataSet.IsLoaded(APRINFO)) {
        status = VDataStatusText::ParameterNotLoaded;
        return false;
    }
    VDataBlock block;
    if (!block.Load(dataSet.GetFile(), kProfileMarksBlockType, false)) {
        status = block.GetStatus();
        return false;
    }
    // The file block is released after the reader runs, whether the reader succeeded or not, and
    // the reader's answer is returned unchanged.
    const bool result = read(block, dataSet.GetAbsCoord(), dataSet.GetAprinfo());
    block.ReleaseFileBlock(dataSet.GetFile(), kProfileMarksBlockType);
    return result;
}
