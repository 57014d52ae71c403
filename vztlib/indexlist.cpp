/*
 * Loads and saves lists of frame-indexed items kept as blocks of a data file. One block form is a
 * flat array of 8-byte records, each a u32 frame index and a 32-bit word; each list gives the
 * word's meaning as a decode or encode lambda to the shared ReadRecords and WriteRecords
 * templates, which work on the list's own fields through a ListState. The other form is a keyed
 * data tree of "<i>.index", "<i>.value", "<i>.corrupt" and "recCount", written straight into a
 * block by VDataTreeBlockWriter and read back with ReadDataTreeFromBlock; VZazorList and VUgonList
 * read a block that has a value in this form. Pictures keep their own layout.
 */
#include "vztlib/indexlist.h"

#include <algorithm>
#include <cstring>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "platform/memorypages.h"
#include "vztlib/bytes.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/datalog.h"
#include "vztlib/datatreefile.h"
#include "vztlib/pictureio.h"

namespace {

// Every record-form item is a u32 frame index followed by a u32 word.
constexpr uint64_t kRecordSize = 8;
// Tag of the record-form blocks and the picture block.
constexpr int32_t kListTag = 1;

// The frame index of item i of a list's tree form. The block form holds a
// frame index in 32 bits; a tree value outside that (a negative one among
// them) is no frame, and would overflow where indexes are added.
bool ReadTreeFrameIndex(const VDataTree& tree, const std::wstring& key, uint64_t& index)
{
    // A missing key reads as 0, which is frame 0. A value of -1 or 4294967296 is logged and its
    // item skipped; 4294967295 is accepted.
    const int64_t raw = tree.GetInt64(key, 0);
    if (raw < 0 || raw > static_cast<int64_t>(UINT32_MAX)) {
        WriteDataLog(1, L"Некорректный номер кадра " + std::to_wstring(raw) + L" в записи " + key + L", запись пропущена");
        return false;
    }
    index = static_cast<uint64_t>(raw);
    return true;
}

// The load state of a list, as its loaders change it.
template <class T>
struct ListState {
    // References, not copies: the templates set the owning list's items, frame count, loaded flag
    // and status directly, so a ListState must not outlive its list.
    std::vector<T>& items;
    uint64_t& kadrCount;
    bool& loaded;
    std::wstring& status;
};

void ReleaseAndClear(VDataBlock& block, VBaseDataFile& file, int typeCode)
{
    // The file's copy of the block is released before the block is cleared; each load path calls
    // this once it is done with the payload.
    block.ReleaseFileBlock(file, typeCode);
    block.Clear();
}


float BitsToFloat(uint32_t bits)
{
    float value;
    // The stored word is the float's bit pattern, so the copy gives back exactly the saved value.
    std::memcpy(&value, &bits, 4);
    return value;
}

// The count of a list stored in a tree is trusted only as far as the tree
// can hold that many items: a damaged count must not make millions of them.
bool IsPlausibleCount(const VDataTree& tree, int64_t count)
{
    // Each item takes three values and the tree also holds recCount, so a real count is well below
    // the tree's size; a count of 1000000 from a tree of 30 values is refused before any room is
    // reserved or any item read.
    return count >= 0 && static_cast<uint64_t>(count) <= tree.GetCount();
}

// Reads the 8-byte records of a list block after its load: u32 frame index
// and a 32-bit word. Records at or past the frame count are dropped.
template <class T, class Decode>
bool ReadRecords(ListState<T> s, VDataBlock& block, VBaseDataFile& file, int typeCode, uint64_t frameCount,
                 Decode decode)
{
    const uint64_t count = block.GetRecordCount();
    // count is checked against size / 8 before it is multiplied, so count * 8 cannot wrap; a
    // 24-byte payload passes only with record size 8 and a count of 3.
    if (block.GetRecordSize() != kRecordSize || count > block.GetSize() / kRecordSize ||
        count * kRecordSize != block.GetSize() || !block.GetPayload()) {
        ReleaseAndClear(block, file, typeCode);
        s.status = VDataStatusText::BadVersionOrRecordSize;
        return false;
    }
    const unsigned char* p = block.GetPayload();
    for (uint64_t i = 0; i < count; ++i, p += kRecordSize) {
        const uint32_t frame = vzt_bytes::LoadU32(p);
        // Items at or past the frame count are dropped, so a frame count of 0 drops them all.
        if (frame >= frameCount)
            continue;
        T item;
        item.index = frame;
        decode(item, vzt_bytes::LoadU32(p + 4));
        s.items.push_back(item);
    }
    // The list takes the caller's frame count, not anything stored in the block.
    s.kadrCount = frameCount;
    ReleaseAndClear(block, file, typeCode);
    s.status = VDataStatusText::Ok;
    s.loaded = true;
    return true;
}

// Writes the items as 8-byte records (frame index and a word), or removes
// the block of the type for an empty list.
template <class T, class Encode>
bool WriteRecords(ListState<T> s, VBaseDataFile& file, int typeCode, Encode encode)
{
    // An unloaded list holds no items, and saving it would delete the file's block; it is refused
    // instead.
    if (!s.loaded) {
        s.status = VDataStatusText::NotLoaded;
        return false;
    }
    if (s.items.empty()) {
        // An empty list is stored as no block of the type at all.
        file.DeleteBlocksOfType(typeCode);
        s.status = VDataStatusText::Ok;
        return true;
    }
    const uint64_t n = s.items.size();
    VDataBlock block;
    // Record size 8 and the list tag; the payload is exactly n × 8 bytes, the size ReadRecords
    // demands on load.
    if (!block.Allocate(typeCode, VDataElementType::Untyped, n * kRecordSize, n, kRecordSize, kListTag, false,
                        false)) {
        s.status = block.GetStatus();
        return false;
    }
    unsigned char record[kRecordSize];
    uint64_t position = 0;
    for (const T& item : s.items) {
        // Frame indexes come from u32 records or from ReadTreeFrameIndex, which keeps them within
        // 32 bits, so the cast keeps a loaded list's indexes whole.
        vzt_bytes::StoreU32(record, static_cast<uint32_t>(item.index));
        vzt_bytes::StoreU32(record + 4, encode(item));
        block.Write(record, kRecordSize, position);
    }
    const bool ok = WriteDataBlock(block, file);
    s.status = ok ? VDataStatusText::Ok : VDataStatusText::CannotWriteBlock;
    return ok;
}

std::wstring Key(uint64_t i, const wchar_t* field)
{
    // No prefix, so the keys are the top-level item keys the loaders read.
    return VDataTree::MakeListKey(std::wstring(), i, field);
}

// The keyed form of a gap or creep list: "<i>.index", "<i>.value",
// "<i>.corrupt" (an integer 0 or 1) of each item, then "recCount".
// The bytes WriteItemKeys lays out for `count` items (their names as
// "<i>.index", "<i>.value", "<i>.corrupt", each field with its 8-byte head,
// each value 12 bytes), and "recCount": room reserved at once.
size_t ItemKeyBytes(size_t count)
{
    // Each item costs 80 bytes plus three copies of its digits: 12 items give 10 × 83 + 2 × 86 +
    // 28 = 1030 bytes.
    constexpr size_t kFixed = 3 * (8 + 1 + 12) + 5 + 5 + 7;  // all but the digits
    size_t bytes = 8 + 8 + 12;                                // "recCount"
    size_t digits = 1;
    // Each pass covers the indexes with one more digit, 0 to 9, then 10 to 99, and so on, until
    // count is reached.
    for (size_t low = 0, high = 10; low < count; low = high, high *= 10, ++digits)
        bytes += (std::min(count, high) - low) * (kFixed + 3 * digits);
    return bytes;
}

template <class T>
void WriteItemKeys(VDataValueSink& sink, const std::vector<T>& items)
{
    // One key string is reused for every name, so its storage serves all of them.
    std::wstring key;
    for (uint64_t i = 0; i < items.size(); ++i) {
        const std::wstring prefix = std::to_wstring(i) + L'.';
        key.assign(prefix).append(L"index");
        sink.SetInt64(key, static_cast<int64_t>(items[i].index));
        key.assign(prefix).append(L"value");
        sink.SetDouble(key, items[i].value);
        key.assign(prefix).append(L"corrupt");
        sink.SetInt64(key, items[i].corrupt ? 1 : 0);
    }
    // recCount goes last; the writer also makes it the block's value, and a block with a value is
    // what the loaders read in the keyed form.
    sink.SetInt64(L"recCount", static_cast<int64_t>(items.size()));
}

}  // namespace

