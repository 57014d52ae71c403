#include "calclib/geometry/curvelistio.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/geometry/curve.h"
#include "vztlib/datablock.h"
#include "vztlib/datatreefile.h"
#include "vztlib/parameters.h"

namespace {

// Sizes of the older binary records.
constexpr uint64_t kCurveHeaderSize = 32;
constexpr uint64_t kGroupHeaderSize = 32;
constexpr uint64_t kMarkRecordSize = 28;
constexpr uint64_t kCommentSize = 260;
constexpr uint64_t kPackedSpeedsSize = 36;

void Fail(VCurveList& list)
{
    list.Clear();
    list.SetStatus(VDataStatusText::BadBlock);
}

// A tree block carries the has-value flag and begins with the tag of its
// first entry's name; the older records begin with a curve header.
bool HoldsTree(const VDataBlock& block)
{
    uint32_t tag = 0;
    uint64_t position = 0;
    return block.HasValue() && block.Read(&tag, 4, position) && tag == data_field_tag::Utf8Text;
}

template <class T>
T At(const unsigned char* bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

// The model part of a curve of a MODEL_CURVES block.
bool ReadModelPart(const VDataBlock& block, uint64_t& position, uint64_t version, VCurve& curve)
{
    curve.SetModel(true);
    if (version >= 3) {
        int32_t status = 0;
        if (!block.Read(&status, 4, position))
            return false;
        curve.SetModelStatus(status);
    }
    VSpeeds speeds;
    if (version >= 2 && version <= 4) {
        unsigned char bytes[8];
        if (!block.Read(bytes, sizeof bytes, position))
            return false;
        speeds.SetSpeed(0, At<uint16_t>(bytes, 0));
        speeds.SetSpeed(1, At<uint16_t>(bytes, 2));
        speeds.SetSpeed(3, At<uint16_t>(bytes, 4));
    } else if (version == 5) {
        unsigned char bytes[24];
        if (!block.Read(bytes, sizeof bytes, position))
            return false;
        const VTrainCategory categories[] = {7, 4, 0, 1, 3};
        for (size_t i = 0; i < 5; ++i) {
            const int32_t v = At<int32_t>(bytes, 4 * i);
            speeds.SetSpeed(categories[i], v < 0 ? VSpeed() : VSpeed(v));
        }
    } else if (version == 6) {
        VPackedSpeeds words{};
        static_assert(sizeof(words) == kPackedSpeedsSize);
        if (!block.Read(words.data(), kPackedSpeedsSize, position))
            return false;
        speeds.SetFromPacked(words);
    } else {
        speeds = VSpeeds(100, 80);
        speeds.SetSpeed(3, 60);
    }
    curve.SetSpeeds(speeds);
    return true;
}

// Sorted by frame, the first mark of a frame kept: what adding the marks one
// by one gives, in one sort instead of one per mark.
VCurveMarks SortedUnique(VCurveMarks marks)
{
    std::stable_sort(marks.begin(), marks.end(),
                     [](const VCurveMark& a, const VCurveMark& b) { return a.index < b.index; });
    marks.erase(std::unique(marks.begin(), marks.end(),
                            [](const VCurveMark& a, const VCurveMark& b) { return a.index == b.index; }),
                marks.end());
    return marks;
}

// The mark groups of one curve; marks go to the frames of their coordinates.
bool ReadMarkGroups(const VDataBlock& block, uint64_t& position, uint32_t groups, const VAbsCoordData& abs,
                    VCurve& curve)
{
    if (groups > block.Remaining(position) / kGroupHeaderSize)
        return false;
    VCurveMarks plan;
    VCurveMarks level;
    for (uint32_t g = 0; g < groups; ++g) {
        unsigned char header[kGroupHeaderSize];
        if (!block.Read(header, sizeof header, position))
            return false;
        const uint32_t marks = At<uint32_t>(header, 12);
        if (marks > block.Remaining(position) / kMarkRecordSize)
            return false;
        for (uint32_t m = 0; m < marks; ++m) {
            unsigned char record[kMarkRecordSize];
            if (!block.Read(record, sizeof record, position))
                return false;
            const int32_t kind = At<int32_t>(record, 4);
            const double value = At<float>(record, 16);
            const uint64_t index = abs.FindIndex(At<double>(record, 20), true);
            // A coordinate that is no number has no frame.
            if (index == VAbsCoordData::npos)
                continue;
            if (kind == 0)
                plan.push_back(VCurveMark{index, value});
            else if (kind == 1)
                level.push_back(VCurveMark{index, value});
        }
    }
    curve.SetPlanMarks(SortedUnique(std::move(plan)));
    curve.SetLevelMarks(SortedUnique(std::move(level)));
    return true;
}

// An odd letter in a comment must not cost the list its curves.
std::wstring DecodeComment(const std::string& text)
{
    return TextToWStringLenient(text);
}

// The comment: a zero-terminated narrow text within its 260 bytes, UTF-8
// when it is valid UTF-8, else CP1251.
bool ReadComment(const VDataBlock& block, uint64_t& position, VCurve& curve)
{
    char bytes[kCommentSize];
    if (!block.Read(bytes, sizeof bytes, position))
        return false;
    const std::string text(bytes, strnlen(bytes, sizeof bytes));
    curve.SetModelComment(DecodeComment(text));
    return true;
}

bool ReadOlder(const VDataBlock& block, const VAbsCoordData& abs, VCurveList& list)
{
    const bool model = block.GetTypeCode() == kModelCurvesBlockType;
    const uint64_t version = block.HasValue() ? block.GetValue() : 0;
    const uint64_t count = block.GetRecordCount();
    uint64_t position = 0;
    if (count > block.Remaining(position) / kCurveHeaderSize || abs.GetCount() == 0)
        return false;
    list.Clear();
    std::wstring message;
    for (uint64_t k = 0; k < count; ++k) {
        unsigned char header[kCurveHeaderSize];
        if (!block.Read(header, sizeof header, position))
            return false;
        const uint32_t groups = At<uint32_t>(header, 8);
        VCurve curve;
        if (model && !ReadModelPart(block, position, version, curve))
            return false;
        if (!ReadMarkGroups(block, position, groups, abs, curve))
            return false;
        if (model && version >= 4 && !ReadComment(block, position, curve))
            return false;
        if (curve.IsLevelConsistent(true))
            list.Add(curve);
        else
            message += L"Кривая " + std::to_wstring(k + 1) + L" пропущена: некорректная разметка\n";
    }
    list.SetLoaded(message);
    return true;
}

}  // namespace

void SaveCurveListToTree(const VCurveList& list, VDataTree& tree)
{
    tree.SetRecCount(static_cast<int64_t>(list.GetCount()));
    for (uint64_t i = 0; i < list.GetCount(); ++i)
        list.GetItem(i).Save(tree, i, std::wstring());
}

bool LoadCurveListFromTree(const VDataTree& tree, VCurveList& list)
{
    list.Clear();
    const int64_t count = tree.GetRecCount();
    // Every curve and every mark writes entries of its own: more curves, or
    // more marks in all, than the tree has entries is damage, and must not
    // make us allocate.
    if (count > 0 && static_cast<uint64_t>(count) > tree.GetCount()) {
        Fail(list);
        return false;
    }
    uint64_t marks = 0;
    for (int64_t i = 0; i < count; ++i) {
        for (const wchar_t* key : {L"planMark.recCount", L"levelMark.recCount"})
            marks += static_cast<uint64_t>(std::clamp<int64_t>(
                tree.GetInt64(VDataTree::MakeListKey(std::wstring(), static_cast<uint64_t>(i), key), 0), 0,
                static_cast<int64_t>(tree.GetCount()) + 1));
        if (marks > tree.GetCount()) {
            Fail(list);
            return false;
        }
    }
    for (int64_t i = 0; i < count; ++i) {
        VCurve curve;
        if (!curve.Load(tree, static_cast<uint64_t>(i), std::wstring())) {
            Fail(list);
            return false;
        }
        list.Add(curve);
    }
    list.SetLoaded(VDataStatusText::Ok);
    return true;
}

bool StoreCurveListToBlock(const VCurveList& list, VDataBlock& block, int32_t blockType)
{
    if (list.GetCount() == 0)
        return false;
    VDataTree tree;
    SaveCurveListToTree(list, tree);
    return StoreDataTreeToBlock(tree, block, blockType);
}

bool ReadCurveListBlock(const VDataBlock& block, const VAbsCoordData& abs, VCurveList& list)
{
    if (!HoldsTree(block))
        return ReadOlderCurveListBlock(block, abs, list);
    VDataTree tree;
    if (!ReadDataTreeFromBlock(tree, block)) {
        Fail(list);
        return false;
    }
    if (!LoadCurveListFromTree(tree, list))
        return false;
    // The tree keeps its marks as point indices. A mark at or past the ride's
    // last point (a damaged block) would have every reader of the curve look
    // past the coordinates: such a curve is dropped as the older form drops
    // a curve it cannot use, and the list says which.
    const uint64_t points = abs.GetCount();
    const auto onRide = [points](const VCurveMarks& marks) {
        return std::all_of(marks.begin(), marks.end(), [points](const VCurveMark& m) { return m.index < points; });
    };
    std::vector<VCurve>& items = list.GetItems();
    std::wstring message;
    size_t kept = 0;
    for (size_t k = 0; k < items.size(); ++k) {
        if (onRide(items[k].GetPlanMarks()) && onRide(items[k].GetLevelMarks())) {
            if (kept != k)
                items[kept] = std::move(items[k]);
            ++kept;
        } else {
            message += L"Кривая " + std::to_wstring(k + 1) + L" пропущена: некорректная разметка\n";
        }
    }
    items.resize(kept);
    list.SetLoaded(message);
    return true;
}

bool ReadOlderCurveListBlock(const VDataBlock& block, const VAbsCoordData& abs, VCurveList& list)
{
    try {
        if (ReadOlder(block, abs, list))
            return true;
    } catch (const std::exception& e) {
        // Nothing in the reader is meant to throw; whatever does is a failed read.
        VLog::Instance().Write(VLogRecord(L"Список кривых: " + Utf8ToWString(e.what()), VLOG_ERROR));
    }
    Fail(list);
    return false;
}
