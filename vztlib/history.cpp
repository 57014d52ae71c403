/*
 * Keeps a data file's history of operations as a list of records and moves it to and from the
 * file's HISTORY block. Save lays each record out as eight little-endian u16 time fields, the i32
 * code, the u32 length and bytes of the UTF-8 text, then the u32 length and bytes of the attached
 * data. Load reads that layout through a byte reader bounded by the block's stored size, and takes
 * the records only when the whole payload parses into exactly the announced count. After one
 * successful Load, later calls return true without reading.
 */
#include "vztlib/history.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "vztlib/bytes.h"
#include "vztlib/datafile.h"
#include "vztlib/datalog.h"

namespace {

// A byte that CP1251 leaves undefined makes the converter throw; here it is
// the damage of the block that holds it.
bool DecodeHistoryText(const std::string& bytes, std::wstring& text)
{
    try {
        text = TextToWString(bytes);
        return true;
    } catch (const std::runtime_error&) {
        // On failure the text is emptied, so no part of a damaged record's text is kept.
        text.clear();
        return false;
    }
}

}  // namespace

namespace {

void PutU16(std::vector<unsigned char>& out, uint16_t v)
{
    // Low byte first, so 0x1234 is stored as 0x34 then 0x12.
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void PutU32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A reader over the stored bytes that never reads past them.
class VByteReader {
public:
    VByteReader(const unsigned char* p, uint64_t n) : p_(p), n_(n) {}
    uint64_t Left() const { return n_ - pos_; }
    uint32_t U32()
    {
        // Zeroed first: a read that runs short fills only the bytes that were left, so the value
        // is made of those bytes and zeros, and Overran reports it.
        unsigned char b[4] = {};
        Take(b, 4);
        return vzt_bytes::LoadU32(b);
    }
    uint16_t U16()
    {
        unsigned char b[2] = {};
        Take(b, 2);
        return vzt_bytes::LoadU16(b);
    }
    // Whether a read asked for more bytes than were left.
    bool Overran() const { return overran_; }
    // Up to n bytes: what is left when fewer are there.
    uint64_t Take(void* out, uint64_t n)
    {
        // Never more than is left, so pos_ stays within n_ and Left cannot wrap.
        uint64_t k = std::min(n, Left());
        // Sticky: once one read falls short the flag stays set for the rest of the parse.
        overran_ = overran_ || k < n;
        if (k)
            std::memcpy(out, p_ + pos_, static_cast<size_t>(k));
        pos_ += k;
        return k;
    }

private:
    const unsigned char* p_;
    uint64_t n_;
    uint64_t pos_ = 0;
    bool overran_ = false;
};

}  // namespace

void VOperationRecord::SetData(const void* bytes, uint64_t size)
{
    auto* b = static_cast<const unsigned char*>(bytes);
    data.assign(b, b + size);
}

VHistory::~VHistory()
{
    records_.clear();
    status_ = VDataStatusText::NotLoaded;
}

VOperationRecord& VHistory::GetItem(uint64_t index)
{
    // Both overloads throw instead of reading past the list.
    if (index >= records_.size())
        throw std::out_of_range("VHistory::GetItem");
    return records_[index];
}

const VOperationRecord& VHistory::GetItem(uint64_t index) const
{
    if (index >= records_.size())
        throw std::out_of_range("VHistory::GetItem");
    return records_[index];
}

void VHistory::Add(const std::wstring& text)
{
    Add(0, text);
}

void VHistory::Add(int code, const std::wstring& text)
{
    VOperationRecord r;
    r.code = code;
    r.text = text;
    records_.push_back(std::move(r));
    // The time is stamped once the record is already in the list, as a default-constructed VTime
    // rather than the field's VTime::Zero() start.
    records_.back().time = VTime();
}

bool VHistory::Load(VBaseDataFile& file, int)
{
    // Load appends to the records it finds, so a second read of the block would add every record
    // again; the flag returns early instead.
    if (loaded_)
        return true;
    if (!file.IsOpen())
        return false;
    const uint64_t index = file.FindBlock(kBlockType, 0);
    if (index == VBaseDataFile::npos)
        return false;
    const VDataFileBlockEntry* entry = nullptr;
    try {
        entry = file.LoadBlock(index);
    } catch (const VException& e) {
        // Listed by the scan but not whole on disk: a damaged block.
        WriteDataLog(1, e.GetDescription() + L" [" + std::to_wstring(kBlockType) + L"]: " + file.GetFileName());
        status_ = VDataStatusText::BlockUnavailable;
        return false;
    }
    if (!entry || !entry->header)
        return false;
    // The reader is bounded by the header's stored size, so no length inside a record can lead it
    // past the block.
    const uint64_t stored = vzt_bytes::LoadU32(entry->header + block_header::StoredSize);
    const uint32_t announced = vzt_bytes::LoadU32(entry->header + block_header::RecordCount);
    // The count lies outside the checksum: records that do not fill the
    // stored bytes exactly mean a damaged block, and none of it is taken.
    VByteReader in(entry->data, stored);
    std::vector<VOperationRecord> read;
    bool whole = true;
    bool undecodable = false;
    // Each record takes at least 28 bytes: 16 of time, 4 of code, 4 of text length and 4 of data
    // length. One record with the text "ok" and no data takes 30 bytes, so a block announcing one
    // such record must store exactly 30.
    for (uint32_t k = 0; k < announced && whole; ++k) {
        VOperationRecord r;
        uint16_t t[8];
        for (auto& v : t)
            v = in.U16();
        r.time.year = t[0];
        r.time.month = t[1];
        r.time.dayOfWeek = t[2];
        r.time.day = t[3];
        r.time.hour = t[4];
        r.time.minute = t[5];
        r.time.second = t[6];
        r.time.millisecond = t[7];
        r.code = static_cast<int32_t>(in.U32());
        const uint64_t textLength = in.U32();
        // The text and the data-length word after it must both fit; textLength is at most 2^32-1,
        // so adding 4 cannot overflow. A time or code read that ran short also fails here, because
        // the reader is then empty.
        whole = in.Left() >= textLength + 4;
        if (!whole)
            break;
        std::string text(static_cast<size_t>(textLength), '\0');
        in.Take(text.data(), textLength);
        if (!DecodeHistoryText(text, r.text)) {
            undecodable = true;
            break;
        }
        const uint64_t dataLength = in.U32();
        whole = in.Left() >= dataLength && !in.Overran();
        if (!whole)
            break;
        r.data.resize(static_cast<size_t>(dataLength));
        in.Take(r.data.data(), dataLength);
        read.push_back(std::move(r));
    }
    // An unreadable text rejects the whole block, with its own log line that names the file.
    if (undecodable) {
        WriteDataLog(1, std::wstring(VDataStatusText::BadRecord) + L" [" + std::to_wstring(kBlockType) +
                            L"]: текст записи не читается, " + file.GetFileName());
        file.UnloadBlock(index);
        status_ = VDataStatusText::BadRecord;
        return false;
    }
    // The records must fill the stored bytes exactly: leftover bytes log a bad record, running out
    // logs an unexpected end; the status is BadRecord either way, and records_ is left as it was.
    if (!whole || in.Left() != 0) {
        WriteDataLog(1, std::wstring(whole ? VDataStatusText::BadRecord : VDataStatusText::UnexpectedEnd) + L" [" +
                            std::to_wstring(kBlockType) + L"]");
        file.UnloadBlock(index);
        status_ = VDataStatusText::BadRecord;
        return false;
    }
    // Only once the whole block has parsed are the records appended behind the ones already held.
    for (auto& r : read)
        records_.push_back(std::move(r));
    loaded_ = true;
    status_ = VDataStatusText::Ok;
    file.UnloadBlock(index);
    return true;
}

bool VHistory::Save(VBaseDataFile& file)
{
    std::vector<unsigned char> stream;
    for (const auto& r : records_) {
        const VTime& t = r.time;
        // The same field order Load reads them in.
        for (uint16_t v : {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.millisecond})
            PutU16(stream, v);
        PutU32(stream, static_cast<uint32_t>(r.code));
        const std::string text = WStringToUtf8(r.text);
        // The stored length is the UTF-8 byte count, not the character count.
        PutU32(stream, static_cast<uint32_t>(text.size()));
        stream.insert(stream.end(), text.begin(), text.end());
        PutU32(stream, static_cast<uint32_t>(r.data.size()));
        stream.insert(stream.end(), r.data.begin(), r.data.end());
    }
    VDataBlock block;
    // The records vary in length, so the record size is 0; the record count is the number of
    // records and the tag is 1.
    if (!block.Allocate(kBlockType, VDataElementType::Untyped, stream.size(), records_.size(), 0, 1, false, false))
        return false;
    std::memcpy(block.GetWritablePayload(), stream.data(), stream.size());
    return WriteDataBlock(block, file);
}
