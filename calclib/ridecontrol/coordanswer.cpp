/*
 * Builds the coordinate service's answers as fixed byte arrays by walking a field table. Each
 * builder fills a VCoordAnswerValues, and WriteCoordAnswer zeroes the buffer and passes each table
 * entry to WriteField. WriteField picks the value by field through TextOf, IntegerOf or RealOf and
 * stores it by the entry's type. A field the accessors do not know goes out as zero or empty, and
 * Raw fields stay zero. PositionValues holds what both position answers share, BuildCoordAnswerEx
 * adds the road, car, host and version fields, and the no-data builders set only the DPP and a few
 * texts.
 */
#include "calclib/ridecontrol/coordanswer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <limits>
#include <stdexcept>

#include "baselib/encoding.h"
#include "baselib/version.h"
#include "calclib/aprinfo/aprinfo.h"

namespace {

using F = VCoordField;
using T = VCoordFieldType;

// The last field ends at 297 + 16 = 313, so this table covers the whole old answer with no gap.
constexpr VCoordFieldSpec kOldLayout[] = {
    {F::Signature, 0, 8, T::Chars},       {F::Dpp, 8, 4, T::U32},
    {F::Valid, 12, 1, T::U8},             {F::AbsCoord, 13, 8, T::F64},
    {F::Km, 21, 4, T::I32},               {F::Metre, 25, 4, T::F32},
    {F::DirCodeNumber, 29, 4, T::I32},    {F::WayName, 33, 8, T::Text},
    {F::DirName, 41, 80, T::Text},        {F::StationText, 121, 80, T::Text},
    {F::PchCodeNumber, 201, 4, T::I32},   {F::PchName, 205, 60, T::Text},
    {F::Speed, 265, 4, T::F32},           {F::PchText, 269, 16, T::Text},
    {F::RideTime, 285, 8, T::I64},        {F::Direction, 293, 4, T::I32},
    {F::DirCodeText, 297, 16, T::Text},
};

// RoadName ends at 433 and CarName starts at 445, and RideInts ends at 645 + 8 = 653, so bytes 433
// to 444 and 653 to 1023 belong to no field and keep the zeroing's value.
constexpr VCoordFieldSpec kNewLayout[] = {
    {F::Signature, 0, 8, T::Chars},      {F::Dpp, 8, 4, T::U32},
    {F::Valid, 12, 1, T::U8},            {F::AbsCoord, 13, 8, T::F64},
    {F::Km, 21, 4, T::I32},              {F::Metre, 25, 4, T::F32},
    {F::DirCodeText, 29, 16, T::Text},   {F::DirName, 45, 80, T::Text},
    {F::WayName, 125, 8, T::Text},       {F::StationText, 133, 80, T::Text},
    {F::PchText, 213, 16, T::Text},      {F::PchName, 229, 60, T::Text},
    {F::Speed, 289, 4, T::F32},          {F::RideTime, 293, 8, T::I64},
    {F::Direction, 301, 4, T::I32},      {F::RideValues, 305, 32, T::Raw},
    {F::RoadCode, 337, 16, T::Text},     {F::RoadName, 353, 80, T::Text},
    {F::CarName, 445, 32, T::Text},      {F::CarCode, 477, 32, T::Text},
    {F::EkasuiRoadCode, 509, 32, T::Text}, {F::Version, 541, 32, T::Text},
    {F::Picket, 573, 4, T::I32},         {F::DirType, 577, 4, T::I32},
    {F::HostId, 581, 32, T::Text},       {F::Fragment, 613, 32, T::Text},
    {F::RideInts, 645, 8, T::Raw},
};

// memcpy stores the value unaligned, which most offsets here (13, 21, 25 and so on) need.
template <class V>
void Put(uint8_t* at, V value)
{
    // The wire is little-endian, as is every machine this program runs on.
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(at, &value, sizeof value);
}

const std::wstring& TextOf(const VCoordAnswerValues& v, VCoordField field)
{
    // A static empty string lets fields that carry no wide text return a reference that outlives
    // the call.
    static const std::wstring none;
    switch (field) {
    case F::DirCodeText:
        return v.dirCodeText;
    case F::WayName:
        return v.wayName;
    case F::DirName:
        return v.dirName;
    case F::StationText:
        return v.stationText;
    case F::PchName:
        return v.pchName;
    case F::PchText:
        return v.pchText;
    case F::RoadCode:
        return v.roadCode;
    case F::RoadName:
        return v.roadName;
    case F::CarName:
        return v.carName;
    case F::CarCode:
        return v.carCode;
    case F::EkasuiRoadCode:
        return v.ekasuiRoadCode;
    case F::HostId:
        return v.hostId;
    case F::Fragment:
        return v.fragment;
    default:
        return none;
    }
}

// Each integer is widened to int64 here and narrowed back by WriteField to the spec's type; any
// field not listed gives 0.
int64_t IntegerOf(const VCoordAnswerValues& v, VCoordField field)
{
    switch (field) {
    case F::Dpp:
        return v.dpp;
    case F::Valid:
        return v.valid;
    case F::Km:
        return v.km;
    case F::DirCodeNumber:
        return v.dirCodeNumber;
    case F::PchCodeNumber:
        return v.pchCodeNumber;
    case F::RideTime:
        return v.rideTime;
    case F::Direction:
        return v.direction;
    case F::Picket:
        return v.picket;
    case F::DirType:
        return v.dirType;
    default:
        return 0;
    }
}

double RealOf(const VCoordAnswerValues& v, VCoordField field)
{
    switch (field) {
    case F::AbsCoord:
        return v.absCoord;
    case F::Metre:
        return v.metre;
    case F::Speed:
        return v.speed;
    default:
        return 0.0;
    }
}

// Chars copies at most size bytes of the signature with no terminator: the 8-byte "CXANSWER"
// exactly fills offsets 0 to 7.
void WriteField(uint8_t* base, const VCoordFieldSpec& spec, const char* signature, const VCoordAnswerValues& v)
{
    uint8_t* at = base + spec.offset;
    switch (spec.type) {
    case T::Chars:
        std::memcpy(at, signature, std::min(spec.size, std::strlen(signature)));
        break;
    case T::U8:
        *at = static_cast<uint8_t>(IntegerOf(v, spec.field));
        break;
    case T::U32:
        Put(at, static_cast<uint32_t>(IntegerOf(v, spec.field)));
        break;
    case T::I32:
        Put(at, static_cast<int32_t>(IntegerOf(v, spec.field)));
        break;
    case T::I64:
        Put(at, IntegerOf(v, spec.field));
        break;
    case T::F32:
        Put(at, static_cast<float>(RealOf(v, spec.field)));
        break;
    case T::F64:
        Put(at, RealOf(v, spec.field));
        break;
    case T::Text:
        // Copying at most size - 1 bytes (31 for Version) leaves the last byte as the zeroing left
        // it, so the text stays terminated.
        if (spec.field == F::Version) {
            // Already narrow (ASCII).
            std::memcpy(at, v.version.data(), std::min(spec.size - 1, v.version.size()));
        } else {
            WriteCoordText(at, spec.size, TextOf(v, spec.field));
        }
        break;
    // Raw fields are not touched, so they keep the zeroes that WriteCoordAnswer wrote.
    case T::Raw:
        break;
    }
}

// The fields that the a-priori data give at x, in both forms.
VCoordAnswerValues PositionValues(uint32_t dpp, double x, const VCoordAnswerContext& context, const VAprinfo& a)
{
    VCoordAnswerValues v;
    v.dpp = dpp;
    // valid is set to 1 without looking at x, so this form always reports position data.
    v.valid = 1;
    v.absCoord = x;
    const VWayCoord wc = a.GetRealCoord(x);
    v.km = wc.km;
    v.metre = wc.m;
    // ReadCoordCodeNumber gives 0 for a code that does not start with a number, while the text
    // form still carries the code as written.
    v.dirCodeNumber = ReadCoordCodeNumber(a.dirCode);
    v.dirCodeText = a.dirCode;
    v.wayName = a.wayName;
    v.dirName = a.dirName;
    v.stationText = a.GetStationText(x, 1, false);
    v.pchCodeNumber = ReadCoordCodeNumber(a.GetPchCode(x));
    v.pchName = a.GetPchName(x);
    v.pchText = a.GetPchText(x);
    v.rideTime = context.rideTime;
    v.direction = context.direction;
    return v;
}

}  // namespace

