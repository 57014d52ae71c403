#include "calclib/oversteps/corruptflags.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "vztlib/bytes.h"
#include "vztlib/datafile.h"
#include "vztlib/parameters.h"

namespace {

constexpr VCorruptBit kMainBits[] = {
    {0, 4},    {1, 31},   {2, 29},   {3, 36},   {4, 37},   {5, 28},   {6, 34},   {7, 35},   {8, 33},
    {10, 38},  {11, 39},  {12, 30},  {13, 26},  {14, 32},  {16, 48},  {17, 46},  {18, 47},  {19, 241},
    {20, 42},  {21, 43},  {23, 242}, {24, 256}, {25, 257}, {30, 44},  {31, 45},
};

constexpr VCorruptBit kExtBits[] = {
    {0, 65},   {1, 66},   {2, 67},   {3, 68},   {4, 69},   {5, 70},   {6, 71},   {7, 74},
    {8, 75},   {9, 72},   {10, 73},  {11, 76},  {12, 77},  {15, 209}, {16, 210}, {17, 211},
    {18, 212}, {19, 213}, {20, 214}, {21, 215}, {22, 216}, {23, 217}, {24, 218}, {25, 228},
    {26, 229}, {27, 230}, {28, 231}, {29, 243}, {30, 171}, {31, 172},
};

static_assert(std::size(kMainBits) == 25 && std::size(kExtBits) == 30);

// Bits 0 to 16 of the main word form its low part, 17 to 31 its high part.
constexpr int kLowPartLastBit = 16;
// Files without extension blocks flag the rail-profile parameters with two
// bits of the main word's high part: bit 15 the first seven of the extension
// word, bit 22 the next four.
constexpr int kOldProfileBit = 15;
constexpr int kOldProfileWearBit = 22;
constexpr int kOldProfileCodes[] = {65, 66, 67, 68, 69, 70, 71};
constexpr int kOldProfileWearCodes[] = {74, 75, 72, 73};
constexpr int kWidthCode = 31;
// The 16-bit words of older main blocks carry only these bits.
constexpr uint32_t kShortWordMask = 0x7DFF;  // bits 0 to 8 and 10 to 14
constexpr int32_t kManualBlockTag = 1;

// The number of whole records the block's payload really holds.
uint64_t WholeRecords(const VDataBlock& block)
{
    const uint64_t size = block.GetRecordSize();
    if (!block.IsValid() || size == 0)
        return 0;
    return std::min(block.GetRecordCount(), block.GetSize() / size);
}

// Word i of a block of 4-byte records; 0 beyond its records and for a block
// of another record size.
uint32_t WordAt(const VDataBlock* block, uint64_t i)
{
    if (!block || block->GetRecordSize() != 4 || i >= WholeRecords(*block))
        return 0;
    return vzt_bytes::LoadU32(block->GetPayload() + 4 * i);
}

bool LoadOptional(VDataBlock& block, VBaseDataFile& file, int type)
{
    return block.Load(file, type, true) && block.IsValid();
}

void LogFailure(const std::wstring& what, const std::exception& e)
{
    VLog::Instance().Write(VLogRecord(L"Сбои измерений: " + what + L": " + Utf8ToWString(e.what()), VLOG_ERROR));
}

}  // namespace

std::span<const VCorruptBit> GetMainCorruptBits()
{
    return kMainBits;
}

std::span<const VCorruptBit> GetExtCorruptBits()
{
    return kExtBits;
}

VCorruptFlags::VCorruptFlags() : status_(VDataStatusText::NotLoaded)
{
    for (auto& v : groupA_)
        v = std::make_shared<VParameterCorrupt>();
    for (auto& v : groupB_)
        v = std::make_shared<VParameterCorrupt>();
}

void VCorruptFlags::Clear()
{
    mainBlock_.Clear();
    extBlock_.Clear();
    for (auto& v : groupA_)
        v->Reset(0);
    for (auto& v : groupB_)
        v->Reset(0);
    loaded_ = false;
    frameCount_ = 0;
    status_ = VDataStatusText::NotLoaded;
}

void VCorruptFlags::Resize(uint64_t frameCount)
{
    auto resize = [frameCount](VParameterCorrupt& v) {
        if (v.GetCount() == frameCount)
            return;
        VParameterCorrupt resized(frameCount);
        const uint64_t kept = std::min(frameCount, v.GetCount());
        for (uint64_t i = 0; i < kept; ++i)
            if (v.Get(i))
                resized.Set(i, true);
        v = std::move(resized);
    };
    for (auto& v : groupA_)
        resize(*v);
    for (auto& v : groupB_)
        resize(*v);
}

std::shared_ptr<VParameterCorrupt> VCorruptFlags::GetFlags(int code) const
{
    for (size_t k = 0; k < groupA_.size(); ++k)
        if (kMainBits[k].code == code)
            return groupA_[k];
    for (size_t k = 0; k < groupB_.size(); ++k)
        if (kExtBits[k].code == code)
            return groupB_[k];
    return std::make_shared<VParameterCorrupt>();
}

bool VCorruptFlags::Load(VBaseDataFile& file)
{
    if (loaded_)
        return true;
    Clear();
    try {
        if (LoadBlocks(file))
            return true;
    } catch (const std::exception& e) {
        LogFailure(L"чтение", e);
        status_ = VDataStatusText::BadBlock;
    }
    // Nothing half read stays.
    const std::wstring status = status_;
    Clear();
    status_ = status;
    return false;
}

