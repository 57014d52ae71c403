// The operations of a curve list: its block in the ride's data file, copies
// between coordinate arrays, the searches by frame and the selection.

#include <algorithm>
#include <limits>

#include "baselib/datatree.h"
#include "calclib/geometry/curve.h"
#include "calclib/geometry/curvelistio.h"
#include "calclib/geometry/datasetaccess.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"

namespace {

// Open upper end of a span: a curve with no marks of the kind spans 0 to this value, so Find takes
// it as spanning every frame.
constexpr uint64_t kEveryFrame = std::numeric_limits<uint64_t>::max();

// The frames a curve spans by its marks of one kind.
void GetSpan(const VCurve& curve, bool plan, uint64_t& from, uint64_t& to)
{
    const VCurveMarks& marks = plan ? curve.GetPlanMarks() : curve.GetLevelMarks();
    if (marks.empty()) {
        from = 0;
        to = kEveryFrame;
        return;
    }
    from = marks.front().index;
    to = marks.back().index;
}

}  // namespace

// A list that is already loaded returns true untouched; otherwise the ride's coordinates must be
// loaded and the file open, and each failure sets its own status.
bool VCurveList::Load(VDataSetAccess& dataSet, int32_t blockType)
{
    if (loaded_)
        return true;
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    if (!abs.IsLoaded()) {
        status_ = VDataStatusText::ParameterNotLoaded;
        return false;
    }
    VBaseDataFile* file = dataSet.GetDataFile();
    if (!file || !file->IsOpen()) {
        status_ = VDataStatusText::FileNotLoaded;
        return false;
    }
    VDataBlock block;
    if (!block.Load(*file, blockType, false)) {
        status_ = block.GetStatus();
        return false;
    }
    // Cached searches describe the old items, so they are dropped before the block's curves
    // replace them.
    ForgetSearches();
    const bool read = ReadCurveListBlock(block, abs, *this);
    // The block is released whether or not the read succeeded.
    block.ReleaseFileBlock(*file, blockType);
    return read;
}

bool VCurveList::Save(VDataSetAccess& dataSet, int32_t blockType, const VAbsCoordData&)
{
    // Only the two curve-list block types are written; any other type returns false with the
    // status untouched.
    if (blockType != kCurveMarksBlockType && blockType != kModelCurvesBlockType)
        return false;
    if (!loaded_) {
        status_ = VDataStatusText::NotLoaded;
        return false;
    }
    VBaseDataFile* file = dataSet.GetDataFile();
    if (!file || !file->IsOpen()) {
        status_ = VDataStatusText::FileNotLoaded;
        return false;
    }
    if (active_ >= 0 && static_cast<uint64_t>(active_) < items_.size()) {
        const VCurve& selected = items_[static_cast<size_t>(active_)];
        // The operator is still marking this curve: dropping it from the file
        // would lose the work, so nothing is written until it is mended.
        if (!selected.IsLevelConsistent(true)) {
            status_ = L"Кривая " + std::to_wstring(active_ + 1) +
                      L" размечена не до конца: список кривых не записан";
            return false;
        }
        // The selection is dropped once the selected curve is well formed in both plan and level.
        if (selected.IsPlanWellFormed(false) && selected.IsLevelWellFormed(false))
            active_ = -1;
    }
    // An empty list is stored by deleting the blocks of its type, since StoreCurveListToBlock
    // refuses an empty list.
    if (items_.empty()) {
        try {
            file->DeleteBlocksOfType(blockType);
        } catch (const std::exception&) {
            status_ = VDataStatusText::CannotWriteBlock;
            return false;
        }
        status_ = VDataStatusText::Ok;
        return true;
    }
    VDataBlock block;
    if (!StoreCurveListToBlock(*this, block, blockType) || !WriteDataBlock(block, *file)) {
        status_ = VDataStatusText::CannotWriteBlock;
        return false;
    }
    status_ = VDataStatusText::Ok;
    return true;
}

bool VCurveList::LoadFromTree(const VDataTree& tree)
{
    ForgetSearches();
    return LoadCurveListFromTree(tree, *this);
}

// Each curve is rebuilt with its marks mapped from source frames to target frames. Once one mark
// fails to map, placed stays false, the remaining marks are skipped and the whole curve is left
// out. Only the instruction, comment, model flag and speeds are carried over, and the list ends
// loaded with no selection.
bool VCurveList::CopyFrom(const VCurveList& source, const VAbsCoordData& sourceAbs, const VAbsCoordData& targetAbs)
{
    Reset();
    ForgetSearches();
    for (const VCurve& from : source.GetItems()) {
        VCurve curve;
        bool placed = true;
        for (const VCurveMark& mark : from.GetPlanMarks()) {
            uint64_t index = mark.index;
            placed = placed && targetAbs.MapIndex(index, sourceAbs);
            if (placed)
                curve.AddPlanMark(index, mark.value);
        }
        for (const VCurveMark& mark : from.GetLevelMarks()) {
            uint64_t index = mark.index;
            placed = placed && targetAbs.MapIndex(index, sourceAbs);
            if (placed)
                curve.AddLevelMark(index, mark.value);
        }
        if (!placed)
            continue;
        curve.SetInstruction(from.GetInstruction());
        curve.SetModelComment(from.GetModelComment());
        curve.SetModel(from.IsModel());
        curve.SetSpeeds(from.GetSpeeds());
        items_.push_back(curve);
    }
    loaded_ = true;
    status_ = VDataStatusText::Ok;
    active_ = -1;
    return true;
}

