/*
 * Builds the byte images of the two older a-priori payload versions, for tests of the reader. The
 * writer appends fields to one growing string, and every method returns the writer so calls chain
 * in file order: the magic and version first, then a header, then coded lists, then an end marker.
 * Version-1 helpers write each record's layout by hand, and the layout varies with the list code.
 * Version-2 helpers let each record serialise itself into a data block. Every count and length
 * field's offset is kept in counts_, so its position is known once the payload is complete.
 * MakeFullOldV1 and MakeFullOldV2 fill one payload of each version with a list for each code they
 * exercise.
 */
#include "calclib/aprinfo/testing/oldformatwriter.h"

#include <cstring>
#include <stdexcept>

#include "vztlib/datablock.h"

namespace testing_support {

namespace {

// Copies the value's bytes as they lie in memory, in the host's order. An int32_t gives 4
// characters and a double gives 8.
template <class T>
std::string LittleEndian(T v)
{
    std::string s(sizeof(T), '\0');
    std::memcpy(s.data(), &v, sizeof(T));
    return s;
}

}  // namespace

// Every payload begins with the eight-character text, trailing space included, followed by the
// 32-bit version. All later writes append after these 12 bytes.
VOldAprinfoWriter::VOldAprinfoWriter(uint32_t version)
{
    bytes_ = "APRINFO ";
    U32(version);
}

// Appends one byte. Like every writer here, it returns the writer so the next field can be
// chained.
VOldAprinfoWriter& VOldAprinfoWriter::U8(uint8_t v)
{
    bytes_.push_back(static_cast<char>(v));
    return *this;
}

VOldAprinfoWriter& VOldAprinfoWriter::I32(int32_t v)
{
    bytes_ += LittleEndian(v);
    return *this;
}

VOldAprinfoWriter& VOldAprinfoWriter::U32(uint32_t v)
{
    bytes_ += LittleEndian(v);
    return *this;
}

VOldAprinfoWriter& VOldAprinfoWriter::F32(float v)
{
    bytes_ += LittleEndian(v);
    return *this;
}

VOldAprinfoWriter& VOldAprinfoWriter::F64(double v)
{
    bytes_ += LittleEndian(v);
    return *this;
}

VOldAprinfoWriter& VOldAprinfoWriter::Raw(const std::string& bytes)
{
    bytes_ += bytes;
    return *this;
}

// Pads with n zero bytes where a layout has room the writer leaves empty.
VOldAprinfoWriter& VOldAprinfoWriter::Zeros(size_t n)
{
    bytes_.append(n, '\0');
    return *this;
}

// Stores the offset where the count begins before writing it, so counts_ lists count positions in
// write order.
VOldAprinfoWriter& VOldAprinfoWriter::Count(uint32_t v)
{
    counts_.push_back(bytes_.size());
    return U32(v);
}

// Gives a fixed-width field. Longer text is cut to width bytes and shorter text is zero-padded, so
// "12" at width 8 becomes '1', '2' and six zero bytes. A width of 0 writes nothing.
VOldAprinfoWriter& VOldAprinfoWriter::Text(const std::string& bytes, size_t width)
{
    std::string field = bytes.substr(0, width);
    field.resize(width, '\0');
    return Raw(field);
}

// Writes eight 16-bit fields, 16 bytes in all. The day of the week sits between month and day.
VOldAprinfoWriter& VOldAprinfoWriter::RawTime(const VTime& t)
{
    for (uint16_t v : {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.millisecond})
        bytes_ += LittleEndian(v);
    return *this;
}

// Writes 20 bytes: the record size, the begin kilometre, the begin metre as a float, the end
// kilometre and the end metre.
VOldAprinfoWriter& VOldAprinfoWriter::Section(const VWayRange& section)
{
    return I32(section.recSize).I32(section.begin.km).F32(section.begin.m).I32(section.end.km).F32(section.end.m);
}

// The packed array is value-initialised, so any words Pack leaves alone go out as zero. Each word
// is written as 16 bits.
VOldAprinfoWriter& VOldAprinfoWriter::PackedSpeeds(const VSpeeds& speeds)
{
    VPackedSpeeds words{};
    speeds.Pack(words);
    for (int16_t w : words)
        bytes_ += LittleEndian(w);
    return *this;
}

// ---------------------------------------------------------------- version 1

VOldAprinfoWriter& VOldAprinfoWriter::V1Header(const VOldV1Header& h)
{
    // The header has a fixed size. The parts add up to 112 bytes through the direction name
    // padding, then 20 for the section, 4+4+32 for the way names, 16 for the date, 8 for the code
    // text and 48 of padding. That makes 244 bytes after the 12-byte prefix.
    F64(h.absCoordBase).F64(h.absCoordEnd).Zeros(4).I32(h.dirNumber).Text(h.dirName, 81).Zeros(7);
    Section(h.section).Text(h.shortWayName, 4).Zeros(4).Text(h.longWayName, 32).RawTime(h.dateComp);
    return Text(h.dirCodeText, 8).Zeros(48);
}

VOldAprinfoWriter& VOldAprinfoWriter::V1Code(uint32_t code, int32_t count)
{
    // Only code 255 goes without a count, and every other code gets one through Count. A negative
    // count wraps when cast, so -1 is written as 0xFFFFFFFF.
    U32(code);
    return code == 255 ? *this : Count(static_cast<uint32_t>(count));
}

// Closes a version-1 payload. It writes the same bytes as V1Code(255), since that code carries no
// count.
VOldAprinfoWriter& VOldAprinfoWriter::V1End() { return U32(255); }

VOldAprinfoWriter& VOldAprinfoWriter::V1Kms(uint32_t code, const std::vector<VAprinfoKmRecord>& kms)
{
    // The count is followed by four zero bytes. Each kilometre then takes 24 bytes. Code 129
    // stores the length as a float, while any other code truncates it to an int32, so 999.5
    // becomes 999.
    V1Code(code, static_cast<int32_t>(kms.size())).Zeros(4);
    for (const auto& km : kms) {
        F64(km.base).F64(km.end).I32(km.km);
        if (code == 129)
            F32(km.len);
        else
            I32(static_cast<int32_t>(km.len));
    }
    return *this;
}

// Writes only the range. The caller appends the speed body in whichever form the code uses.
VOldAprinfoWriter& VOldAprinfoWriter::V1SpeedRange(double base, double end) { return F64(base).F64(end); }

VOldAprinfoWriter& VOldAprinfoWriter::V1Value(double base, double end, int32_t value)
{
    return F64(base).F64(end).I32(value);
}

VOldAprinfoWriter& VOldAprinfoWriter::V1Dist(uint32_t code, double base, double end, int32_t pchCode, int32_t nodCode,
                                             const std::string& pchName, const std::string& nodName)
{
    // The layout depends on the code. Code 105 stores only the distance code (20 bytes), code 128
    // adds the second code (24 bytes), and code 140 also adds two 80-byte names (184 bytes).
    F64(base).F64(end).I32(pchCode);
    if (code != 105)
        I32(nodCode);
    if (code == 140)
        Text(pchName, 80).Text(nodName, 80);
    return *this;
}

VOldAprinfoWriter& VOldAprinfoWriter::V1Station(uint32_t code, double base, double end, bool isThere,
                                                int32_t stationCode, double axis, const std::string& name,
                                                const std::string& nameReverse, int32_t n)
{
    // The count written here is also the width of each name. With n = 12, both names take 12
    // bytes. A negative n gives empty names while the count field carries the wrapped value.
    F64(base).F64(end).U8(isThere ? 1 : 0);
    if (code == 127)
        I32(stationCode).F64(axis);
    Count(static_cast<uint32_t>(n));
    const size_t width = n > 0 ? static_cast<size_t>(n) : 0;
    return Text(name, width).Text(nameReverse, width);
}

VOldAprinfoWriter& VOldAprinfoWriter::V1Switch(uint32_t code, double base, double end, int32_t dir, double o, double x,
                                               const std::string& num, const std::string& crossMark)
{
    // The presence byte is always 1. Only code 139 appends the direction, the two coordinates and
    // two 80-byte texts, so for any other code those arguments are not written.
    F64(base).F64(end).U8(1);
    if (code == 139)
        I32(dir).F64(o).F64(x).Text(num, 80).Text(crossMark, 80);
    return *this;
}

VOldAprinfoWriter& VOldAprinfoWriter::V1CombinedCurve(uint32_t code, double base, double end, bool isThere,
                                                      const std::vector<std::pair<VOldLabel, VOldLabel>>& entries,
                                                      const std::vector<int32_t>& widths)
{
    // Eight zero bytes come before the entry count. Each entry takes 48 bytes: a plan mark and a
    // level mark (each a double then a float) and 24 bytes of padding. Only code 124 appends a
    // width count and its widths, so the code-109 call leaves them out.
    F64(base).F64(end).U8(isThere ? 1 : 0).Zeros(8).Count(static_cast<uint32_t>(entries.size()));
    for (const auto& [plan, level] : entries)
        F64(plan.first).F32(plan.second).F64(level.first).F32(level.second).Zeros(24);
    if (code == 124) {
        Count(static_cast<uint32_t>(widths.size()));
        for (int32_t w : widths)
            I32(w);
    }
    return *this;
}

VOldAprinfoWriter& VOldAprinfoWriter::V1PlanCurve(const VAprinfoPlanCurve& c, int32_t orientation)
{
    // The orientation is a parameter rather than taken from c.orientation, so MakeFullOldV1 can
    // write one curve with 1 and -1. Marks take 12 bytes each and radii 56 bytes each, and each
    // list is preceded by a counted length.
    F64(c.base).F64(c.end).I32(orientation).F64(c.angle).F64(c.latStart).F64(c.longStart).F64(c.latEnd).F64(c.longEnd);
    Count(static_cast<uint32_t>(c.labels.size()));
    for (const auto& l : c.labels)
        F64(l.coord).F32(l.value);
    Count(static_cast<uint32_t>(c.radius.size()));
    for (const auto& r : c.radius)
        F64(r.radius).F64(r.width).F64(r.wear).F64(r.latStart).F64(r.longStart).F64(r.latEnd).F64(r.longEnd);
    return *this;
}

VOldAprinfoWriter& VOldAprinfoWriter::V1LevelCurve(const VAprinfoLevelCurve& c)
{
    // Marks take 12 bytes each. Each radius contributes only its level, as a double.
    F64(c.base).F64(c.end).Count(static_cast<uint32_t>(c.labels.size()));
    for (const auto& l : c.labels)
        F64(l.coord).F32(l.value);
    Count(static_cast<uint32_t>(c.radius.size()));
    for (const auto& r : c.radius)
        F64(r.level);
    return *this;
}

// Writes one 12-byte mark. The caller gives the list count through V1Code.
VOldAprinfoWriter& VOldAprinfoWriter::V1ProfLabel(double coord, float value) { return F64(coord).F32(value); }

VOldAprinfoWriter& VOldAprinfoWriter::V1Route(double base, double end) { return F64(base).F64(end); }

VOldAprinfoWriter& VOldAprinfoWriter::V1Wob(const VAprinfoWobRecord& r, bool withLimits)
{
    // Sixteen zero bytes follow the presence byte. A label takes 12 bytes, or 20 when withLimits
    // adds the minimum and maximum temperatures.
    F64(r.base).F64(r.end).U8(r.isThere ? 1 : 0).Zeros(16).Count(static_cast<uint32_t>(r.labels.size()));
    for (const auto& l : r.labels) {
        F64(l.coord).I32(l.fixTemp);
        if (withLimits)
            I32(l.minTemp).I32(l.maxTemp);
    }
    return *this;
}

VOldAprinfoWriter& VOldAprinfoWriter::V1Testrun(const VAprinfoTestrunRecord& r)
{
    // Writes the presence byte, machine and packed speeds, then two 16-byte times for the start
    // and end of the run.
    F64(r.base).F64(r.end).U8(r.isThere ? 1 : 0).I32(r.machine).PackedSpeeds(r.spd);
    return RawTime(r.date_start).RawTime(r.date_end);
}

VOldAprinfoWriter& VOldAprinfoWriter::V1Mode(const std::string& text)
{
    // The count is 1 whatever the text is. The text always fills 256 bytes.
    return V1Code(138, 1).Text(text, 256);
}

// ---------------------------------------------------------------- version 2

VOldAprinfoWriter& VOldAprinfoWriter::V2Header(uint32_t type, double base, double end, const VWayRange& section,
                                               const VTime& date, const std::vector<std::wstring>& texts)
{
    // The size is computed first, so the block holds exactly the time field and each string as the
    // block helpers write them.
    U32(type).F64(base).F64(end).Section(section);
    uint64_t size = kTimeFieldSize;
    for (const auto& t : texts)
        size += GetStringBlockSize(t);
    VDataBlock block;
    if (!block.Allocate(1, VDataElementType::Untyped, size, 0, 0, 0, false, false))
        throw std::runtime_error("no block for the header");
    uint64_t position = 0;
    WriteTimeToBlock(date, block, position);
    for (const auto& t : texts) {
        // bytes_ does not grow until the final Raw, so bytes_.size() is where the block will
        // start. The stored offset therefore points four bytes into each string's block within the
        // finished payload. This is the same offset V2Record records behind a text tag.
        counts_.push_back(bytes_.size() + position + 4);
        WriteStringToBlock(t, block, position);
    }
    return Raw(std::string(reinterpret_cast<const char*>(block.GetPayload()), static_cast<size_t>(size)));
}

VOldAprinfoWriter& VOldAprinfoWriter::V2Head(uint32_t type, uint32_t count, uint32_t size)
{
    // Both the count and the size are recorded in counts_. The caller writes the list body by hand
    // after this head.
    return U32(type).Count(count).Count(size);
}

VOldAprinfoWriter& VOldAprinfoWriter::V2Record(const VAprinfoObjectBasis& record)
{
    // The record serialises itself. A write that fails, or whose end differs from GetSize, throws,
    // so the appended bytes are exactly one record.
    const uint64_t size = record.GetSize();
    VDataBlock block;
    if (!block.Allocate(1, VDataElementType::Untyped, size, 0, 0, 0, false, false))
        throw std::runtime_error("no block for the record");
    uint64_t position = 0;
    if (!record.Save(block, position) || position != size)
        throw std::runtime_error("record not written whole");
    const std::string bytes(reinterpret_cast<const char*>(block.GetPayload()), static_cast<size_t>(size));
    // The length fields inside: behind the nested-list, text and speed-set tags.
    for (size_t p = 0; p + 8 <= bytes.size(); ++p) {
        uint32_t tag = 0;
        std::memcpy(&tag, bytes.data() + p, 4);
        if (tag == VAprinfoSignature::NestedListTag || tag == data_field_tag::Utf8Text ||
            tag == data_field_tag::Utf16Text || tag == data_field_tag::Speeds)
            counts_.push_back(bytes_.size() + p + 4);
    }
    return Raw(bytes);
}

// Writes the 32-bit value that closes a version-2 payload, where version 1 uses 255.
VOldAprinfoWriter& VOldAprinfoWriter::V2End() { return U32(0xAB04CEFA); }

void FillOldFormatBlock(VDataBlock& block, const std::string& payload, int typeCode)
{
    // The block's type code is typeCode, and the whole payload is written from position 0.
    if (!block.Allocate(typeCode, VDataElementType::Untyped, payload.size(), 0, 0, 0, false, false))
        throw std::runtime_error("no block for the payload (an empty one included)");
    uint64_t position = 0;
    block.Write(payload.data(), payload.size(), position);
}

// ------------------------------------------------------------ full payloads

namespace {

VTime Date(int year, int month, int day)
{
    // Starting from VTime::Zero leaves the time of day and the weekday at zero. Only the date
    // fields are set.
    VTime t = VTime::Zero();
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint16_t>(month);
    t.day = static_cast<uint16_t>(day);
    return t;
}

VAprinfoKmRecord Km(int32_t number, double base, float len)
{
    VAprinfoKmRecord km;
    km.base = base;
    // The end is base plus len, so a negative len puts the end below the base. Pickets are not
    // built here.
    km.end = base + len;
    km.km = number;
    km.len = len;
    return km;
}

template <class T>
T Range(double base, double end)
{
    // Sets only base and end. All other fields keep what T's default constructor gives them.
    T r;
    r.base = base;
    r.end = end;
    return r;
}

template <class T>
T OldLabel(double coord)
{
    T l;
    l.coord = coord;
    return l;
}

VAprinfoPlanCurve PlanCurve(double base)
{
    // The curve covers 300 m with four marks 100 m apart. From a base of 1600, the marks sit at
    // 1600, 1700, 1800 and 1900 with values 0, 76.9, 76.9 and 0, and there is one 650 m radius.
    VAprinfoPlanCurve c = Range<VAprinfoPlanCurve>(base, base + 300);
    c.isThere = true;
    c.orientation = 1;
    for (int i = 0; i < 4; ++i) {
        VAprinfoCrvLabel l;
        l.coord = base + 100.0 * i;
        l.value = i == 0 || i == 3 ? 0.0f : 76.9f;
        c.labels.push_back(l);
    }
    VAprinfoPlanRadius r;
    r.radius = 650;
    c.radius.push_back(r);
    return c;
}

VAprinfoLevelCurve LevelCurve(double base)
{
    // Same shape as PlanCurve, with mark values 0, 60, 60, 0 and a single level of 60.
    VAprinfoLevelCurve c = Range<VAprinfoLevelCurve>(base, base + 300);
    c.isThere = true;
    for (int i = 0; i < 4; ++i) {
        VAprinfoCrvLabel l;
        l.coord = base + 100.0 * i;
        l.value = i == 0 || i == 3 ? 0.0f : 60.0f;
        c.labels.push_back(l);
    }
    VAprinfoLevelRadius r;
    r.level = 60;
    c.radius.push_back(r);
    return c;
}

}  // namespace

VOldAprinfoWriter MakeFullOldV1()
{
    // Builds a three-kilometre way from 0 to 3000. Kilometre 1 goes under code 100 and kilometres
    // 2 and 3 under code 129, so both length forms are written. Each remaining code gets one or
    // two records before the end marker.
    VOldAprinfoWriter w(1);
    VOldV1Header h;
    h.absCoordBase = 0;
    h.absCoordEnd = 3000;
    h.dirNumber = 0;
    h.dirName = "Ведущая - Конечная";
    h.section = VWayRange{20, VWayCoord(1, 0), VWayCoord(3, 1000)};
    h.shortWayName = "1";
    h.longWayName = "1 главный";
    h.dateComp = Date(2009, 4, 1);
    h.dirCodeText = "12345";
    w.V1Header(h);
    w.V1Kms(100, {Km(1, 0, 1000)});
    w.V1Kms(129, {Km(2, 1000, 1000), Km(3, 2000, 1000)});
    // Each row is one speed body form, used by three codes: two single bytes, three int32 values
    // ending in -1, five int32 values ending in -1, and packed speeds.
    const uint32_t speedCodes[4][3] = {{101, 102, 122}, {118, 119, 123}, {135, 136, 137}, {141, 142, 143}};
    for (int form = 0; form < 4; ++form) {
        for (uint32_t code : speedCodes[form]) {
            w.V1Code(code, 1).V1SpeedRange(0, 3000);
            if (form == 0)
                w.U8('8').U8('6');
            else if (form == 1)
                w.I32(80).I32(60).I32(-1);
            else if (form == 2)
                w.I32(80).I32(60).I32(50).I32(120).I32(-1);
            else
                w.PackedSpeeds(VSpeeds(VSpeed(90), VSpeed(70)));
        }
    }
    // Two 20-byte records per code, split at 1500.
    for (uint32_t code : {103u, 104u, 110u, 111u, 125u, 126u, 106u}) {
        w.V1Code(code, 2).V1Value(0, 1500, 1).V1Value(1500, 3000, 2);
    }
    for (uint32_t code : {120u, 121u})
        w.V1Code(code, 1).Zeros(8).V1Value(0, 3000, 1520);
    for (uint32_t code : {105u, 128u, 140u})
        w.V1Code(code, 1).V1Dist(code, 0, 3000, 7, 3, "ПЧ Лесная", "НОД-3");
    // The name widths of 12 and 16 decide how many bytes each name field takes.
    w.V1Code(107, 1).V1Station(107, 100, 300, true, 0, 0, "Лесная", "Лесная", 12);
    w.V1Code(127, 1).V1Station(127, 2000, 2400, true, 4321, 2200, "Сосновка", "Сосновка", 16);
    // Code 108 writes only the range and the presence byte, so the zero arguments after it never
    // reach the payload.
    w.V1Code(108, 1).V1Switch(108, 0, 0, 0, 0, 0, "", "");
    w.V1Code(139, 1).V1Switch(139, 500, 560, 1, 520, 540, "12", "1/11");
    const std::vector<std::pair<VOldLabel, VOldLabel>> entries = {
        {{1000, 0}, {1000, 0}}, {{1050, 50}, {1050, 40}}, {{1250, 50}, {1250, 40}}, {{1300, 0}, {1300, 0}}};
    w.V1Code(109, 1).V1CombinedCurve(109, 1000, 1300, true, entries);
    w.V1Code(124, 1).V1CombinedCurve(124, 1000, 1300, true, entries, {1530});
    w.V1Code(131, 1).V1PlanCurve(PlanCurve(1600), 1);
    w.V1Code(132, 1).V1PlanCurve(PlanCurve(1600), -1);
    w.V1Code(133, 1).V1LevelCurve(LevelCurve(1600));
    w.V1Code(134, 1).V1LevelCurve(LevelCurve(1600));
    w.V1Code(112, 2).V1ProfLabel(100, 1.5f).V1ProfLabel(200, -1.5f);
    w.V1Code(113, 1).V1Route(0, 3000);
    // Codes 116 and 117 carry limits of -30 and 50. Codes 114 and 115 are written without limits,
    // so their zero limits never reach the payload.
    for (uint32_t code : {114u, 115u, 116u, 117u}) {
        VAprinfoWobRecord wob = Range<VAprinfoWobRecord>(0, 800);
        wob.isThere = true;
        VAprinfoWobLabel l = OldLabel<VAprinfoWobLabel>(400);
        l.fixTemp = 25;
        l.minTemp = code >= 116 ? -30 : 0;
        l.maxTemp = code >= 116 ? 50 : 0;
        wob.labels.push_back(l);
        w.V1Code(code, 1).V1Wob(wob, code >= 116);
    }
    w.V1Mode("Рабочий");
    VAprinfoTestrunRecord run = Range<VAprinfoTestrunRecord>(2500, 2900);
    run.isThere = true;
    run.machine = 2;
    run.spd = VSpeeds(VSpeed(25), VSpeed(25));
    run.date_start = Date(2009, 3, 1);
    run.date_end = Date(2009, 3, 10);
    w.V1Code(144, 1).V1Testrun(run);
    w.V1End();
    return w;
}

VOldAprinfoWriter MakeFullOldV2()
{
    // Builds a way of kilometres 5 and 6 spanning 4000 to 6000. It opens with two header blocks
    // carrying four and five texts, then writes one list per type, one hand-written type, and the
    // end marker.
    VOldAprinfoWriter w(2);
    const VWayRange section{20, VWayCoord(5, 0), VWayCoord(6, 1000)};
    w.V2Header(0x0AC7FF29, 4000, 6000, section, Date(2015, 6, 1), {L"12345", L"Ведущая - Конечная", L"1", L"Рабочий"});
    w.V2Header(0x0AC7FF32, 4000, 6000, section, Date(2015, 6, 1),
               {L"777", L"Лесная", L"Парк А", L"1", L"Рабочий"});
    VAprinfoKmRecord km5 = Km(5, 4000, 1000);
    VAprinfoKmRecord km6 = Km(6, 5000, 1000);
    w.V2List(0x0AC7FF01, std::vector<VAprinfoKmRecord>{km5, km6});
    VAprinfoDistRecord dist = Range<VAprinfoDistRecord>(4000, 6000);
    dist.pchCode = L"7";
    dist.pchName = L"ПЧ Лесная";
    w.V2List(0x0AC7FF02, std::vector<VAprinfoDistRecord>{dist});
    VAprinfoDivisionRecord division = Range<VAprinfoDivisionRecord>(4000, 6000);
    division.pchCode = L"7";
    w.V2List(0x0AC7FF03, std::vector<VAprinfoDivisionRecord>{division});
    VAprinfoIndexRecord index = Range<VAprinfoIndexRecord>(4000, 6000);
    index.value = 1;
    // The same index record is written under eight list types.
    for (uint32_t type : {0x0AC7FF04u, 0x0AC7FF06u, 0x0AC7FF07u, 0x0AC7FF0Cu, 0x0AC7FF0Eu, 0x0AC7FF0Fu, 0x0AC7FF12u,
                          0x0AC7FF24u})
        w.V2List(type, std::vector<VAprinfoIndexRecord>{index});
    VAprinfoPntRecord station = Range<VAprinfoPntRecord>(4100, 4300);
    station.isThere = true;
    station.name = L"Лесная";
    w.V2List(0x0AC7FF05, std::vector<VAprinfoPntRecord>{station});
    w.V2List(0x0AC7FF08, std::vector<VAprinfoSwitchRecord>{VAprinfoSwitchRecord(1, 1, 4500, L"12", L"1/11", 77)});
    VAprinfoSpeedRecord speed = Range<VAprinfoSpeedRecord>(4000, 6000);
    speed.spd = VSpeeds(VSpeed(120), VSpeed(80));
    w.V2List(0x0AC7FF09, std::vector<VAprinfoSpeedRecord>{speed});
    VAprinfoTempSpeedRecord temp = Range<VAprinfoTempSpeedRecord>(4200, 4400);
    temp.spd = VSpeeds(VSpeed(60), VSpeed(40));
    w.V2List(0x0AC7FF0A, std::vector<VAprinfoTempSpeedRecord>{temp});
    w.V2List(0x0AC7FF0B, std::vector<VAprinfoSpeedRecord>{speed});
    // The size of 8 equals the eight zero bytes written after it, so the declared length matches
    // the body.
    w.V2Head(0x0AC7FF0D, 1, 8).Zeros(8);  // a type without reader
    VAprinfoSpalaRecord sleeper = Range<VAprinfoSpalaRecord>(4000, 6000);
    sleeper.value = 1;
    w.V2List(0x0AC7FF11, std::vector<VAprinfoSpalaRecord>{sleeper});
    w.V2List(0x0AC7FF13, std::vector<VAprinfoBasicRecord>{Range<VAprinfoBasicRecord>(4000, 6000)});
    VAprinfoWobRecord wob = Range<VAprinfoWobRecord>(4000, 4800);
    wob.isThere = true;
    wob.num = L"П1";
    wob.labels.push_back(OldLabel<VAprinfoWobLabel>(4400));
    w.V2List(0x0AC7FF14, std::vector<VAprinfoWobRecord>{wob});
    w.V2List(0x0AC7FF15, std::vector<VAprinfoWobRecord>{wob});
    VAprinfoProfLabel prof = OldLabel<VAprinfoProfLabel>(4500);
    prof.value = 2.5f;
    w.V2List(0x0AC7FF16, std::vector<VAprinfoProfLabel>{prof});
    VAprinfoCheckSectionRecord check = Range<VAprinfoCheckSectionRecord>(4000, 4500);
    check.isThere = true;
    check.mo_width = 1.5f;
    check.sko_width = 0.7f;
    check.mo_level = 2.0f;
    check.sko_level = 1.0f;
    w.V2List(0x0AC7FF18, std::vector<VAprinfoCheckSectionRecord>{check});
    VAprinfoRepairRecord repair = Range<VAprinfoRepairRecord>(4000, 4500);
    repair.type_descr = L"Капитальный";
    w.V2List(0x0AC7FF19, std::vector<VAprinfoRepairRecord>{repair});
    VAprinfoCrossing crossing = OldLabel<VAprinfoCrossing>(4700);
    crossing.name = L"Переезд";
    w.V2List(0x0AC7FF1A, std::vector<VAprinfoCrossing>{crossing});
    VAprinfoChamJointRecord cham;
    cham.base = 4600;
    cham.end = 4610;
    cham.value = 1;
    w.V2List(0x0AC7FF1B, std::vector<VAprinfoChamJointRecord>{cham});
    VAprinfoTestrunRecord run = Range<VAprinfoTestrunRecord>(5500, 5900);
    run.isThere = true;
    run.spd = VSpeeds(VSpeed(25));
    w.V2List(0x0AC7FF1C, std::vector<VAprinfoTestrunRecord>{run});
    VAprinfoRailRecord rail = Range<VAprinfoRailRecord>(4000, 6000);
    rail.descr = L"Р65";
    w.V2List(0x0AC7FF1E, std::vector<VAprinfoRailRecord>{rail});
    VAprinfoIndexDescrRecord brace = Range<VAprinfoIndexDescrRecord>(4000, 6000);
    brace.descr = L"КБ";
    w.V2List(0x0AC7FF1F, std::vector<VAprinfoIndexDescrRecord>{brace});
    w.V2List(0x0AC7FF20, std::vector<VAprinfoBasicLabel>{OldLabel<VAprinfoBasicLabel>(4800)});
    VAprinfoTrafficRecord traffic = Range<VAprinfoTrafficRecord>(4000, 6000);
    traffic.traffic = 45.5;
    w.V2List(0x0AC7FF21, std::vector<VAprinfoTrafficRecord>{traffic});
    VAprinfoRFID rfid = OldLabel<VAprinfoRFID>(4900);
    rfid.name = L"RF-1";
    w.V2List(0x0AC7FF22, std::vector<VAprinfoRFID>{rfid});
    VAprinfoObjectDescrRecord subgrade = Range<VAprinfoObjectDescrRecord>(5000, 5100);
    subgrade.isThere = true;
    subgrade.descr = L"Пучина";
    w.V2List(0x0AC7FF23, std::vector<VAprinfoObjectDescrRecord>{subgrade});
    w.V2List(0x0AC7FF25, std::vector<VAprinfoPlanCurve>{PlanCurve(5200)});
    w.V2List(0x0AC7FF26, std::vector<VAprinfoLevelCurve>{LevelCurve(5200)});
    w.V2List(0x0AC7FF27, std::vector<VAprinfoPlanCurve>{PlanCurve(5200)});
    w.V2List(0x0AC7FF28, std::vector<VAprinfoLevelCurve>{LevelCurve(5200)});
    VAprinfoGNSSLabel gnss = OldLabel<VAprinfoGNSSLabel>(4300);
    gnss.latitude = 55.75;
    gnss.longitude = 37.61;
    w.V2List(0x0AC7FF30, std::vector<VAprinfoGNSSLabel>{gnss});
    // Twenty pickets are built, ten of 100 m for each of kilometres 5 and 6. Their range stays 0
    // to 0, since only kilometre, picket number and length are set.
    std::vector<VAprinfoPkRecord> pickets;
    for (int32_t k : {5, 6}) {
        for (int32_t pk = 1; pk <= 10; ++pk) {
            VAprinfoPkRecord p = Range<VAprinfoPkRecord>(0, 0);
            p.km = k;
            p.pk = pk;
            p.len = 100.0f;
            pickets.push_back(p);
        }
    }
    w.V2List(0x0AC7FF31, pickets);
    VAprinfoWidthRecord width = Range<VAprinfoWidthRecord>(4000, 6000);
    width.width_begin = width.width_end = 1520;
    w.V2List(0x0AC7FF33, std::vector<VAprinfoWidthRecord>{width});
    w.V2List(0x0AC7FF34, std::vector<VAprinfoWidthRecord>{width});
    VAprinfoLineClassRecord lineClass = Range<VAprinfoLineClassRecord>(4000, 6000);
    lineClass.value_line_class = 2;
    lineClass.descr_line_class = L"2 класс";
    w.V2List(0x0AC7FF35, std::vector<VAprinfoLineClassRecord>{lineClass});
    VAprinfoControlAreaRecord area = Range<VAprinfoControlAreaRecord>(4600, 4900);
    area.isThere = true;
    area.mo = 3.0f;
    area.sko = 1.0f;
    // The range is inclusive, so the same control area is written under 11 consecutive types.
    for (uint32_t type = 0x0AC7FF36; type <= 0x0AC7FF40; ++type)
        w.V2List(type, std::vector<VAprinfoControlAreaRecord>{area});
    // Closes the version-2 payload after the last list.
    w.V2End();
    return w;
}

}  // namespace testing_support
