#include "calclib/intake/framefilesummary.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "baselib/encoding.h"

namespace {

// Coordinates outside (0, 20 000 000) m mark a frame without a valid position.
constexpr double kMaxCoordinate = 20000000.0;
// Time stamps before 2001-09-09 are taken as not set.
constexpr std::int64_t kMinEndTime = 1000000000;

// Frame fields by byte offset, little-endian.
constexpr std::size_t kAbsCoord = 0;
constexpr std::size_t kGpsStat = 400;
constexpr std::size_t kGpsLat = 402;
constexpr std::size_t kGpsLong = 410;
constexpr std::size_t kGpsAlt = 418;
constexpr std::size_t kGpsTime = 426;
constexpr std::size_t kZalvirTime = 446;
constexpr std::size_t kRaSysCoord = 482;
constexpr std::size_t kDpp = 486;
constexpr std::size_t kTimeLow = 502;
constexpr std::size_t kVersion = 504;
constexpr std::size_t kTimeHigh = 510;

std::uint64_t ReadLe(const unsigned char* p, std::size_t size)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

// A damaged value (NaN, infinite or out of range) gives the "integer
// indefinite" value INT32_MIN, as a hardware truncation does, instead of an
// undefined conversion.
std::int32_t TruncateToInt32(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

}  // namespace

struct VFrameFileSummary::Frame {
    unsigned char bytes[kFrameSize];

    std::uint16_t U16(std::size_t offset) const { return static_cast<std::uint16_t>(ReadLe(bytes + offset, 2)); }
    std::uint32_t U32(std::size_t offset) const { return static_cast<std::uint32_t>(ReadLe(bytes + offset, 4)); }
    double F64(std::size_t offset) const
    {
        const std::uint64_t bits = ReadLe(bytes + offset, 8);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    double Coord() const { return F64(kAbsCoord); }
    bool IsValid() const
    {
        const double x = Coord();
        return x > 0.0 && x < kMaxCoordinate;
    }
    // Latitude, longitude and satellite time all present (a NaN counts as present).
    bool HasGps() const { return F64(kGpsLat) != 0.0 && F64(kGpsLong) != 0.0 && F64(kGpsTime) != 0.0; }
    VFrameGpsValues Gps() const
    {
        VFrameGpsValues g;
        g.latitude = F64(kGpsLat);
        g.longitude = F64(kGpsLong);
        g.altitude = F64(kGpsAlt);
        g.time = TruncateToInt32(F64(kGpsTime));
        g.status = U16(kGpsStat);
        return g;
    }
};

VFrameFileSummary::VFrameFileSummary() = default;

VFrameFileSummary::~VFrameFileSummary() { Close(); }

void VFrameFileSummary::ResetFindings()
{
    endTime = 0;
    version = 0;
    firstIndex = -1;
    firstCoord = 0.0;
    firstDpp = firstRaSysCoord = firstZalvirTime = 0;
    firstGps = VFrameGpsValues();
    lastIndex = -1;
    lastCoord = 0.0;
    lastDpp = lastRaSysCoord = lastZalvirTime = 0;
    lastGps = VFrameGpsValues();
}

bool VFrameFileSummary::Open(const VFileName& name)
{
    fileName = name;
    Close();
    if (!FileExists(fileName)) {
        state = kStateMissing;
        return false;
    }
    GetFileTimes(&fileTimes, fileName);
    // Only a regular file has a size; anything else cannot hold frames.
    if (fileTimes.size < 0) {
        frameCount = 0;
        state = kStateNotOpened;
        return false;
    }
    frameCount = static_cast<std::uint64_t>(fileTimes.size) / kFrameSize;
    stream.clear();
    stream.open(WStringToString(fileName.GetPath()), std::ios::in | std::ios::binary);
    if (!stream.is_open()) {
        Close();
        state = kStateNotOpened;
        return false;
    }
    stream.seekg(0);
    state = kStateOk;
    return true;
}

void VFrameFileSummary::Close()
{
    if (stream.is_open())
        stream.close();
}

bool VFrameFileSummary::ReadFrame(std::uint64_t index, Frame& frame)
{
    if (stream.good())
        stream.seekg(static_cast<std::streamoff>(index * kFrameSize));
    // A stream in error or at the end of the file, or a frame that is not
    // there whole (the file was cut while it was scanned), ends the scan.
    if (!stream.good() || stream.peek() == std::char_traits<char>::eof()) {
        Close();
        state = kStateReadFailed;
        return false;
    }
    stream.read(reinterpret_cast<char*>(frame.bytes), kFrameSize);
    if (stream.gcount() != static_cast<std::streamsize>(kFrameSize)) {
        Close();
        state = kStateReadFailed;
        return false;
    }
    return true;
}

bool VFrameFileSummary::Scan()
{
    if (!stream.is_open())
        return false;
    ResetFindings();
    Frame frame;

    // 1. The first valid frame.
    std::uint64_t k = 0;
    for (; k < frameCount; ++k) {
        if (!ReadFrame(k, frame))
            return false;
        if (frame.IsValid()) {
            firstIndex = static_cast<std::int64_t>(k);
            firstCoord = frame.Coord();
            firstDpp = frame.U32(kDpp);
            firstRaSysCoord = frame.U32(kRaSysCoord);
            firstZalvirTime = frame.U32(kZalvirTime);
            break;
        }
    }
    // 2. The first satellite position at or after it.
    for (; k < frameCount; ++k) {
        if (!ReadFrame(k, frame))
            return false;
        if (frame.HasGps()) {
            firstGps = frame.Gps();
            break;
        }
    }
    // 3. The last valid frame.
    std::int64_t j = static_cast<std::int64_t>(frameCount) - 1;
    for (; j >= 0; --j) {
        if (!ReadFrame(static_cast<std::uint64_t>(j), frame))
            return false;
        if (frame.IsValid()) {
            lastIndex = j;
            lastCoord = frame.Coord();
            lastDpp = frame.U32(kDpp);
            lastRaSysCoord = frame.U32(kRaSysCoord);
            lastZalvirTime = frame.U32(kZalvirTime);
            version = frame.U16(kVersion);
            endTime = static_cast<std::int64_t>(frame.U16(kTimeHigh)) * 65536 + frame.U16(kTimeLow);
            break;
        }
    }
    // 4. The last satellite position at or before it.
    for (; j >= 0; --j) {
        if (!ReadFrame(static_cast<std::uint64_t>(j), frame))
            return false;
        if (frame.HasGps()) {
            lastGps = frame.Gps();
            break;
        }
    }

    if (endTime < kMinEndTime)
        endTime = fileTimes.lastWriteTime;
    state = kStateOk;
    return true;
}

bool VFrameFileSummary::ScanFile(const std::wstring& path)
{
    const bool ok = Open(VFileName(path)) && Scan();
    Close();
    return ok;
}
