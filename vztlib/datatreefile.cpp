// The stored forms of a data tree: a block of the data file, a "MultiData000"
// file, and HTML or separated-text tables.
#include "vztlib/datatreefile.h"

#include <cstring>
#include <iomanip>
#include <stdexcept>

#include "baselib/debugoption.h"
#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/html.h"
#include "baselib/log.h"
#include "baselib/strlib.h"
#include "baselib/textescape.h"
#include "platform/memorypages.h"
#include "vztlib/bytes.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/paramtypes.h"
#include "vztlib/pictureio.h"

namespace {

constexpr char kSignature[] = "MultiData000";
constexpr size_t kSignatureSize = 12;
// The file head: the 12-byte signature, then a u32 entry count at offset 12, 16 bytes in all; the
// entries' payload follows it directly.
constexpr size_t kFileHeadSize = 16;

constexpr uint64_t kNumberFieldSize = 12;  // tag and 8 bytes

// Bytes one value takes in a payload, tag included. It must agree with what WriteValue writes for
// the same value, or StoreDataTreeToBlock gives up. 0 for an undefined value, which
// StoreDataTreeToBlock skips anyway.
uint64_t ValueSize(const VDataValue& v)
{
    switch (v.type) {
    case VDataValue::Double:
    case VDataValue::Int64:
    case VDataValue::WayCoord:
        return kNumberFieldSize;
    case VDataValue::String:
        return GetStringBlockSize(v.text);
    case VDataValue::Speeds:
        return kSpeedsFieldSize;
    case VDataValue::Time:
        return kTimeFieldSize;
    case VDataValue::Picture:
        return v.picture.GetBlockSize();
    default:
        return 0;
    }
}

// Stores the value as four bytes through vzt_bytes and advances the position; false when the block
// refuses the write.
bool PutU32(VDataBlock& block, uint32_t value, uint64_t& position)
{
    unsigned char b[4];
    vzt_bytes::StoreU32(b, value);
    return block.Write(b, 4, position);
}

// Writes one value field at the position. The numeric kinds get a 4-byte tag and 8 bytes; the
// other kinds go through the shared block writers, which write their own tag. An unknown type
// writes nothing and gives false.
bool WriteValue(const VDataValue& v, VDataBlock& block, uint64_t& position)
{
    switch (v.type) {
    case VDataValue::Double:
        // The tag goes through vzt_bytes, but the 8 bytes of the double or integer are written as
        // they lie in memory. ReadValue reads them back the same way.
        return PutU32(block, data_field_tag::Double, position) && block.Write(&v.real, 8, position);
    case VDataValue::Int64:
        return PutU32(block, data_field_tag::Int64, position) && block.Write(&v.integer, 8, position);
    case VDataValue::WayCoord: {
        unsigned char b[8];
        vzt_bytes::StoreI32(b, v.coordinate.km);
        // The metre field is copied bit for bit into a u32, so its four bytes go through the same
        // byte store as km.
        uint32_t metre;
        std::memcpy(&metre, &v.coordinate.m, 4);
        vzt_bytes::StoreU32(b + 4, metre);
        return PutU32(block, data_field_tag::WayCoord, position) && block.Write(b, 8, position);
    }
    case VDataValue::String:
        return WriteStringToBlock(v.text, block, position);
    case VDataValue::Speeds:
        return WriteSpeedsToBlock(v.speeds, block, position);
    case VDataValue::Time:
        return WriteTimeToBlock(v.time, block, position);
    case VDataValue::Picture:
        return WritePictureToBlock(v.picture, block, position);
    default:
        return false;
    }
}

// Reads the value that follows a name. False when the field does not lie
// whole inside the payload; an unknown tag gives an undefined value.
bool ReadValue(VDataValue& v, const VDataBlock& block, uint64_t& position)
{
    unsigned char tagBytes[4];
    // The tag is read through a copy of the position. The string, speeds, time and picture readers
    // start at the tag and read it again themselves. The numeric cases step past it by taking the
    // copy.
    uint64_t at = position;
    if (!block.Read(tagBytes, 4, at))
        return false;
    const uint32_t tag = vzt_bytes::LoadU32(tagBytes);
    switch (tag) {
    // Both text encodings are read into the same wide string.
    case data_field_tag::Utf8Text:
    case data_field_tag::Utf16Text:
        v.type = VDataValue::String;
        return ReadStringFromBlock(v.text, block, position);
    case data_field_tag::Speeds:
        v.type = VDataValue::Speeds;
        return ReadSpeedsFromBlock(v.speeds, block, position);
    case data_field_tag::Time:
        v.type = VDataValue::Time;
        return ReadTimeFromBlock(v.time, block, position);
    case data_field_tag::Picture:
        v.type = VDataValue::Picture;
        return ReadPictureFromBlock(v.picture, block, position);
    case data_field_tag::Int64:
        v.type = VDataValue::Int64;
        position = at;
        return block.Read(v.integer, position);
    case data_field_tag::Double:
        v.type = VDataValue::Double;
        position = at;
        return block.Read(v.real, position);
    case data_field_tag::WayCoord: {
        v.type = VDataValue::WayCoord;
        unsigned char b[8];
        position = at;
        if (!block.Read(b, 8, position))
            return false;
        v.coordinate.km = vzt_bytes::LoadI32(b);
        const uint32_t metre = vzt_bytes::LoadU32(b + 4);
        std::memcpy(&v.coordinate.m, &metre, 4);
        return true;
    }
    // An unknown tag uses up only its four bytes. What follows is then read as the next name.
    // ReadDataTreeFromBlock's final size check turns a payload that no longer lines up into a
    // failure.
    default:
        position = at;
        return true;
    }
}

// Type names for the tables' type column; empty for an undefined value.
const wchar_t* TypeName(int32_t type)
{
    switch (type) {
    case VDataValue::Double: return L"double";
    case VDataValue::Int64: return L"int64_t";
    case VDataValue::String: return L"std::wstring";
    case VDataValue::Speeds: return L"VSpeeds";
    case VDataValue::Time: return L"VTime";
    case VDataValue::WayCoord: return L"VWayCoord";
    case VDataValue::Picture: return L"VPicture";
    default: return L"";
    }
}

// The value as the tables show it; texts escaped for HTML when asked, so
// that a name or a text holding markup or "&" shows as it is and the page
// stays well-formed.
void WriteValueText(VUtf8TextBuffer& out, const VDataValue& v, bool html)
{
    switch (v.type) {
    case VDataValue::Double:
        // Doubles show six fixed decimals, e.g. 2.5 as 2.500000.
        out << std::fixed << std::setprecision(6) << v.real;
        break;
    case VDataValue::Int64:
        out << static_cast<long long>(v.integer);
        break;
    case VDataValue::String:
        out << (html ? EscapeXmlText(v.text) : v.text);
        break;
    case VDataValue::Speeds:
        out << v.speeds.ToString();
        break;
    case VDataValue::Time:
        out << FormatTimeIsoW(v.time, 2);
        break;
    case VDataValue::WayCoord:
        out << FormatWayCoord(v.coordinate);
        break;
    case VDataValue::Picture:
        // A picture shows its name and the size of its image in bytes, not the image itself.
        out << (html ? EscapeXmlText(v.picture.GetName()) : v.picture.GetName()) << L"; "
            << static_cast<unsigned long long>(v.picture.image.size()) << L" байт";
        break;
    default:
        break;
    }
}

}  // namespace

