/*
 * Moves parameter arrays and texts between objects in memory and typed blocks of a data file,
 * always through VDataBlock. To load, the block is read, its record size and count are checked
 * against its byte size, and the payload is copied out; once a block has loaded, the file block is
 * released on every path. VParameter and VSpeedData try the float loader first and, if it fails,
 * read the block again to accept 16-bit layouts. To save, a block is attached or allocated and
 * handed to WriteDataBlock. A text is stored as UTF-8 with a zero byte, and read back up to its
 * first zero byte through TextToWString.
 */
#include "vztlib/paramio.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "baselib/debugoption.h"
#include "baselib/encoding.h"
#include "vztlib/bytes.h"
#include "vztlib/datafile.h"
#include "vztlib/datalog.h"

namespace {

// A byte that CP1251 leaves undefined makes the converter throw; here it is
// the damage of the block that holds it.
bool DecodeText(const std::string& bytes, std::wstring& text)
{
    try {
        text = TextToWString(bytes);
        return true;
    } catch (const std::runtime_error&) {
        text.clear();
        return false;
    }
}

}  // namespace

// Load copies payload bytes into the array with memcpy and Save attaches the array itself, so a
// big-endian build is stopped here instead of reading swapped values.
static_assert(std::endian::native == std::endian::little,
              "parameter arrays are copied to and from their little-endian blocks byte for byte");

namespace {

// Only these four specializations are defined, so Save for any other element type does not build.
template <class T>
constexpr int32_t ElementTypeOf();
template <>
constexpr int32_t ElementTypeOf<unsigned short>() { return VDataElementType::UShort; }
template <>
constexpr int32_t ElementTypeOf<unsigned int>() { return VDataElementType::UInt; }
template <>
constexpr int32_t ElementTypeOf<float>() { return VDataElementType::Float; }
template <>
constexpr int32_t ElementTypeOf<double>() { return VDataElementType::Double; }

// Read once per run, on first use.
bool ZippedParameters()
{
    return ZIPPED_PARAMETER::Instance().value;
}

}  // namespace

template <class T>
bool VTemplateParameter<T>::LoadRecords(VBaseDataFile& file, int typeCode, bool requireRecords)
{
    // The state is cleared first, so any failure below leaves an empty array and a status other
    // than Ok.
    data_.clear();
    tag_ = 0;
    this->status_ = VDataStatusText::NotLoaded;
    this->loaded_ = false;
    VDataBlock block;
    if (!block.Load(file, typeCode, false)) {
        this->status_ = block.GetStatus();
        return false;
    }
    const uint64_t count = block.GetRecordCount();
    // The record size must match T, and the byte size must be exactly count records. The division
    // test runs before the product so the product cannot wrap: with float records, a count of 2^62
    // times 4 wraps to 0 and would match an empty block, but 2^62 <= 0/4 fails first. For a
    // 12-byte block, a count of 3 passes and 4 fails. With requireRecords set, an empty block is
    // refused.
    const bool fits = block.GetRecordSize() == sizeof(T) && count <= block.GetSize() / sizeof(T) &&
                      count * sizeof(T) == block.GetSize() && (!requireRecords || count > 0);
    if (!fits) {
        block.ReleaseFileBlock(file, typeCode);
        this->status_ = VDataStatusText::BadRecord;
        return false;
    }
    try {
        // A count that passed the size checks can still be too large to allocate; the bad_alloc is
        // caught and reported as a status instead of propagating.
        data_.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        block.ReleaseFileBlock(file, typeCode);
        this->status_ = VDataStatusText::OutOfMemory;
        return false;
    }
    // An empty array is not copied into, because its data() may be null.
    if (count)
        std::memcpy(data_.data(), block.GetPayload(), static_cast<size_t>(count * sizeof(T)));
    // Success leaves status_ and loaded_ for the caller to set, so each Load overload finishes the
    // state its own way.
    block.ReleaseFileBlock(file, typeCode);
    return true;
}

