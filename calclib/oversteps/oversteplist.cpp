#include "calclib/oversteps/oversteplist.h"

#include <algorithm>
#include <compare>
#include <exception>
#include <unordered_map>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/datatreefile.h"

namespace {

void LogListFailure(const std::wstring& what, const std::exception& e)
{
    VLog::Instance().Write(VLogRecord(L"Отступления: " + what + L": " + Utf8ToWString(e.what()), VLOG_ERROR));
}

}  // namespace

bool VOverstepList::Load(VBaseDataFile& file, int blockType, int64_t frameCount)
{
    if (loaded_)
        return true;
    status_ = VDataStatusText::NotLoaded;
    loaded_ = false;
    // A load after a failed one starts afresh: nothing read before stays.
    oversteps_.clear();
    firstInRow_.clear();

    VDataBlock block;
    try {
        if (!block.Load(file, blockType, false)) {
            status_ = block.GetStatus();
            return false;
        }
        if (block.HasValue()) {
            VDataTree tree;
            // A damaged tree keeps the entries read before the damage; the
            // deviations whose keys are missing read as defaults, as those
            // of any tree without them. The user is told the list is partial.
            if (!ReadDataTreeFromBlock(tree, block))
                VLog::Instance().Write(VLogRecord(L"Отступления: блок " + std::to_wstring(blockType) +
                                                      L" повреждён, прочитано записей: " +
                                                      std::to_wstring(tree.GetCount()),
                                                  VLOG_WARN));
            ReadTree(tree);
        } else if (!LoadRecords(block)) {
            block.ReleaseFileBlock(file, blockType);
            block.Clear();
            oversteps_.clear();
            status_ = VDataStatusText::BadVersionOrRecordSize;
            loaded_ = false;
            return false;
        }
        block.ReleaseFileBlock(file, blockType);
        block.Clear();
    } catch (const std::exception& e) {
        LogListFailure(L"чтение", e);
        oversteps_.clear();
        firstInRow_.clear();
        loaded_ = false;
        status_ = VDataStatusText::BadBlock;
        return false;
    }

    ResolveRepeats();
    struct Keyed {
        double coord;
        int32_t numberInRow;
        uint64_t hash;
        VOverstepAnalysisPtr overstep;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(oversteps_.size());
    for (auto& o : oversteps_)
        keyed.push_back({o->GetCoord(), o->GetNumberInRow(), o->GetHash(), std::move(o)});
    // A total order also for coordinates that are no numbers; stable, so a
    // list saved and loaded again keeps its order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (const auto c = std::strong_order(a.coord, b.coord); c != 0)
            return c < 0;
        if (a.numberInRow != b.numberInRow)
            return a.numberInRow < b.numberInRow;
        return a.hash < b.hash;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        oversteps_[i] = std::move(keyed[i].overstep);
    RebuildFirstInRow();

    frameCount_ = frameCount;
    status_ = VDataStatusText::Ok;
    loaded_ = true;
    return true;
}

bool VOverstepList::LoadRecords(const VDataBlock& block)
{
    const uint64_t count = block.GetRecordCount();
    if (block.GetRecordSize() != VOverstepRecord::Size || count > block.GetSize() / VOverstepRecord::Size ||
        block.GetSize() != count * VOverstepRecord::Size)
        return false;
    oversteps_.reserve(count);
    const unsigned char* payload = block.GetPayload();
    for (uint64_t i = 0; i < count; ++i) {
        auto o = std::make_shared<VOverstepAnalysis>();
        o->FromRecord(payload + i * VOverstepRecord::Size);
        oversteps_.push_back(std::move(o));
    }
    return true;
}

void VOverstepList::ResolveRepeats()
{
    // Each hash counted once over the whole list as loaded.
    std::unordered_map<uint64_t, int64_t> counts;
    counts.reserve(oversteps_.size());
    for (const auto& o : oversteps_)
        ++counts[o->GetHash()];
    std::vector<VOverstepAnalysisPtr> kept;
    kept.reserve(oversteps_.size());
    for (auto& o : oversteps_) {
        const int64_t d = counts[o->GetHash()];
        const int32_t n = o->GetNumberInRow();
        if (d == 1) {
            o->SetNumberInRow(0);
        } else if (d == 2) {
            o->SetNumberInRow(n < 0 ? -1 : 0);
        } else if (n == 0) {
            // stays as it is
        } else if (n == 1 - d) {
            o->SetNumberInRow(-1);
        } else {
            continue;
        }
        kept.push_back(std::move(o));
    }
    oversteps_ = std::move(kept);
}

void VOverstepList::ReadTree(const VDataTree& tree)
{
    status_ = VDataStatusText::NotLoaded;
    loaded_ = false;
    // The count is only as good as the tree: a negative one reads as none,
    // and no more deviations are made than the tree has entries.
    const int64_t stored = tree.GetRecCount();
    const uint64_t n = stored < 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(stored), tree.GetCount());
    oversteps_.reserve(oversteps_.size() + n);
    for (uint64_t i = 0; i < n; ++i) {
        auto o = std::make_shared<VOverstepAnalysis>();
        o->LoadKeys(tree, i, std::wstring());
        oversteps_.push_back(std::move(o));
    }
    RebuildFirstInRow();
    status_ = VDataStatusText::Ok;
    loaded_ = true;
}

void VOverstepList::WriteTree(VDataTree& tree) const
{
    tree.ClearChildren();
    tree.Reserve(1 + oversteps_.size() * VOverstepAnalysis::GetKeyCount());
    WriteKeys(tree);
}

void VOverstepList::WriteKeys(VDataValueSink& sink) const
{
    sink.SetInt64(L"recCount", static_cast<int64_t>(oversteps_.size()));
    for (size_t i = 0; i < oversteps_.size(); ++i)
        oversteps_[i]->SaveKeys(sink, i, std::wstring());
}

bool VOverstepList::Save(VBaseDataFile& file, int blockType)
{
    if (!loaded_) {
        status_ = VDataStatusText::NotLoaded;
        return false;
    }
    try {
        if (oversteps_.empty()) {
            file.DeleteBlocksOfType(blockType);
            status_ = VDataStatusText::Ok;
            return true;
        }
        // The block of the keyed form is laid out directly: a tree of some
        // fifty values per deviation, made only to be written and freed,
        // was most of the time a ride's save took for its deviations.
        VDataTreeBlockWriter writer;
        WriteKeys(writer);
        VDataBlock block;
        if (writer.Store(block, blockType) && WriteDataBlock(block, file)) {
            status_ = VDataStatusText::Ok;
            return true;
        }
    } catch (const std::exception& e) {
        LogListFailure(L"запись", e);
    }
    status_ = VDataStatusText::CannotWriteBlock;
    return false;
}

int64_t VOverstepList::CountHash(uint64_t hash) const
{
    return std::count_if(oversteps_.begin(), oversteps_.end(), [hash](const auto& o) { return o->GetHash() == hash; });
}

void VOverstepList::RebuildFirstInRow()
{
    firstInRow_.clear();
    for (const auto& o : oversteps_)
        if (o->GetNumberInRow() == 0)
            firstInRow_.push_back(o);
}

void VOverstepList::Add(const VOverstepAnalysisPtr& overstep)
{
    if (!overstep)
        return;
    oversteps_.push_back(overstep);
    // The first-in-row list follows the deviations as they come, so that a
    // ride's assembly stays linear in its number of deviations.
    if (overstep->GetNumberInRow() == 0)
        firstInRow_.push_back(overstep);
    loaded_ = true;
}