std::wstring GetMissingBlockText()
{
    return VDataStatusText::BlockMissing;
}

// Works in two passes over the tree. The first sums the field sizes of the defined entries and
// counts them. The second writes each entry's name and then its value into a block allocated to
// exactly that size. Undefined values are skipped in both passes, so the count and the size agree.
// For example, two defined doubles and one undefined value give 2 records and a size of the two
// names' sizes plus 2 × 12.
bool StoreDataTreeToBlock(const VDataTree& tree, VDataBlock& block, int typeCode, int tag)
{
    uint64_t size = 0;
    uint64_t entries = 0;
    for (const auto& [name, value] : tree) {
        if (!value.IsDefined())
            continue;
        size += GetStringBlockSize(name) + ValueSize(value);
        ++entries;
    }
    if (!block.Allocate(typeCode, VDataElementType::Untyped, size, entries, 0, tag, true,
                        ZIPPED_MULTIDATA::Instance().value))
        return false;
    uint64_t position = 0;
    for (const auto& [name, value] : tree) {
        if (!value.IsDefined())
            continue;
        if (!WriteStringToBlock(name, block, position) || !WriteValue(value, block, position)) {
            // The sizes above and the writers disagree: never store a
            // partly filled payload.
            block.Clear();
            return false;
        }
    }
    // The block's value field carries the tree's record count; a count of 0 is stored as 1.
    const int64_t count = tree.GetRecCount();
    block.SetValue(count != 0 ? static_cast<uint64_t>(count) : 1);
    return true;
}