template <class T>
bool VTemplateParameter<T>::Load(VBaseDataFile& file, int typeCode)
{
    // A parameter that is already loaded is not read again; the file and typeCode are then
    // ignored.
    if (this->loaded_)
        return true;
    if (!LoadRecords(file, typeCode, true))
        return false;
    // The corruption object is resized to the element count so it stays in step with data_.
    corrupt_->Reset(data_.size());
    this->status_ = VDataStatusText::Ok;
    this->loaded_ = true;
    return true;
}

// Unlike the overload above, this one accepts an empty block. When flags are given, corrupt_
// shares that object as it is, and its size is not matched to data_.
template <class T>
bool VTemplateParameter<T>::Load(VBaseDataFile& file, int typeCode, const std::shared_ptr<VParameterCorrupt>& flags)
    requires(sizeof(T) == 4)
{
    if (this->loaded_)
        return true;
    if (!LoadRecords(file, typeCode, false))
        return false;
    if (flags)
        corrupt_ = flags;
    else
        corrupt_->Reset(data_.size());
    this->status_ = VDataStatusText::Ok;
    this->loaded_ = true;
    return true;
}

template <class T>
bool VTemplateParameter<T>::Save(VBaseDataFile& file, int typeCode) const
{
    // The array is written from where it is; an empty one is refused.
    VDataBlock block;
    // Example: 1000 floats give 4000 bytes. Because Save is const, a refused Attach returns false
    // without changing the status.
    const uint64_t size = data_.size() * sizeof(T);
    if (!block.Attach(typeCode, ElementTypeOf<T>(), data_.data(), size, data_.size(), sizeof(T), tag_, false,
                      ZippedParameters()))
        return false;
    return WriteDataBlock(block, file);
}

// The member definitions live only in this file, so these four element types are the only ones
// other files can use.
template class VTemplateParameter<unsigned short>;
template class VTemplateParameter<unsigned int>;
template class VTemplateParameter<float>;
template class VTemplateParameter<double>;

bool VParameter::Load(VBaseDataFile& file, int typeCode)
{
    // If the float layout fails for any reason, the block is loaded a second time below. The
    // status from that first attempt is kept only if the second load succeeds and the block still
    // does not match.
    if (VTemplateParameter<float>::Load(file, typeCode))
        return true;
    VDataBlock block;
    if (!block.Load(file, typeCode, false)) {
        status_ = VDataStatusText::BlockUnavailable;
        loaded_ = false;
        return false;
    }
    const int32_t element = block.GetElementType();
    const uint64_t count = block.GetRecordCount();
    // A signed 16-bit block is accepted here even with zero records, unlike the speed loader.
    if (element == VDataElementType::Short && block.GetRecordSize() == 2 && count <= block.GetSize() / 2 &&
        count * 2 == block.GetSize()) {
        // Older files kept some parameters as signed 16-bit integers.
        Create(count, 1, 0.0f);
        const unsigned char* p = block.GetPayload();
        for (uint64_t i = 0; i < count; ++i)
            data_[i] = static_cast<float>(static_cast<int16_t>(vzt_bytes::LoadU16(p + 2 * i)));
        block.ReleaseFileBlock(file, typeCode);
        status_ = VDataStatusText::Ok;
        loaded_ = true;
        return true;
    }
    block.ReleaseFileBlock(file, typeCode);
    status_ = VDataStatusText::BadBlock;
    loaded_ = false;
    return false;
}