// The cache keeps the last answer together with the stretch of frames over which it cannot change,
// so a query inside that stretch skips the scan. Example: with curves spanning 100..200 and
// 300..400, index 250 gives from=201 from the first curve and to=299 from the second, so -1 is
// cached for 201..299; index 150 caches 0 for 100..200. a-1 runs only when index<a, so a>0, and
// b+1 only when index>b, so neither wraps.
int64_t VCurveList::Find(uint64_t index, bool plan, SearchCache& cache) const
{
    if (cache.from <= index && index <= cache.to)
        return cache.found;
    // The first curve spanning the frame, and the stretch around the frame on
    // which no curve starts or stops spanning it.
    int64_t found = -1;
    uint64_t from = 0, to = kEveryFrame;
    for (size_t i = 0; i < items_.size(); ++i) {
        uint64_t a = 0, b = 0;
        GetSpan(items_[i], plan, a, b);
        if (a <= index && index <= b) {
            if (found < 0)
                found = static_cast<int64_t>(i);
            from = std::max(from, a);
            to = std::min(to, b);
        } else if (index < a) {
            to = std::min(to, a - 1);
        } else {
            from = std::max(from, b + 1);
        }
    }
    cache = SearchCache{found, from, to};
    return found;
}

int64_t VCurveList::FindByLevel(uint64_t index) const
{
    return Find(index, false, levelCache_);
}

int64_t VCurveList::FindByPlan(uint64_t index) const
{
    return Find(index, true, planCache_);
}

// 0.0 when no curve's level marks span the frame.
double VCurveList::GetModelLevel(uint64_t index, const VAbsCoordData& abs) const
{
    const int64_t found = FindByLevel(index);
    return found < 0 ? 0.0 : items_[static_cast<size_t>(found)].GetLevelValue(index, abs);
}

double VCurveList::GetModelPlan(uint64_t index, const VAbsCoordData& abs) const
{
    const int64_t found = FindByPlan(index);
    return found < 0 ? 0.0 : items_[static_cast<size_t>(found)].GetPlanValue(index, abs);
}

// 0 when no curve's plan marks span the frame, else the plan sign of the first spanning curve.
int VCurveList::GetSideAt(uint64_t index) const
{
    const int64_t found = FindByPlan(index);
    return found < 0 ? 0 : items_[static_cast<size_t>(found)].GetPlanSign();
}

// The binary search relies on the items being ordered by their first plan mark; a curve with no
// plan marks counts as starting at or before any frame.
bool VCurveList::IsInOtherPlanSpan(uint64_t index) const
{
    // The last curve whose plan marks begin at or before the frame.
    size_t lo = 0, hi = items_.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const VCurveMarks& marks = items_[mid].GetPlanMarks();
        if (marks.empty() || marks.front().index <= index)
            lo = mid + 1;
        else
            hi = mid;
    }
    // That one, and the one before it in case the selected curve is the last.
    for (size_t k = 0; k < 2 && lo > k; ++k) {
        const size_t i = lo - 1 - k;
        // The selected curve is skipped: only the span of another curve counts.
        if (static_cast<int64_t>(i) == active_)
            continue;
        const VCurveMarks& marks = items_[i].GetPlanMarks();
        if (!marks.empty() && marks.front().index <= index && index <= marks.back().index)
            return true;
    }
    return false;
}

// Out-of-range indices are ignored. The selection keeps pointing at the same curve: with active 3,
// erasing 1 makes it 2, and erasing the selected curve clears it.
void VCurveList::Erase(uint64_t index)
{
    if (index >= items_.size())
        return;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    if (active_ == static_cast<int64_t>(index))
        active_ = -1;
    else if (active_ > static_cast<int64_t>(index))
        --active_;
    ForgetSearches();
}

void VCurveList::ValidateSelection()
{
    if (active_ < 0)
        return;
    // A selection past the end is cleared, as is one whose curve is not well formed in plan or
    // level.
    if (static_cast<uint64_t>(active_) >= items_.size()) {
        active_ = -1;
        return;
    }
    const VCurve& selected = items_[static_cast<size_t>(active_)];
    if (!selected.IsPlanWellFormed(false) || !selected.IsLevelWellFormed(false))
        active_ = -1;
}

// Search caches are dropped because they describe the replaced items.
void VCurveList::RestoreBackup()
{
    items_ = backup_;
    ForgetSearches();
}