// Asking for no more than the current capacity does nothing. After growing, the unused tail of the
// buffer is handed to the platform to prepare for writing before Add fills it.
void VDataTreeBlockWriter::Reserve(size_t bytes)
{
    if (bytes <= bytes_.capacity())
        return;
    bytes_.reserve(bytes);
    platform::PrepareWritablePages(bytes_.data() + bytes_.size(), bytes_.capacity() - bytes_.size());
}

// Appends a name field: a u32 text tag, a u32 byte length and the UTF-8 bytes, followed by `size`
// bytes the caller must fill. For example, "recCount" with a number field adds 8 + 8 + 12 = 28
// bytes. The pointer returned is valid only until the next Add, because the resize may move the
// buffer. Names are not checked for duplicates: a name set twice is written twice and counted
// twice.
unsigned char* VDataTreeBlockWriter::Add(const std::wstring& name, size_t size)
{
    const size_t length = Utf8Length(name);
    // The length is stored as a u32, so a longer name is refused before anything is appended.
    if (length > UINT32_MAX)
        throw std::length_error("VDataTreeBlockWriter: name too long");
    const size_t at = bytes_.size();
    bytes_.resize(at + 8 + length + size);
    unsigned char* p = bytes_.data() + at;
    vzt_bytes::StoreU32(p, data_field_tag::Utf8Text);
    vzt_bytes::StoreU32(p + 4, static_cast<uint32_t>(length));
    EncodeUtf8(name, reinterpret_cast<char*>(p + 8));
    ++entries_;
    return p + 8 + length;
}

void VDataTreeBlockWriter::SetDouble(const std::wstring& name, double value)
{
    unsigned char* p = Add(name, kNumberFieldSize);
    vzt_bytes::StoreU32(p, data_field_tag::Double);
    std::memcpy(p + 4, &value, 8);
}

void VDataTreeBlockWriter::SetInt64(const std::wstring& name, int64_t value)
{
    unsigned char* p = Add(name, kNumberFieldSize);
    vzt_bytes::StoreU32(p, data_field_tag::Int64);
    std::memcpy(p + 4, &value, 8);
    // An entry with this name also becomes the block's value at Store, as the tree's record count
    // does in StoreDataTreeToBlock.
    if (name == L"recCount")
        recCount_ = value;
}

void VDataTreeBlockWriter::SetBool(const std::wstring& name, bool value)
{
    // Bools are stored as Int64 0 or 1, so they read back as Int64 values.
    SetInt64(name, value ? 1 : 0);
}