bool VSpeedData::Load(VBaseDataFile& file, int typeCode)
{
    if (VTemplateParameter<float>::Load(file, typeCode))
        return true;
    VDataBlock block;
    if (!block.Load(file, typeCode, false)) {
        status_ = block.GetStatus();
        loaded_ = false;
        return false;
    }
    const int32_t element = block.GetElementType();
    const uint64_t count = block.GetRecordCount();
    // Taken before the checks below so that a failing 4-byte block keeps the status the float
    // loader gave it.
    const bool wide = block.GetRecordSize() == 4;
    // Signed and unsigned 16-bit speeds are both accepted, and an empty block is refused.
    if ((element == VDataElementType::Short || element == VDataElementType::UShort) && block.GetRecordSize() == 2 &&
        count > 0 && count <= block.GetSize() / 2 && count * 2 == block.GetSize()) {
        Create(count, 1, 0.0f);
        const unsigned char* p = block.GetPayload();
        for (uint64_t i = 0; i < count; ++i) {
            const uint16_t raw = vzt_bytes::LoadU16(p + 2 * i);
            // The element type picks the conversion: a raw 0xFFFF reads as -1.0f from a Short
            // block and as 65535.0f from a UShort block.
            data_[i] = element == VDataElementType::Short ? static_cast<float>(static_cast<int16_t>(raw))
                                                           : static_cast<float>(raw);
        }
        block.ReleaseFileBlock(file, typeCode);
        status_ = VDataStatusText::Ok;
        loaded_ = true;
        return true;
    }
    block.ReleaseFileBlock(file, typeCode);
    // A float block that failed its checks keeps the float loader's text.
    if (!wide)
        status_ = VDataStatusText::BadBlock;
    loaded_ = false;
    return false;
}

// Load skips its work while the text is not empty, so Unload is what allows a later Load to read
// the block again.
void VTextParameter::Unload()
{
    text_.clear();
    status_ = VDataStatusText::NotLoaded;
}

bool VTextParameter::Load(VBaseDataFile& file, int typeCode)
{
    // A text set with SetText or loaded before is kept, and the status is left unchanged. An empty
    // text read from a block is read again on the next call.
    if (!text_.empty())
        return true;
    VDataBlock block;
    if (!block.Load(file, typeCode, false)) {
        status_ = block.GetStatus();
        return false;
    }
    const char* p = reinterpret_cast<const char*>(block.GetPayload());
    const size_t n = static_cast<size_t>(block.GetSize());
    // The text ends at the first zero byte; a payload without one is taken whole.
    const void* zero = std::memchr(p, 0, n);
    std::string bytes(p, zero ? static_cast<const char*>(zero) - p : n);
    // The block is released before decoding, because bytes already holds its own copy.
    block.ReleaseFileBlock(file, typeCode);
    // On failure DecodeText leaves text_ empty, and the log line carries the type code and the
    // file name.
    if (!DecodeText(bytes, text_)) {
        WriteDataLog(1, std::wstring(VDataStatusText::BadBlock) + L" [" + std::to_wstring(typeCode) +
                            L"]: текст не читается, " + file.GetFileName());
        status_ = VDataStatusText::BadBlock;
        return false;
    }
    status_ = VDataStatusText::Ok;
    return true;
}

bool VTextParameter::Save(VBaseDataFile& file, int typeCode)
{
    const std::string utf8 = WStringToUtf8(text_);
    VDataBlock block;
    // The extra byte holds the terminating zero; an empty text gives a 1-byte block containing
    // only that zero.
    const uint64_t size = utf8.size() + 1;
    if (!block.Allocate(typeCode, VDataElementType::Char, size, size, 1, 1, false, false)) {
        status_ = VDataStatusText::CannotWriteBlock;
        return false;
    }
    unsigned char* payload = block.GetWritablePayload();
    // Zeroing the whole payload first leaves its last byte as the terminator once the UTF-8 bytes
    // are copied in front of it.
    std::memset(payload, 0, static_cast<size_t>(size));
    std::memcpy(payload, utf8.data(), utf8.size());
    if (!WriteDataBlock(block, file)) {
        status_ = VDataStatusText::CannotWriteBlock;
        return false;
    }
    status_ = VDataStatusText::Ok;
    return true;
}
