#pragma once

// Stored forms of a curve list: the data tree ("recCount" first, then the
// keys of curve 0, 1, ...) written as one block of the list's type (15
// CURVE_MARKS, 154 MODEL_CURVES), and the older binary records, which are
// only read.
//
// Errors: a damaged block (a count its payload cannot hold, a record cut
// short, an entry that cannot be read) fails the read with the list empty and
// not loaded, status "Некорректный блок данных"; nothing is read past the payload
// and nothing is allocated from a stored count. No exception leaves a reader.

#include <cstdint>

class VAbsCoordData;
class VCurveList;
class VDataBlock;
class VDataTree;

constexpr int32_t kCurveMarksBlockType = 15;
constexpr int32_t kModelCurvesBlockType = 154;

// Writes "recCount" and every curve with the empty prefix.
void SaveCurveListToTree(const VCurveList& list, VDataTree& tree);
// Empties the list (no active curve) and reads "recCount" curves into it;
// false when the tree is damaged.
bool LoadCurveListFromTree(const VDataTree& tree, VCurveList& list);

// Fills the block for writing with the list's tree; false for an empty list.
bool StoreCurveListToBlock(const VCurveList& list, VDataBlock& block, int32_t blockType);
// Reads a curve-list block of either form. Marks of the older form are put
// at the frames of their coordinates in abs (which must hold the ride's
// coordinates); an older curve whose marks are not consistent is dropped
// with a line in the list's status. True with the list loaded.
bool ReadCurveListBlock(const VDataBlock& block, const VAbsCoordData& abs, VCurveList& list);
// The older binary form alone (the block's version value selects the layout
// of the model part; type 154 has one, type 15 not).
bool ReadOlderCurveListBlock(const VDataBlock& block, const VAbsCoordData& abs, VCurveList& list);
