#pragma once

// Readers of the data set's members that take the data set: the a-priori
// blocks, the mark lists read in frame order, and the profile marks, whose
// block reader comes with the profile.

#include <cstdint>
#include <functional>
#include <string>

#include "baselib/vtime.h"

class VAbsCoordData;
class VAprinfo;
class VDataBlock;
class VDataSet;
class VUgonList;

inline constexpr int32_t kProfileMarksBlockType = 17;

// The a-priori data of block 10 (APRINFO) or 229 (APRINFO_2): true at once
// when loaded; else emptied and read with the ride's start time, its code
// that of the block; on failure its status is the block reader's text.
bool VAprinfoBlockLoader(VAprinfo& aprinfo, VDataSet& dataSet, const VTime& rideTime, int32_t blockType);

// Reads a creep, beacon or sleeper list and sorts it by frame.
bool LoadSorted(VUgonList& list, VDataSet& dataSet, int32_t blockType, uint64_t pointCount);

// The profile marks' block reader: the block, the coordinates, the a-priori data.
using VProfileMarkReader = std::function<bool(const VDataBlock&, const VAbsCoordData&, const VAprinfo&)>;
// Reads block 17 through the reader once the coordinates and the a-priori
// data are loaded: true at once when loaded; false with "Необходимый параметр
// не загружен" without an input, with the block reader's text without the
// block; else the reader's answer.
bool LoadProfileMarks(VDataSet& dataSet, bool loaded, std::wstring& status, const VProfileMarkReader& read);
