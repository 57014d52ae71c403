/*
 * Shared helpers of the old-format readers: a hexadecimal formatter for log lines, a decoder for
 * zero-terminated fixed fields, the bounds-checked cursor reads and the record loop of version-2
 * sub-blocks. Each cursor method tests ok_ before reading and clears it on a short read. After one
 * failure, later reads leave their targets untouched and position_ stops moving, so a reader can
 * run through a whole header and test Ok() once. ReadSubBlockRecords reads records through a
 * per-type callback, then checks the bytes consumed against the declared size.
 */
#include "calclib/aprinfo/oldformat.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "baselib/encoding.h"

namespace old_aprinfo {

std::wstring Hex(uint64_t value)
{
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring text;
    do {
        // Digits are prepended lowest nibble first: 0x1F gives "f", then "1f". The do loop makes 0
        // come out as "0".
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

std::wstring DecodeFieldText(const char* bytes, uint64_t maxLength)
{
    if (maxLength == 0)
        return std::wstring();
    // The text ends at the first zero byte within maxLength; when there is none, all maxLength
    // bytes are used.
    const void* zero = std::memchr(bytes, 0, static_cast<size_t>(maxLength));
    const size_t n = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : static_cast<size_t>(maxLength);
    return TextToWStringLenient(std::string(bytes, n));
}

void VOldFormatCursor::Bytes(void* destination, uint64_t n)
{
    if (ok_ && !block_.Read(destination, n, position_))
        ok_ = false;
}

void VOldFormatCursor::Skip(uint64_t n)
{
    if (!ok_)
        return;
    // A skip moves only when the whole span is present; a longer one fails the cursor and leaves
    // position_ where it was.
    if (n > block_.Remaining(position_))
        ok_ = false;
    else
        position_ += n;
}

std::wstring VOldFormatCursor::Text(uint64_t width, uint64_t maxLength)
{
    // The width is checked before the buffer is sized, so a width read from the data never
    // allocates beyond the payload.
    if (!ok_ || width > block_.Remaining(position_)) {
        ok_ = false;
        return std::wstring();
    }
    std::vector<char> bytes(static_cast<size_t>(width));
    Bytes(bytes.data(), width);
    // Only the first maxLength bytes are decoded, but the full width has already been consumed.
    return DecodeFieldText(bytes.data(), std::min(width, maxLength));
}

VTime VOldFormatCursor::RawTime()
{
    VTime time = VTime::Zero();
    if (ok_ && !block_.ReadRawTime(time, position_))
        ok_ = false;
    return time;
}

VWayRange VOldFormatCursor::Section()
{
    VWayRange range;
    // Fields are read in stored order; once one read fails, the rest read as 0.
    range.recSize = Get<int32_t>();
    range.begin.km = Get<int32_t>();
    range.begin.m = Get<float>();
    range.end.km = Get<int32_t>();
    range.end.m = Get<float>();
    return range;
}

VSpeeds VOldFormatCursor::PackedSpeeds()
{
    VSpeeds speeds;
    if (ok_ && !ReadPackedSpeeds(block_, speeds, position_))
        ok_ = false;
    return speeds;
}

uint32_t VOldFormatCursor::Count(int32_t count, uint64_t itemSize)
{
    if (!ok_ || count <= 0)
        return 0;
    // Dividing the remaining bytes avoids overflow from count times itemSize: 100 bytes left at 12
    // bytes per item allow at most 8.
    if (static_cast<uint64_t>(count) > block_.Remaining(position_) / itemSize) {
        ok_ = false;
        return 0;
    }
    return static_cast<uint32_t>(count);
}

bool ReadSubBlockRecords(void* list, SubBlockRecordRead readRecord, uint32_t typeCode, uint32_t count,
                         uint32_t size, const VDataBlock& block, uint64_t& position)
{
    const uint64_t start = position;
    // Every record takes at least its 4-byte type code, so the loop ends at
    // the payload's end whatever the count says.
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = position;
        if (!readRecord(list, block, position)) {
            VLogStream(VLOG_ERROR) << L"Не удалось чтение записи номер " << std::to_wstring(i)
                                   << L" блока данных типа " << Hex(typeCode) << L" на позиции "
                                   << std::to_wstring(at);
            return false;
        }
    }
    const uint64_t consumed = position - start;
    // Consumed bytes must equal the declared size exactly, so both short and long reads fail.
    if (consumed != size) {
        VLogStream(VLOG_ERROR) << L"Сбой при чтении параметра с кодом " << Hex(typeCode) << L": размер данных "
                               << std::to_wstring(consumed) << L" против ожидаемых " << std::to_wstring(size);
        return false;
    }
    return true;
}

}  // namespace old_aprinfo

int CharToDigit(unsigned char c)
{
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

bool ReadPackedSpeeds(const VDataBlock& block, VSpeeds& speeds, uint64_t& position)
{
    unsigned char bytes[36] = {};
    if (!block.Read(bytes, sizeof(bytes), position))
        return false;
    VPackedSpeeds words{};
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    speeds.SetFromPacked(words);
    return true;
}
