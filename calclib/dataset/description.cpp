/*
 * Reads and writes the typed fields of a fixed 1020-byte record in place, using the offsets,
 * widths and kinds of kDescriptionFields. Every accessor goes through At, which finds the field's
 * table entry, rejects a call made for another kind, and returns a pointer into bytes_. Numbers
 * are copied byte by byte with memcpy. Texts are kept as zero-terminated UTF-8, cut on whole
 * characters so that one byte is always left for the terminator.
 */
#include "calclib/dataset/description.h"

#include <cstring>
#include <stdexcept>

#include "baselib/encoding.h"

namespace {

// Copies sizeof(T) bytes with memcpy, so it works at offsets that are not aligned, such as the
// float at 917 or the text fields at 33.
template <class T>
T ReadLE(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

template <class T>
void WriteLE(unsigned char* p, T value)
{
    std::memcpy(p, &value, sizeof(T));
}

// Bytes of the UTF-8 sequence that starts with this byte (1 for a byte that
// cannot start one, so that a cut never runs into a loop).
size_t SequenceLength(unsigned char lead)
{
    // ASCII bytes and continuation bytes (0x80 to 0xBF) both land here; 0xD0, for example, gives
    // 2.
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

}  // namespace

std::string CutUtf8ToField(const std::wstring& text, size_t width)
{
    std::string bytes = WStringToUtf8(text);
    // Checked before width - 1 is taken, which for a width of 0 would wrap around to the largest
    // size_t.
    if (width == 0)
        return std::string();
    const size_t room = width - 1;
    if (bytes.size() <= room)
        return bytes;
    // Moves forward one whole sequence at a time and stops before the first one that would pass
    // room. With width 4 and "ab" followed by a 2-byte character (4 bytes), room is 3: end goes 0,
    // 1, 2, the next sequence would end at 4, so "ab" is kept.
    size_t end = 0;
    while (end < bytes.size()) {
        const size_t next = end + SequenceLength(static_cast<unsigned char>(bytes[end]));
        if (next > room)
            break;
        end = next;
    }
    bytes.resize(end);
    return bytes;
}

VDataSetDescription::VDataSetDescription()
{
    // Writes a default VRideSection into the zeroed bytes, so the section's words hold that
    // struct's defaults from the start.
    SetRideSection(VRideSection{});
}

// Throws std::logic_error when the field's kind is not the one asked for; GetU32(RideTime), for
// example, throws. Every table entry ends by byte 992, inside the 1020 bytes.
unsigned char* VDataSetDescription::At(VDescriptionField field, VDescriptionKind kind)
{
    const VDescriptionFieldInfo& info = GetDescriptionField(field);
    if (info.kind != kind)
        throw std::logic_error(std::string("description field of another kind: ") + info.name);
    return bytes_.data() + info.offset;
}

const unsigned char* VDataSetDescription::At(VDescriptionField field, VDescriptionKind kind) const
{
    // Reuses the kind check; the non-const At only computes a pointer and writes nothing.
    return const_cast<VDataSetDescription*>(this)->At(field, kind);
}

uint32_t VDataSetDescription::GetU32(VDescriptionField field) const
{
    return ReadLE<uint32_t>(At(field, VDescriptionKind::U32));
}

void VDataSetDescription::SetU32(VDescriptionField field, uint32_t value)
{
    WriteLE(At(field, VDescriptionKind::U32), value);
}

int8_t VDataSetDescription::GetI8(VDescriptionField field) const
{
    return ReadLE<int8_t>(At(field, VDescriptionKind::I8));
}

void VDataSetDescription::SetI8(VDescriptionField field, int8_t value)
{
    WriteLE(At(field, VDescriptionKind::I8), value);
}

uint8_t VDataSetDescription::GetByte(VDescriptionField field) const
{
    return *At(field, VDescriptionKind::Byte);
}

void VDataSetDescription::SetByte(VDescriptionField field, uint8_t value)
{
    *At(field, VDescriptionKind::Byte) = value;
}

float VDataSetDescription::GetFloat(VDescriptionField field) const
{
    return ReadLE<float>(At(field, VDescriptionKind::Float));
}

void VDataSetDescription::SetFloat(VDescriptionField field, float value)
{
    WriteLE(At(field, VDescriptionKind::Float), value);
}

double VDataSetDescription::GetDouble(VDescriptionField field) const
{
    return ReadLE<double>(At(field, VDescriptionKind::Double));
}

void VDataSetDescription::SetDouble(VDescriptionField field, double value)
{
    WriteLE(At(field, VDescriptionKind::Double), value);
}

// Eight 16-bit words at 2 * i fill the field's 16 bytes in the order year, month, dayOfWeek, day,
// hour, minute, second, millisecond. Parts not read stay as VTime::Zero gives them.
VTime VDataSetDescription::GetTime(VDescriptionField field) const
{
    const unsigned char* p = At(field, VDescriptionKind::Time);
    VTime time = VTime::Zero();
    uint16_t* parts[] = {&time.year, &time.month,  &time.dayOfWeek, &time.day,
                         &time.hour, &time.minute, &time.second,    &time.millisecond};
    for (size_t i = 0; i < 8; ++i)
        *parts[i] = ReadLE<uint16_t>(p + 2 * i);
    return time;
}

void VDataSetDescription::SetTime(VDescriptionField field, const VTime& time)
{
    unsigned char* p = At(field, VDescriptionKind::Time);
    const uint16_t parts[] = {time.year, time.month,  time.dayOfWeek, time.day,
                              time.hour, time.minute, time.second,    time.millisecond};
    for (size_t i = 0; i < 8; ++i)
        WriteLE(p + 2 * i, parts[i]);
}

// Layout of the 20 bytes: size word at 0, start km at 4, start m at 8, end km at 12, end m at 16.
VRideSection VDataSetDescription::GetRideSection() const
{
    const unsigned char* p = At(VDescriptionField::RideSection, VDescriptionKind::Section);
    VRideSection section;
    section.size = ReadLE<uint32_t>(p);
    section.start = VWayCoord(ReadLE<int32_t>(p + 4), ReadLE<float>(p + 8));
    section.end = VWayCoord(ReadLE<int32_t>(p + 12), ReadLE<float>(p + 16));
    return section;
}

void VDataSetDescription::SetRideSection(const VRideSection& section)
{
    unsigned char* p = At(VDescriptionField::RideSection, VDescriptionKind::Section);
    WriteLE(p, section.size);
    WriteLE(p + 4, section.start.km);
    WriteLE(p + 8, section.start.m);
    WriteLE(p + 12, section.end.km);
    WriteLE(p + 16, section.end.m);
}

std::wstring VDataSetDescription::GetText(VDescriptionField field) const
{
    const unsigned char* p = At(field, VDescriptionKind::Text);
    const size_t width = GetDescriptionField(field).width;
    size_t n = 0;
    // Stops at the field's width, so a field filled with no zero byte is read only within its own
    // bytes.
    while (n < width && p[n] != 0)
        ++n;
    return Utf8ToWString(std::string(reinterpret_cast<const char*>(p), n));
}

void VDataSetDescription::SetText(VDescriptionField field, const std::wstring& text)
{
    unsigned char* p = At(field, VDescriptionKind::Text);
    const size_t width = GetDescriptionField(field).width;
    // Zeroing first clears what a longer text left behind. CutUtf8ToField gives at most width - 1
    // bytes, so the last byte stays 0; CarNumber keeps at most 15.
    std::memset(p, 0, width);
    const std::string bytes = CutUtf8ToField(text, width);
    std::memcpy(p, bytes.data(), bytes.size());
}

void VDataSetDescription::Clear(VDescriptionField field)
{
    // No kind check, so it clears a field of any kind.
    const VDescriptionFieldInfo& info = GetDescriptionField(field);
    std::memset(bytes_.data() + info.offset, 0, info.width);
}

bool VDataSetDescription::HasText(VDescriptionField field) const
{
    // Looks only at the first byte, and At requires the field to be of kind Text.
    return *At(field, VDescriptionKind::Text) != 0;
}