bool VOpMark::SetFromButtons(uint16_t buttons, uint64_t frameIndex)
{
    // The frame index is set even when the call returns false.
    index = frameIndex;
    flags.FromFrameWord(buttons);
    return flags.AnyAfterFirst();
}

// ---------------------------------------------------------------------------
// Rail gaps

bool VZazorList::Load(VBaseDataFile& file, int typeCode)
{
    // Without outside flags, the older per-frame form uses the corrupt flags stored with the
    // values.
    return LoadAny(file, typeCode, nullptr);
}

bool VZazorList::LoadWithCorrupt(VBaseDataFile& file, int typeCode, const std::shared_ptr<VParameterCorrupt>& flags)
{
    return LoadAny(file, typeCode, &flags);
}

bool VZazorList::LoadAny(VBaseDataFile& file, int typeCode, const std::shared_ptr<VParameterCorrupt>* flags)
{
    if (loaded_)
        return true;
    VDataBlock block;
    if (!block.Load(file, typeCode, false))
        return false;

    if (block.HasValue()) {
        VDataTree tree;
        const bool read = ReadDataTreeFromBlock(tree, block);
        // Released before the tree is checked, so the block is freed when the read fails too.
        ReleaseAndClear(block, file, typeCode);
        const int64_t count = tree.GetRecCount();
        // A tree that did not read whole, or whose count is negative or larger than its number of
        // values, rejects the whole list.
        if (!read || !IsPlausibleCount(tree, count)) {
            status_ = VDataStatusText::BadRecord;
            return false;
        }
        items_.clear();
        for (int64_t i = 0; i < count; ++i) {
            try {
                VZazor item;
                // An index outside 32 bits skips only that item.
                if (!ReadTreeFrameIndex(tree, Key(i, L"index"), item.index))
                    continue;
                item.value = static_cast<float>(tree.GetDouble(Key(i, L"value"), 0));
                // Any standard exception here, CheckZazorValue's among them, is logged and skips
                // that one item; the rest of the list still loads.
                CheckZazorValue(item.value);
                // Read as a bool, while VUgonList reads the same 0 or 1 as an integer.
                item.corrupt = tree.GetBool(Key(i, L"corrupt"), false);
                items_.push_back(item);
            } catch (const std::exception& e) {
                WriteDataLog(1, Utf8ToWString(e.what()));
            }
        }
        // The frame count comes from the tree's "kadrCount", 0 when it is absent.
        kadrCount_ = static_cast<uint64_t>(tree.GetInt64(L"kadrCount", 0));
        // A list read whole is loaded, also when it holds no gap.
        loaded_ = true;
        status_ = VDataStatusText::Ok;
        return true;
    }

    // Older files: one value per frame.
    ReleaseAndClear(block, file, typeCode);
    // A block without a value holds one value per frame; it is released and read again as a
    // parameter.
    VParameter values;
    if (!values.Load(file, typeCode)) {
        status_ = values.GetStatus();
        return false;
    }
    try {
        return flags ? FromFrameValuesWithCorrupt(values, *flags) : FromFrameValues(values);
    } catch (const std::out_of_range&) {
        // Corrupt flags shorter than the values: a damaged file.
        Reset();
        status_ = VDataStatusText::BadRecord;
        return false;
    }
}