bool VCorruptFlags::LoadBlocks(VBaseDataFile& file)
{
    if (!mainBlock_.Load(file, MainBlockType, true) || !mainBlock_.IsValid()) {
        status_ = mainBlock_.GetStatus().empty() ? VDataStatusText::BadBlock : mainBlock_.GetStatus();
        mainBlock_.Clear();
        return false;
    }
    if (!LoadOptional(extBlock_, file, ExtBlockType))
        extBlock_.Clear();
    // Blocks 216 and 217 share a registry key: both are found by type.
    VDataBlock manualMain;
    VDataBlock manualExt;
    const bool hasManualMain = LoadOptional(manualMain, file, ManualMainBlockType);
    const bool hasManualExt = LoadOptional(manualExt, file, ManualExtBlockType);

    // A manual main block with a tag holds whole words; one without holds
    // only the high part, the low part staying in the automatic block.
    const VDataBlock* low = &mainBlock_;
    const VDataBlock* high = &mainBlock_;
    if (hasManualMain) {
        high = &manualMain;
        if (manualMain.GetTag() != 0)
            low = &manualMain;
    }
    const VDataBlock* ext = hasManualExt ? &manualExt : (extBlock_.IsValid() ? &extBlock_ : nullptr);

    const uint64_t recordSize = low->GetRecordSize();
    if (recordSize != 2 && recordSize != 4) {
        status_ = VDataStatusText::BadBlock;
        return false;
    }
    frameCount_ = WholeRecords(*low);
    Resize(frameCount_);

    auto setBits = [this](uint32_t word, int firstBit, int lastBit, uint64_t i) {
        for (size_t k = 0; k < groupA_.size(); ++k)
            if (kMainBits[k].bit >= firstBit && kMainBits[k].bit <= lastBit && (word >> kMainBits[k].bit) & 1u)
                groupA_[k]->Set(i, true);
    };
    if (recordSize == 2) {
        for (uint64_t i = 0; i < frameCount_; ++i) {
            const uint32_t word = vzt_bytes::LoadU16(low->GetPayload() + 2 * i) & kShortWordMask;
            if (word != 0)
                setBits(word, 0, 31, i);
        }
    } else {
        for (uint64_t i = 0; i < frameCount_; ++i) {
            const uint32_t lowWord = WordAt(low, i);
            const uint32_t highWord = WordAt(high, i);
            if (lowWord != 0)
                setBits(lowWord, 0, kLowPartLastBit, i);
            if (highWord != 0)
                setBits(highWord, kLowPartLastBit + 1, 31, i);
            if (ext) {
                const uint32_t extWord = WordAt(ext, i);
                if (extWord != 0)
                    for (size_t k = 0; k < groupB_.size(); ++k)
                        if ((extWord >> kExtBits[k].bit) & 1u)
                            groupB_[k]->Set(i, true);
            } else if (highWord != 0) {
                if ((highWord >> kOldProfileBit) & 1u)
                    for (int code : kOldProfileCodes)
                        GetFlags(code)->Set(i, true);
                if ((highWord >> kOldProfileWearBit) & 1u)
                    for (int code : kOldProfileWearCodes)
                        GetFlags(code)->Set(i, true);
            }
        }
    }
    loaded_ = true;
    status_ = VDataStatusText::Ok;
    return true;
}

bool VCorruptFlags::Save(VBaseDataFile& file)
{
    try {
        bool ok = true;
        if (mainBlock_.IsValid() && mainBlock_.OwnsPayload())
            ok = WriteDataBlock(mainBlock_, file) && ok;
        if (extBlock_.IsValid() && extBlock_.OwnsPayload())
            ok = WriteDataBlock(extBlock_, file) && ok;

        // One word per record of the main block; when that block holds no
        // record of its own (its record size is none the reader knows, the
        // flags having come from a tagged manual block), one per frame, so
        // that the flags are not lost.
        const uint64_t mainRecords = WholeRecords(mainBlock_);
        const uint64_t n = mainRecords > 0 ? mainRecords : frameCount_;
        if (!GetFlags(kWidthCode)->Empty() && n > 0) {
            // Words of the bits the vectors hold; a frame beyond a vector's
            // end gives 0 bits.
            std::vector<uint32_t> mainWords(n, 0u);
            std::vector<uint32_t> extWords(n, 0u);
            auto compose = [n](std::vector<uint32_t>& words, const VParameterCorrupt& v, int bit) {
                const uint64_t count = std::min(n, v.GetCount());
                for (uint64_t i = 0; i < count; ++i)
                    if (v.Get(i))
                        words[i] |= 1u << bit;
            };
            for (size_t k = 0; k < groupA_.size(); ++k)
                compose(mainWords, *groupA_[k], kMainBits[k].bit);
            for (size_t k = 0; k < groupB_.size(); ++k)
                compose(extWords, *groupB_[k], kExtBits[k].bit);
            auto write = [&file, n](int type, const std::vector<uint32_t>& words) {
                VDataBlock block;
                if (!block.Allocate(type, VDataElementType::ULong, 4 * n, n, 4, kManualBlockTag, false, false))
                    return false;
                unsigned char* payload = block.GetWritablePayload();
                for (uint64_t i = 0; i < n; ++i)
                    vzt_bytes::StoreU32(payload + 4 * i, words[i]);
                return WriteDataBlock(block, file);
            };
            const bool mainWritten = write(ManualMainBlockType, mainWords);
            const bool extWritten = write(ManualExtBlockType, extWords);
            ok = ok && mainWritten && extWritten;
        }
        if (mainBlockChanged_) {
            if (!mainBlock_.IsValid() || !WriteDataBlock(mainBlock_, file))
                return false;
            mainBlockChanged_ = false;
        }
        return ok;
    } catch (const std::exception& e) {
        LogFailure(L"запись", e);
        return false;
    }
}