// Both spans cover the whole tables, so callers of FindCoordField walk the same entries the
// builders write by.
std::span<const VCoordFieldSpec> CoordAnswerLayout() { return kOldLayout; }
std::span<const VCoordFieldSpec> CoordAnswerExLayout() { return kNewLayout; }

const VCoordFieldSpec& FindCoordField(std::span<const VCoordFieldSpec> layout, VCoordField field)
{
    for (const VCoordFieldSpec& spec : layout)
        if (spec.field == field)
            return spec;
    // This is reached only when no entry matches, because the loop returns the first match.
    throw std::out_of_range("coordinate answer field not in the layout");
}

void WriteCoordText(uint8_t* field, size_t size, const std::wstring& text)
{
    // A zero-size field has no room even for the terminator, and size - 1 below would wrap around.
    if (size == 0)
        return;
    // Zeroing the whole field first gives the terminator and the padding whatever the text's
    // length.
    std::memset(field, 0, size);
    // For example, a 10-character text in an 8-byte field gives a room of 7. The first 7
    // characters are converted, and byte 7 stays zero.
    const size_t room = size - 1;
    // Only what fits is converted: a long text costs no more than the field.
    const std::string bytes = WStringToCp1251(text.size() > room ? text.substr(0, room) : text);
    std::memcpy(field, bytes.data(), std::min(room, bytes.size()));
}

