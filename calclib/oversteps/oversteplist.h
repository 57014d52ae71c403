#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calclib/oversteps/overstep_analysis.h"

class VBaseDataFile;
class VDataBlock;
class VDataTree;
class VDataValueSink;

// The deviations of a recorded ride as its data file keeps them (parameter
// 13, block 210): the stored deviations in their fixed order, the ones first
// in their row of repeats, a loaded flag and the status of the last load or
// save.
//
// The block holds a data tree ("recCount" and the keys of each deviation
// under "<index>.<key>"), which is the only form written, or, in older
// files, an array of 2048-byte records.
//
// Errors: Load and Save throw nothing: they answer a bool and leave the
// status text ("Загрузка не производилась" before the first load, empty
// after success, the error otherwise).
class VOverstepList {
public:
    // Reads the first block of the type, unless the list is loaded already.
    // Repeated records (equal hashes) are resolved, and the deviations
    // ordered by rounded coordinate, number in row and hash.
    bool Load(VBaseDataFile& file, int blockType, int64_t frameCount);
    // Writes the list as the block of the type in place of the older one; an
    // empty list deletes that block. Needs a loaded list.
    bool Save(VBaseDataFile& file, int blockType);
    // The keyed form. ReadTree appends what the tree holds and marks the
    // list loaded; a negative "recCount" reads as none, one beyond the
    // tree's entries is cut to their number.
    void ReadTree(const VDataTree& tree);
    void WriteTree(VDataTree& tree) const;

    // The number of deviations with the hash.
    int64_t CountHash(uint64_t hash) const;
    void RebuildFirstInRow();
    // Appends a deviation (the ride assembly does so from the ride stream);
    // the list is loaded from then on.
    void Add(const VOverstepAnalysisPtr& overstep);

    bool IsLoaded() const { return loaded_; }
    const std::wstring& GetStatus() const { return status_; }
    int64_t GetFrameCount() const { return frameCount_; }
    const std::vector<VOverstepAnalysisPtr>& GetOversteps() const { return oversteps_; }
    const std::vector<VOverstepAnalysisPtr>& GetFirstInRow() const { return firstInRow_; }

private:
    bool LoadRecords(const VDataBlock& block);
    // "recCount" and the keys of every deviation, in stored order.
    void WriteKeys(VDataValueSink& sink) const;
    void ResolveRepeats();

    bool loaded_ = false;
    std::wstring status_;
    int64_t frameCount_ = 0;
    std::vector<VOverstepAnalysisPtr> oversteps_;
    std::vector<VOverstepAnalysisPtr> firstInRow_;
};
