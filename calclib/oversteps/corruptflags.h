#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "vztlib/datablock.h"

class VBaseDataFile;
class VParameterCorrupt;

// One bit of a corrupt-flag word and the parameter code it flags.
struct VCorruptBit {
    int bit;
    int code;
};

// The main word (blocks 13 and 158, 25 parameters) and the extension word
// (blocks 216 and 217, 30 parameters).
std::span<const VCorruptBit> GetMainCorruptBits();
std::span<const VCorruptBit> GetExtCorruptBits();

// The per-frame corrupt flags of a recorded ride (parameter 6): one bit
// vector per flagged parameter, read from the automatic blocks 13 and 216
// and the manual blocks 158 and 217, saved as manual blocks.
//
// Errors: Load and Save throw nothing; they answer a bool and leave the
// status text.
class VCorruptFlags {
public:
    static constexpr int MainBlockType = 13;
    static constexpr int ExtBlockType = 216;
    static constexpr int ManualMainBlockType = 158;
    static constexpr int ManualExtBlockType = 217;

    VCorruptFlags();

    bool Load(VBaseDataFile& file);
    // Writes back the automatic blocks as loaded and the manual blocks from
    // the bit vectors (nothing manual when nothing was loaded).
    bool Save(VBaseDataFile& file);
    // Not loaded, every vector empty; the main-block-changed mark stays.
    void Clear();
    // Every vector to the count; added bits clear, kept bits unchanged.
    void Resize(uint64_t frameCount);
    // The parameter's own vector for a flagged parameter; for any other code
    // a new empty one that belongs to nobody.
    std::shared_ptr<VParameterCorrupt> GetFlags(int code) const;

    bool IsLoaded() const { return loaded_; }
    uint64_t GetFrameCount() const { return frameCount_; }
    const std::wstring& GetStatus() const { return status_; }
    // Makes Save write the main automatic block once more.
    void SetMainBlockChanged(bool changed) { mainBlockChanged_ = changed; }
    bool IsMainBlockChanged() const { return mainBlockChanged_; }

private:
    bool LoadBlocks(VBaseDataFile& file);

    bool mainBlockChanged_ = false;
    VDataBlock mainBlock_;
    std::array<std::shared_ptr<VParameterCorrupt>, 25> groupA_;
    VDataBlock extBlock_;
    std::array<std::shared_ptr<VParameterCorrupt>, 30> groupB_;
    bool loaded_ = false;
    uint64_t frameCount_ = 0;
    std::wstring status_;
};