void VDataTreeBlockWriter::SetString(const std::wstring& name, const std::wstring& value)
{
    const size_t length = Utf8Length(value);
    // Checked before Add, so a refused text leaves the buffer and the entry count unchanged.
    if (length > UINT32_MAX)
        throw std::length_error("VDataTreeBlockWriter: text too long");
    // The value field has the same layout as a name field: text tag, byte length, UTF-8 bytes.
    unsigned char* p = Add(name, 8 + length);
    vzt_bytes::StoreU32(p, data_field_tag::Utf8Text);
    vzt_bytes::StoreU32(p + 4, static_cast<uint32_t>(length));
    EncodeUtf8(value, reinterpret_cast<char*>(p + 8));
}

void VDataTreeBlockWriter::SetSpeeds(const std::wstring& name, const VSpeeds& value)
{
    EncodeSpeedsField(value, Add(name, kSpeedsFieldSize));
}

// Gives the block the collected bytes and entry count with the same element type and options as
// StoreDataTreeToBlock uses. ReadDataTreeFromBlock therefore reads blocks from both the same way.
bool VDataTreeBlockWriter::Store(VDataBlock& block, int typeCode, int tag) const
{
    if (!block.Attach(typeCode, VDataElementType::Untyped, bytes_.data(), bytes_.size(), entries_, 0, tag, true,
                      ZIPPED_MULTIDATA::Instance().value))
        return false;
    block.SetValue(recCount_ != 0 ? static_cast<uint64_t>(recCount_) : 1);
    return true;
}

bool ReadDataTreeFromBlock(VDataTree& tree, const VDataBlock& block)
{
    // The tree is cleared first. When the result is false, it holds the entries read before the
    // failure.
    tree.ClearChildren();
    uint64_t position = 0;
    for (uint64_t i = 0; i < block.GetRecordCount(); ++i) {
        std::wstring name;
        if (!ReadStringFromBlock(name, block, position))
            return false;
        VDataValue value;
        if (!ReadValue(value, block, position))
            return false;
        tree.SetValue(name, std::move(value));
    }
    // The count lies outside the checksum: entries that do not fill the
    // payload exactly mean a damaged block, not a shorter record.
    return position == block.GetSize();
}

bool WriteDataTreeToFile(const VDataTree& tree, VBaseDataFile& file, int typeCode, int tag)
{
    VDataBlock block;
    if (!StoreDataTreeToBlock(tree, block, typeCode, tag))
        return false;
    return WriteDataBlock(block, file);
}

// The block is released on every path once it is loaded, including when reading its entries
// throws. The exception is passed on after the release.
bool ReadDataTreeFromFile(VDataTree& tree, VBaseDataFile& file, int typeCode)
{
    // A block the container cannot map is a damaged block: the caller is
    // told by the result, the reason goes to the log.
    VDataBlock block;
    try {
        if (!block.Load(file, typeCode, false))
            return false;
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(Utf8ToWString(e.what()), VLOG_ERROR));
        return false;
    }
    bool ok = false;
    try {
        ok = ReadDataTreeFromBlock(tree, block);
    } catch (...) {
        block.ReleaseFileBlock(file, typeCode);
        throw;
    }
    block.ReleaseFileBlock(file, typeCode);
    block.Clear();
    return ok;
}

// The tree is stored through a block of type 0, and only its payload goes into the file. When the
// tree cannot be stored, the file gets the head alone with a count of 0. ReadMultiDataFile reads
// that back as an empty tree.
bool WriteMultiDataFile(const VDataTree& tree, const VFileName& file)
{
    VDataBlock block;
    uint32_t entries = 0;
    if (StoreDataTreeToBlock(tree, block, 0)) {
        // The head holds the count as a u32; a larger count writes nothing.
        if (block.GetRecordCount() > UINT32_MAX)
            return false;
        entries = static_cast<uint32_t>(block.GetRecordCount());
    }
    std::string bytes(kSignature, kSignatureSize);
    // The signature's 12 bytes are padded with zeros to the 16-byte head. The count then
    // overwrites bytes 12 to 15.
    bytes.resize(kFileHeadSize);
    vzt_bytes::StoreU32(bytes.data() + kSignatureSize, entries);
    if (entries)
        bytes.append(reinterpret_cast<const char*>(block.GetPayload()), static_cast<size_t>(block.GetSize()));
    return WriteFileReplacing(file.GetPath(), bytes);
}

