#pragma once

// The 512-byte measurement frame that the car's measuring computer sends for
// every measuring step: little-endian, packed, most fields at offsets that
// are not a multiple of their size. The frame keeps its bytes as they came;
// every field is read with memcpy, never through a cast pointer.
//
// The fields are listed once, in MV_FRAME_FIELDS; the named accessors, the
// field table (for tests, the frame generator and the raw-frame text dump)
// and the layout checks all come from that list.
//
// Errors: a frame is made only from a whole 512-byte buffer; FromBuffer
// refuses anything else with an error text and no exception.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// The stored type of a frame field.
enum class VFrameFieldType : std::uint8_t { U8, U16, U32, F32, F64 };

// Size in bytes of a field of the type.
constexpr std::size_t FrameFieldSize(VFrameFieldType type)
{
    switch (type) {
    case VFrameFieldType::U8: return 1;
    case VFrameFieldType::U16: return 2;
    case VFrameFieldType::U32: return 4;
    case VFrameFieldType::F32: return 4;
    case VFrameFieldType::F64: return 8;
    }
    return 0;
}

// Frame versions that gate the fields: kFrameAllVersions for fields read
// from every version, kFrameNeverRead for fields that no decoder reads.
inline constexpr int kFrameAllVersions = 0;
inline constexpr int kFrameNeverRead = 0x7FFF + 1;