int32_t ReadCoordCodeNumber(const std::wstring& text)
{
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    // Base 0 picks the base from the prefix. "0x1A" gives 26 and "12abc" gives 12. "abc" leaves
    // end at begin and gives 0. "5000000000" is clamped to 2147483647.
    const long long n = std::wcstoll(begin, &end, 0);
    if (end == begin)
        return 0;
    return static_cast<int32_t>(std::clamp<long long>(n, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

void WriteCoordAnswer(std::span<uint8_t> buffer, std::span<const VCoordFieldSpec> layout, const char* signature,
                      const VCoordAnswerValues& values)
{
    // The buffer is zeroed first, so values a builder leaves out and bytes between fields read as
    // zero.
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    // A field that ends past the buffer is skipped. Neither shown layout has one: 313 <= 313 and
    // 653 <= 1024.
    for (const VCoordFieldSpec& spec : layout)
        if (spec.offset + spec.size <= buffer.size())
            WriteField(buffer.data(), spec, signature, values);
}

CoordAnswer BuildCoordAnswer(uint32_t dpp, double x, const VCoordAnswerContext& context, const VAprinfo& aprinfo)
{
    CoordAnswer answer;
    WriteCoordAnswer(answer, kOldLayout, "CXANSWER", PositionValues(dpp, x, context, aprinfo));
    return answer;
}

CoordAnswerEx BuildCoordAnswerEx(uint32_t dpp, double x, const VCoordAnswerContext& context, const VAprinfo& aprinfo)
{
    VCoordAnswerValues v = PositionValues(dpp, x, context, aprinfo);
    v.roadCode = aprinfo.GetRoadCodeText(x);
    v.roadName = aprinfo.GetRoadName(x);
    // The EKASUI code is looked up from the road code text, so roadCode must be set before this
    // line.
    v.ekasuiRoadCode = aprinfo.GetEkasuiWayCode(v.roadCode);
    v.carName = context.carName;
    v.carCode = context.carCode;
    v.version = GetFullVersionA();
    // Only the picket number of the look-up's result goes into the answer.
    v.picket = aprinfo.GetPk(x).pk;
    v.dirType = aprinfo.dirType;
    v.hostId = context.hostId;
    v.fragment = context.fragment;
    CoordAnswerEx answer;
    WriteCoordAnswer(answer, kNewLayout, "CXANSWRX", v);
    return answer;
}

std::wstring CoordNoDataText(bool pointsValid, bool aprinfoLoaded)
{
    // For example, valid points and loaded data give "NO DATA". Invalid points and no data give
    // "NO DPP|NO APRINFO".
    if (pointsValid)
        return aprinfoLoaded ? L"NO DATA" : L"NO APRINFO";
    return aprinfoLoaded ? L"NO DPP" : L"NO DPP|NO APRINFO";
}

CoordAnswer BuildNoDataAnswer(uint32_t dpp, bool pointsValid, bool aprinfoLoaded)
{
    // valid stays 0 from the default, so the answer carries no position. The km, metre and
    // coordinate stay zero.
    VCoordAnswerValues v;
    v.dpp = dpp;
    v.dirName = CoordNoDataText(pointsValid, aprinfoLoaded);
    v.dirCodeText = L"0";
    v.pchText = L"0";
    CoordAnswer answer;
    WriteCoordAnswer(answer, kOldLayout, "CXANSWER", v);
    return answer;
}

CoordAnswerEx BuildNoDataAnswerEx(uint32_t dpp, bool pointsValid, bool aprinfoLoaded)
{
    // Unlike the old form, pchText is left empty here and the version is filled in.
    VCoordAnswerValues v;
    v.dpp = dpp;
    v.dirName = CoordNoDataText(pointsValid, aprinfoLoaded);
    v.dirCodeText = L"0";
    v.version = GetFullVersionA();
    CoordAnswerEx answer;
    // The no-data form keeps the old signature in both sizes.
    WriteCoordAnswer(answer, kNewLayout, "CXANSWER", v);
    return answer;
}

uint32_t ReadCoordAnswerDpp(std::span<const uint8_t> answer)
{
    uint32_t dpp = 0;
    // The DPP sits at bytes 8 to 11, so a shorter span yields 0. memcpy reads the bytes in native
    // order, which Put's assertion ties to little-endian.
    if (answer.size() >= 12)
        std::memcpy(&dpp, answer.data() + 8, sizeof dpp);
    return dpp;
}