// The file must be at least 16 bytes and begin with the signature. A head with no payload is valid
// only with a count of 0: a 16-byte file with count 3 gives false. Otherwise the payload is copied
// into a block that claims the head's count, and it must fill that block exactly.
bool ReadMultiDataFile(VDataTree& tree, const VFileName& file)
{
    std::string bytes;
    if (!ReadFileBytes(file.GetPath(), bytes) || bytes.size() < kFileHeadSize || bytes.compare(0, kSignatureSize, kSignature) != 0)
        return false;
    const uint32_t entries = vzt_bytes::LoadU32(bytes.data() + kSignatureSize);
    const uint64_t size = bytes.size() - kFileHeadSize;
    if (size == 0) {
        tree.ClearChildren();
        return entries == 0;
    }
    VDataBlock block;
    uint64_t position = 0;
    if (!block.Allocate(0, VDataElementType::Untyped, size, entries, 0, 0, false, false) ||
        !block.Write(bytes.data() + kFileHeadSize, size, position))
        return false;
    return ReadDataTreeFromBlock(tree, block);
}

// Format 2 gives an HTML table, with page header and footer only when `page` is set. Format 1
// gives separated text. Any other format gives an empty string.
std::string FormatDataTreeTable(const VDataTree& tree, const std::wstring& title, int parameter, int format, bool page)
{
    VUtf8TextBuffer out(false);
    if (format == 2) {
        if (page)
            out << WriteHtmlHeader(title, L"", 1);
        // A nonzero parameter adds its name as a heading above the table.
        if (parameter != 0) {
            out << L"<h3>" << GetParameterName(parameter) << L"</h3>";
            out.WriteNewLines(1);
        }
        out << L"<table><thead><tr><th>Тэг</th><th>Тип<br>данных</th><th>Значение</th></tr></thead>";
        out.WriteNewLines(2);
        // HTML rows are sorted by name, while the text rows below follow the tree's own order.
        for (const std::wstring& name : tree.GetSortedNames()) {
            const VDataValue& v = tree.GetChild(name);
            out << L"<tr><th class=left>" << EscapeXmlText(name) << L"</th>";
            out.WriteNewLines(1);
            out << MakeHtmlCellStart(L"left");
            // An undefined value shows a dash in the type cell and a note in the value cell.
            if (!v.IsDefined()) {
                out << L"&mdash;</td><td>Значение не определено";
            } else if (v.type == VDataValue::Picture) {
                out << L"VPicture</td><td class=left>";
                WriteValueText(out, v, true);
            } else {
                out << TypeName(v.type) << L"</td><td>";
                WriteValueText(out, v, true);
            }
            out << L"</td></tr>";
            out.WriteNewLines(1);
        }
        out << L"</table>";
        if (page)
            out << WriteHtmlFooter();
    } else if (format == 1) {
        // Columns are split by GetListSeparator's text. Names and values go in as they are, with
        // no escaping or quoting. An undefined value gets an empty type name.
        const std::wstring sep = GetListSeparator();
        out << L"Тэг" << sep << L"Тип данных" << sep << L"Значение";
        out.WriteNewLines(1);
        for (const auto& [name, v] : tree) {
            out << name << sep << TypeName(v.type) << sep;
            if (v.IsDefined())
                WriteValueText(out, v, false);
            else
                out << L"Значение не определено";
            out.WriteNewLines(1);
        }
    }
    return out.GetBuffer();
}

// Always writes a whole page for HTML; the title is used only by format 2.
bool WriteDataTreeTableFile(const VDataTree& tree, const VFileName& file, const std::wstring& title, int parameter,
                            int format)
{
    return WriteTextFile(file.GetPath(), FormatDataTreeTable(tree, title, parameter, format, true), VTextFileMode::Replace);
}