bool VZazorList::Save(VBaseDataFile& file, int typeCode) const
{
    if (!loaded_)
        return false;
    // The block is laid out directly: a tree of three named values a gap,
    // made only to be written, was most of what a long ride's save cost in
    // time and memory (a gap stream may change on every frame).
    VDataTreeBlockWriter writer;
    // 29 bytes for "kadrCount" (an 8-byte head, 9 characters, a 12-byte value) ahead of the items.
    writer.Reserve(8 + 9 + 12 + ItemKeyBytes(items_.size()));  // with "kadrCount"
    // Written before the items, so the stored list also keeps its frame count; an empty list is
    // still written, and it loads as an empty loaded list.
    writer.SetInt64(L"kadrCount", static_cast<int64_t>(kadrCount_));
    WriteItemKeys(writer, items_);
    VDataBlock block;
    return writer.Store(block, typeCode) && WriteDataBlock(block, file);
}

bool VZazorList::FromFrameValues(const VParameter& values)
{
    return FromFrameValuesWithCorrupt(values, values.GetCorruptFlags());
}

bool VZazorList::FromFrameValuesWithCorrupt(const VParameter& values, const std::shared_ptr<VParameterCorrupt>& flags)
{
    // Null or empty flags mark no frame as corrupt.
    return FromValues(values.GetData(), [&flags](uint64_t i) { return flags && !flags->Empty() && flags->Get(i); });
}