// X(name, offset, C++ type, type code, first version the full decoder reads
//   it, a column of the raw-frame text dump)
// The names are the dump's column names; the four fields that have no column
// carry names of our own. The two magnetic gap sensors are named as the dump
// names them: offset 434 (`mzRight`) is the left sensor, 438 (`mzLeft`) the
// right one. `raSysCoord` is read from version 9 by the full decoder and
// from version 7 by the rail-profile-only decoder.
#define MV_FRAME_FIELDS(X)                                                  \
    X(absCoord, 0, double, F64, kFrameAllVersions, true)                    \
    X(width, 8, float, F32, kFrameAllVersions, true)                        \
    X(level, 12, float, F32, kFrameAllVersions, true)                       \
    X(distShort, 16, float, F32, kFrameNeverRead, true)                     \
    X(distLong, 20, float, F32, kFrameNeverRead, true)                      \
    X(grad, 24, float, F32, kFrameAllVersions, true)                        \
    X(pitLeft, 28, float, F32, kFrameAllVersions, true)                     \
    X(pitRight, 32, float, F32, kFrameAllVersions, true)                    \
    X(corrupt, 36, std::uint16_t, U16, kFrameAllVersions, true)             \
    X(corrPPR, 38, std::uint16_t, U16, 7, true)                             \
    X(widthBack, 40, float, F32, kFrameAllVersions, true)                   \
    X(height, 44, float, F32, kFrameNeverRead, true)                        \
    X(richLeft, 48, float, F32, kFrameAllVersions, true)                    \
    X(richRight, 52, float, F32, kFrameAllVersions, true)                   \
    X(curv, 56, float, F32, kFrameAllVersions, true)                        \
    X(buttons, 60, std::uint8_t, U8, kFrameAllVersions, true)               \
    X(speed, 61, float, F32, kFrameAllVersions, true)                       \
    X(kurs, 65, float, F32, kFrameAllVersions, true)                        \
    X(widthFront, 69, float, F32, kFrameAllVersions, true)                  \
    X(tempLeft, 73, float, F32, kFrameAllVersions, true)                    \
    X(zazorLeft, 77, float, F32, kFrameAllVersions, true)                   \
    X(wear, 81, float, F32, kFrameAllVersions, true)                        \
    X(wearLeft, 85, float, F32, kFrameAllVersions, true)                    \
    X(knLeft, 89, float, F32, kFrameNeverRead, true)                        \
    X(tempRight, 93, float, F32, kFrameAllVersions, true)                   \
    X(zazorRight, 97, float, F32, kFrameAllVersions, true)                  \
    X(ugonRight, 101, float, F32, kFrameNeverRead, true)                    \
    X(wearRight, 105, float, F32, kFrameAllVersions, true)                  \
    X(knRight, 109, float, F32, kFrameNeverRead, true)                      \
    X(uskVert, 113, float, F32, kFrameAllVersions, true)                    \
    X(uskHor, 117, float, F32, kFrameAllVersions, true)                     \
    X(ugonLeft, 121, float, F32, kFrameNeverRead, true)                     \
    X(corrupt2, 125, std::uint16_t, U16, kFrameAllVersions, true)           \
    X(buttons2, 127, std::uint8_t, U8, kFrameAllVersions, true)             \
    X(wayPassed, 128, double, F64, kFrameAllVersions, true)                 \
    X(wayStep, 136, float, F32, kFrameAllVersions, true)                    \
    X(bkRight, 140, float, F32, 4, false)                                   \
    X(bkLeft, 144, float, F32, 4, false)                                    \
    X(rkvRight, 220, float, F32, 4, false)                                  \
    X(rkvLeft, 224, float, F32, 4, false)                                   \
    X(gyrKren, 236, float, F32, kFrameAllVersions, true)                    \
    X(gyrTangage, 240, float, F32, kFrameAllVersions, true)                 \
    X(gyrKurs, 244, float, F32, kFrameNeverRead, true)                      \
    X(gyrLat, 248, float, F32, kFrameAllVersions, true)                     \
    X(gyrLong, 252, float, F32, kFrameAllVersions, true)                    \
    X(gyrSpeed, 256, float, F32, kFrameNeverRead, true)                     \
    X(accXLeft, 260, float, F32, 9, true)                                   \
    X(accYLeft, 264, float, F32, 9, true)                                   \
    X(wearVertRight, 272, float, F32, 5, true)                              \
    X(wearVertLeft, 276, float, F32, 5, true)                               \
    X(accZLeft, 280, float, F32, 9, true)                                   \
    X(accXRight, 284, float, F32, 9, true)                                  \
    X(accYRight, 288, float, F32, 9, true)                                  \
    X(pprDpp, 292, std::uint32_t, U32, 5, true)                             \
    X(fileCode, 296, std::uint32_t, U32, 5, true)                           \
    X(kadrCode, 300, std::uint32_t, U32, 5, true)                           \
    X(notUsed1, 304, std::uint32_t, U32, kFrameNeverRead, true)             \
    X(notUsed2, 308, std::uint32_t, U32, kFrameNeverRead, true)             \
    X(accZRight, 312, float, F32, 9, true)                                  \
    X(uskLinear, 316, float, F32, kFrameAllVersions, true)                  \
    X(shnl02, 320, float, F32, 6, true)                                     \
    X(shnr02, 324, float, F32, 6, true)                                     \
    X(shnl07, 328, float, F32, 6, true)                                     \
    X(shnr07, 332, float, F32, 6, true)                                     \
    X(shnl15, 336, float, F32, 6, true)                                     \
    X(shnr15, 340, float, F32, 6, true)                                     \
    X(xml, 344, float, F32, kFrameNeverRead, true)                          \
    X(yml, 348, float, F32, kFrameNeverRead, true)                          \
    X(zml, 352, float, F32, kFrameNeverRead, true)                          \
    X(xmr, 356, float, F32, kFrameNeverRead, true)                          \
    X(ymr, 360, float, F32, kFrameNeverRead, true)                          \
    X(zmr, 364, float, F32, kFrameNeverRead, true)                          \
    X(accXRightMax, 368, float, F32, kFrameNeverRead, true)                 \
    X(accYRightMax, 372, float, F32, kFrameNeverRead, true)                 \
    X(accZRightMax, 376, float, F32, kFrameNeverRead, true)                 \
    X(railLenRight, 380, float, F32, 8, true)                               \
    X(railLenLeft, 384, float, F32, 8, true)                                \
    X(accXLeftMax, 388, float, F32, kFrameNeverRead, true)                  \
    X(accYLeftMax, 392, float, F32, kFrameNeverRead, true)                  \
    X(accZLeftMax, 396, float, F32, kFrameNeverRead, true)                  \
    X(gpsStat, 400, std::uint16_t, U16, kFrameAllVersions, true)            \
    X(gpsLat, 402, double, F64, kFrameAllVersions, true)                    \
    X(gpsLong, 410, double, F64, kFrameAllVersions, true)                   \
    X(gpsAlt, 418, double, F64, kFrameAllVersions, true)                    \
    X(gpsTime, 426, double, F64, kFrameAllVersions, true)                   \
    X(mzRight, 434, float, F32, kFrameAllVersions, true)                    \
    X(mzLeft, 438, float, F32, kFrameAllVersions, true)                     \
    X(rfid, 442, std::uint32_t, U32, kFrameAllVersions, true)               \
    X(zalvirTime, 446, std::uint32_t, U32, kFrameAllVersions, true)         \
    X(pprWaypass, 450, float, F32, kFrameNeverRead, true)                   \
    X(pprWidth, 454, float, F32, kFrameAllVersions, true)                   \
    X(pprNakRight, 458, float, F32, kFrameAllVersions, true)                \
    X(pprNakLeft, 462, float, F32, kFrameAllVersions, true)                 \
    X(pprPodRight, 466, float, F32, kFrameAllVersions, true)                \
    X(pprPodLeft, 470, float, F32, kFrameAllVersions, true)                 \
    X(pprWearRight, 474, float, F32, kFrameAllVersions, true)               \
    X(pprWearLeft, 478, float, F32, kFrameAllVersions, true)                \
    X(raSysCoord, 482, std::uint32_t, U32, 9, true)                         \
    X(dpp, 486, std::uint32_t, U32, kFrameAllVersions, true)                \
    X(pprWearIntLeft, 490, float, F32, 4, true)                             \
    X(pprWearIntRight, 494, float, F32, 4, true)                            \
    X(pprWearExtLeft, 498, float, F32, 4, true)                             \
    X(timeLow, 502, std::uint16_t, U16, 4, true)                            \
    X(version, 504, std::uint16_t, U16, kFrameAllVersions, true)            \
    X(pprWearExtRight, 506, float, F32, 4, true)                            \
    X(timeHigh, 510, std::uint16_t, U16, 4, true)

