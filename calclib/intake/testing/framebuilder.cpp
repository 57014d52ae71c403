/*
 * Builds measurement frames for tests by writing fields into a VMeasurementFrame, either by name
 * through the frame's field table or at a raw offset. The default constructor fills the fields a
 * valid frame needs, and Version writes the version word through the same Set.
 */
#include "calclib/intake/testing/framebuilder.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "baselib/encoding.h"

namespace testing_support {

VFrameBuilder::VFrameBuilder()
{
    Set(L"absCoord", 100000.0).Set(L"wayPassed", 5000.0).Set(L"wayStep", 0.25).Set(L"dpp", 20000);
    Set(L"speed", 60.0);
    for (const wchar_t* gauge : {L"width", L"widthFront", L"widthBack", L"pprWidth"})
        Set(gauge, 1520.0);
    for (const wchar_t* profile : {L"pprNakLeft", L"pprNakRight", L"pprPodLeft", L"pprPodRight"})
        Set(profile, 0.05);
    Set(L"gpsStat", 2).Set(L"gpsLat", 0.97).Set(L"gpsLong", 0.65).Set(L"gpsAlt", 150.0).Set(L"gpsTime", 43200.0);
    // The time is written whole and also split into its low and high 16 bits.
    Set(L"zalvirTime", 1700000000).Set(L"timeLow", 1700000000 & 0xFFFF).Set(L"timeHigh", 1700000000 >> 16);
    Set(L"raSysCoord", 123456).Set(L"fileCode", 7).Set(L"kadrCode", 10).Set(L"pprDpp", 20000);
    Version(9);
}

VFrameBuilder& VFrameBuilder::Set(std::wstring_view field, double value)
{
    const VFrameField* f = FindFrameField(field);
    if (!f)
        throw std::invalid_argument("no frame field " + WStringToUtf8(std::wstring(field)));
    // Through a signed 64-bit integer so that negative values wrap instead
    // of being undefined.
    const auto integer = [value]() -> std::uint64_t {
        // NaN and values beyond about ±9.2e18, which do not fit in int64, become 0. A value of -1
        // stored in a U16 field becomes 65535.
        if (!(value > -9.2e18 && value < 9.2e18))
            return 0;
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    };
    switch (f->type) {
    case VFrameFieldType::U8: frame_.Set<std::uint8_t>(f->offset, static_cast<std::uint8_t>(integer())); break;
    case VFrameFieldType::U16: frame_.Set<std::uint16_t>(f->offset, static_cast<std::uint16_t>(integer())); break;
    case VFrameFieldType::U32: frame_.Set<std::uint32_t>(f->offset, static_cast<std::uint32_t>(integer())); break;
    // Float fields take the value as it is, with no truncation.
    case VFrameFieldType::F32: frame_.Set<float>(f->offset, static_cast<float>(value)); break;
    case VFrameFieldType::F64: frame_.Set<double>(f->offset, value); break;
    }
    return *this;
}

VFrameBuilder& VFrameBuilder::Version(int version, bool flag)
{
    // Only the low 15 bits of the version are kept, and the flag sets the version-flag bit, so
    // Version(9) writes 9.
    const auto word = static_cast<std::uint16_t>((version & 0x7FFF) | (flag ? VMeasurementFrame::kVersionFlag : 0));
    return Set(L"version", word);
}

std::string VFrameBuilder::Bytes() const
{
    return std::string(reinterpret_cast<const char*>(frame_.Data()), VMeasurementFrame::kSize);
}

}  // namespace testing_support