bool VZazorList::FromFrameValues(const std::vector<float>& values, const std::vector<bool>& corrupt)
{
    // Frames past the end of corrupt count as not corrupt.
    return FromValues(values, [&corrupt](uint64_t i) { return i < corrupt.size() && corrupt[i]; });
}

template <class CorruptAt>
bool VZazorList::FromValues(const std::vector<float>& v, CorruptAt corruptAt)
{
    // Counted first: a gap stream may change on every frame, and a list
    // grown item by item would move its items again and again.
    const auto starts = [&v](auto each) {
        // An item starts at each frame whose value is non-negative and differs from the frame
        // before; starting from -1 makes the first non-negative frame count. For {-1, 3, 3, 5, -1,
        // 5} items start at frames 1, 3 and 5, the last because it follows a -1. A NaN never
        // starts an item.
        float previous = -1.0f;
        for (uint64_t i = 0; i < v.size(); ++i) {
            if (v[i] >= 0 && v[i] != previous)
                each(i);
            previous = v[i];
        }
    };
    size_t count = 0;
    starts([&count](uint64_t) { ++count; });
    // Items are appended to what items_ already holds, and kadrCount_ becomes the number of
    // frames.
    items_.reserve(items_.size() + count);
    // The reserved room past the current items goes to the platform before the second pass fills
    // it.
    platform::PrepareWritablePages(items_.data() + items_.size(), count * sizeof(VZazor));
    starts([&](uint64_t i) {
        VZazor item;
        item.index = i;
        item.value = v[i];
        item.corrupt = corruptAt(i);
        items_.push_back(item);
    });
    kadrCount_ = v.size();
    status_ = VDataStatusText::Ok;
    loaded_ = true;
    return true;
}

bool VZazorList::IsCorrupt(uint64_t position) const
{
    // position is a place in the list, not a frame index; a place past the end is not corrupt.
    return position < items_.size() && items_[position].corrupt;
}

// ---------------------------------------------------------------------------
// Creep, beacons, sleepers