// One row of the field table.
struct VFrameField {
    std::wstring_view name;
    std::uint16_t offset;
    VFrameFieldType type;
    int fromVersion;  // kFrameAllVersions, a version, or kFrameNeverRead
    bool column;      // a column of the raw-frame text dump
};

// Every field of the frame in offset order.
std::span<const VFrameField> GetFrameFields();
// The field of the name, or nullptr.
const VFrameField* FindFrameField(std::wstring_view name);

class VMeasurementFrame {
public:
    static constexpr std::size_t kSize = 512;
    // Bit 15 of the version word: the record's `versionFlag`.
    static constexpr std::uint16_t kVersionFlag = 0x8000;

    // All bytes zero.
    VMeasurementFrame() = default;
    // Exactly the 512 bytes.
    explicit VMeasurementFrame(std::span<const std::uint8_t, kSize> bytes) { std::memcpy(bytes_, bytes.data(), kSize); }

    // A frame from a buffer of exactly 512 bytes; a shorter or longer buffer
    // (or a null one) gives no frame and sets the error text.
    static std::optional<VMeasurementFrame> FromBuffer(const void* data, std::size_t size, std::wstring& error);

    const std::uint8_t* Data() const { return bytes_; }
    std::uint8_t* Data() { return bytes_; }

    // The value of type T at the offset; the whole field must lie in the frame.
    template <class T>
    T Get(std::size_t offset) const
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        std::memcpy(&value, bytes_ + offset, sizeof(T));
        return value;
    }
    template <class T>
    void Set(std::size_t offset, T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(bytes_ + offset, &value, sizeof(T));
    }

#define MV_FRAME_ACCESSOR(NAME, OFFSET, TYPE, CODE, FROM, COLUMN)                 \
    static_assert((OFFSET) + sizeof(TYPE) <= kSize, #NAME " lies outside the frame"); \
    TYPE NAME() const { return Get<TYPE>(OFFSET); }
    MV_FRAME_FIELDS(MV_FRAME_ACCESSOR)
#undef MV_FRAME_ACCESSOR

    // The frame version: the low 15 bits of the version word.
    int GetVersion() const { return version() & 0x7FFF; }
    bool GetVersionFlag() const { return (version() & kVersionFlag) != 0; }

private:
    std::uint8_t bytes_[kSize] = {};
};

static_assert(sizeof(VMeasurementFrame) == VMeasurementFrame::kSize);
