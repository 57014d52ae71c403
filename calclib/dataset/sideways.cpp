/*
 * Reads, writes, remaps and queries a ride's side-track sections. Load and Save move 12-byte
 * records through ReadRecordBlock and WriteRecordBlock, and the loaded flag ties them together:
 * Load does nothing once the list is loaded, and Save refuses a list that Load, CopyFrom or
 * SetLoaded never marked loaded. VDeclaredSidewayCursor keeps its own sorted copy of the kind 1
 * sections, so it does not see a list changed after the cursor is built.
 */
#include "calclib/dataset/sideways.h"

#include <algorithm>

#include "calclib/dataset/recordblock.h"
#include "vztlib/bytes.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/parameters.h"

using namespace vzt_bytes;

bool VSidewayList::Load(VBaseDataFile& file, int32_t blockType, uint64_t pointCount)
{
    if (loaded_)
        return true;
    Reset();
    // Each record holds begin at byte 0, end at byte 4 and kind at byte 8. A record with an end at
    // or past pointCount, or with begin >= end (say 7..7), is skipped without failing the load.
    const auto read = [&](const unsigned char* p) {
        const uint64_t begin = LoadU32(p);
        const uint64_t end = LoadU32(p + 4);
        if (begin < pointCount && end < pointCount && begin < end)
            items_.push_back(VSideway{begin, end, LoadI32(p + 8)});
    };
    if (!ReadRecordBlock(file, blockType, kRecordSize, read, status_)) {
        // A failed read keeps no partial sections, and the list stays not loaded, so a later Load
        // reads the block again.
        items_.clear();
        return false;
    }
    kadrCount_ = pointCount;
    Sort();
    loaded_ = true;
    return true;
}

bool VSidewayList::Save(VBaseDataFile& file, int32_t blockType)
{
    if (!loaded_) {
        status_ = VDataStatusText::NotLoaded;
        return false;
    }
    const auto store = [&](uint64_t i, unsigned char* p) {
        StoreU32(p, static_cast<uint32_t>(items_[i].begin));
        StoreU32(p + 4, static_cast<uint32_t>(items_[i].end));
        StoreI32(p + 8, items_[i].kind);
    };
    return WriteRecordBlock(file, blockType, VDataElementType::Untyped, items_.size(), kRecordSize, 1, store, status_);
}

bool VSidewayList::CopyFrom(const VSidewayList& source, const VAbsCoordData& sourceAbs,
                            const VAbsCoordData& targetAbs)
{
    // The source may be this list (the same sections onto the same points).
    const std::vector<VSideway> sections = source.GetItems();
    Reset();
    for (VSideway s : sections) {
        if (targetAbs.MapIndex(s.begin, sourceAbs) && targetAbs.MapIndex(s.end, sourceAbs))
            items_.push_back(s);
    }
    kadrCount_ = targetAbs.GetCount();
    SetLoaded();
    return true;
}

bool VSidewayList::IsInDeclared(uint64_t point) const
{
    return std::any_of(items_.begin(), items_.end(),
                       [&](const VSideway& s) { return s.kind == 1 && s.begin <= point && point <= s.end; });
}

VDeclaredSidewayCursor::VDeclaredSidewayCursor(const VSidewayList& list)
{
    for (const VSideway& s : list.GetItems())
        if (s.kind == 1)
            sections_.push_back(s);
    std::stable_sort(sections_.begin(), sections_.end(),
                     [](const VSideway& a, const VSideway& b) { return a.begin < b.begin; });
}

bool VDeclaredSidewayCursor::At(uint64_t point)
{
    // A point below the previous one rewinds to the first section, because next_ only moves
    // forward.
    if (point < last_) {
        next_ = 0;
        started_ = false;
        furthestEnd_ = 0;
    }
    last_ = point;
    // Sections may overlap: the point lies in one of those begun at or
    // before it exactly when the furthest of their ends reaches it.
    for (; next_ < sections_.size() && sections_[next_].begin <= point; ++next_) {
        // Example: with sections 10..20 and 12..15, both have begun at point 18 and furthestEnd_
        // is 20, so the answer is true; at 25 it is false; a later ask of 5 rewinds, finds no
        // section begun and gives false.
        furthestEnd_ = started_ ? std::max(furthestEnd_, sections_[next_].end) : sections_[next_].end;
        started_ = true;
    }
    return started_ && point <= furthestEnd_;
}

void VSidewayList::Sort()
{
    std::stable_sort(items_.begin(), items_.end(), [](const VSideway& a, const VSideway& b) { return a.begin < b.begin; });
}