bool VUgonList::Load(VBaseDataFile& file, int typeCode, uint64_t frameCount)
{
    if (loaded_)
        return true;
    // Reset runs before reading, even when the load then fails.
    Reset();
    VDataBlock block;
    if (!block.Load(file, typeCode, false)) {
        status_ = block.GetStatus();
        return false;
    }
    ListState<VUgon> state{items_, kadrCount_, loaded_, status_};
    if (!block.HasValue()) {
        // A block without a value holds records: the word is the value's float bits, and no item
        // is corrupt.
        return ReadRecords(state, block, file, typeCode, frameCount, [](VUgon& item, uint32_t word) {
            item.value = BitsToFloat(word);
            item.corrupt = false;
        });
    }
    VDataTree tree;
    const bool read = ReadDataTreeFromBlock(tree, block);
    ReleaseAndClear(block, file, typeCode);
    const int64_t count = tree.GetRecCount();
    if (!read || !IsPlausibleCount(tree, count)) {
        status_ = VDataStatusText::BadRecord;
        return false;
    }
    // count was bounded by IsPlausibleCount, so the reservation stays within the tree's size.
    items_.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        VUgon item;
        if (!ReadTreeFrameIndex(tree, Key(i, L"index"), item.index))
            continue;
        item.value = static_cast<float>(tree.GetDouble(Key(i, L"value"), 0));
        item.corrupt = tree.GetInt64(Key(i, L"corrupt"), 0) != 0;
        items_.push_back(item);
    }
    // The frame count comes from the caller; unlike record items, tree items are not checked
    // against it.
    kadrCount_ = frameCount;
    status_ = VDataStatusText::Ok;
    loaded_ = true;
    return true;
}

bool VUgonList::Save(VBaseDataFile& file, int typeCode)
{
    if (!loaded_) {
        status_ = VDataStatusText::NotLoaded;
        return false;
    }
    if (items_.empty()) {
        file.DeleteBlocksOfType(typeCode);
        status_ = VDataStatusText::Ok;
        return true;
    }
    // Always saved in the keyed form, so a list loaded from records is written back keyed; no
    // frame count is stored, as Load takes it from the caller.
    VDataTreeBlockWriter writer;
    writer.Reserve(ItemKeyBytes(items_.size()));
    WriteItemKeys(writer, items_);
    VDataBlock block;
    const bool ok = writer.Store(block, typeCode) && WriteDataBlock(block, file);
    status_ = ok ? VDataStatusText::Ok : VDataStatusText::CannotWriteBlock;
    return ok;
}

// ---------------------------------------------------------------------------
// Record-form lists

namespace {

// Load of a list kept only as 8-byte records.
template <class T, class Decode>
bool LoadRecordList(ListState<T> s, VBaseDataFile& file, int typeCode, uint64_t frameCount, Decode decode)
{
    VDataBlock block;
    if (!block.Load(file, typeCode, false)) {
        s.status = block.GetStatus();
        return false;
    }
    // These lists have no keyed form, so a block with a value is still read as records.
    return ReadRecords(s, block, file, typeCode, frameCount, decode);
}

}  // namespace

bool VMagZazorList::Load(VBaseDataFile& file, int typeCode, uint64_t frameCount)
{
    if (loaded_)
        return true;
    Reset();
    return LoadRecordList(ListState<VMagZazor>{items_, kadrCount_, loaded_, status_}, file, typeCode, frameCount,
                          [](VMagZazor& item, uint32_t word) {
                              // Bit 0 is first and bit 1 second; other bits are dropped and not
                              // written back.
                              item.first = (word & 1) != 0;
                              item.second = (word & 2) != 0;
                          });
}

bool VMagZazorList::Save(VBaseDataFile& file, int typeCode)
{
    return WriteRecords(ListState<VMagZazor>{items_, kadrCount_, loaded_, status_}, file, typeCode,
                        [](const VMagZazor& item) -> uint32_t {
                            return (item.first ? 1u : 0u) | (item.second ? 2u : 0u);
                        });
}

bool VOpMarkList::Load(VBaseDataFile& file, int typeCode, uint64_t frameCount)
{
    if (loaded_)
        return true;
    Reset();
    return LoadRecordList(ListState<VOpMark>{items_, kadrCount_, loaded_, status_}, file, typeCode, frameCount,
                          [](VOpMark& item, uint32_t word) {
                              // Only the low 16 bits of the word are used.
                              item.flags.FromFileWord(static_cast<uint16_t>(word & 0xFFFF));
                          });
}

bool VOpMarkList::Save(VBaseDataFile& file, int typeCode)
{
    return WriteRecords(ListState<VOpMark>{items_, kadrCount_, loaded_, status_}, file, typeCode,
                        [](const VOpMark& item) -> uint32_t { return item.flags.ToFileWord(); });
}

bool VSpalaMarkerList::Load(VBaseDataFile& file, int typeCode, uint64_t frameCount)
{
    if (loaded_)
        return true;
    Reset();
    return LoadRecordList(ListState<VSpalaMarker>{items_, kadrCount_, loaded_, status_}, file, typeCode, frameCount,
                          [](VSpalaMarker& item, uint32_t word) { item.value = static_cast<int32_t>(word); });
}

bool VSpalaMarkerList::Save(VBaseDataFile& file, int typeCode)
{
    return WriteRecords(ListState<VSpalaMarker>{items_, kadrCount_, loaded_, status_}, file, typeCode,
                        [](const VSpalaMarker& item) -> uint32_t { return static_cast<uint32_t>(item.value); });
}

// ---------------------------------------------------------------------------
// Pictures

bool VPictureList::Load(VBaseDataFile& file, int typeCode)
{
    if (loaded_)
        return true;
    VDataBlock block;
    // A block that loads but is not valid is reported as missing.
    if (!block.Load(file, typeCode, false) || !block.IsValid()) {
        status_ = VDataStatusText::BlockMissing;
        return false;
    }
    uint64_t position = 0;
    for (uint64_t i = 0; i < block.GetRecordCount(); ++i) {
        VPicture picture;
        // A single unreadable picture fails the load with BadRecord.
        if (!ReadPictureFromBlock(picture, block, position)) {
            ReleaseAndClear(block, file, typeCode);
            status_ = VDataStatusText::BadRecord;
            return false;
        }
        items_.push_back(std::move(picture));
        loaded_ = true;
    }
    ReleaseAndClear(block, file, typeCode);
    status_ = VDataStatusText::Ok;
    return true;
}

bool VPictureList::Save(VBaseDataFile& file, int typeCode)
{
    // Only pictures with an image are stored; the size, the record count and the write loop skip
    // the same empty ones, so they agree.
    const uint64_t size = GetBlockSize();
    // With nothing to store, the type's blocks are deleted rather than written empty.
    if (size == 0) {
        file.DeleteBlocksOfType(typeCode);
        status_ = VDataStatusText::Ok;
        return true;
    }
    uint64_t count = 0;
    for (const VPicture& p : items_)
        count += p.image.empty() ? 0 : 1;
    VDataBlock block;
    if (!block.Allocate(typeCode, VDataElementType::Untyped, size, count, 0, kListTag, false, false)) {
        status_ = VDataStatusText::CannotCreateBlock;
        return false;
    }
    uint64_t position = 0;
    for (const VPicture& p : items_) {
        // A picture that cannot be laid out stops the save before the file is touched.
        if (!p.image.empty() && !WritePictureToBlock(p, block, position)) {
            status_ = VDataStatusText::CannotCreateBlock;
            return false;
        }
    }
    const bool ok = WriteDataBlock(block, file);
    status_ = ok ? VDataStatusText::Ok : VDataStatusText::CannotWriteBlock;
    return ok;
}

int64_t VPictureList::Find(uint64_t frameIndex, int32_t channel) const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        // The item's frame index is compared as 32 unsigned bits, so a frameIndex at or above 2^32
        // never matches; the first match wins.
        if (static_cast<uint32_t>(items_[i].frameIndex) == frameIndex && items_[i].channel == channel)
            return static_cast<int64_t>(i);
    }
    return -1;
}

uint64_t VPictureList::GetBlockSize() const
{
    uint64_t size = 0;
    for (const VPicture& p : items_) {
        // Only pictures with an image count, the same ones Save writes.
        if (!p.image.empty())
            size += p.GetBlockSize();
    }
    return size;
}
