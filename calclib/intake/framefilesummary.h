#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "baselib/filename.h"

// Satellite position values of one measurement frame.
struct VFrameGpsValues {
    double latitude = 0.0;   // gpsLat
    double longitude = 0.0;  // gpsLong
    double altitude = 0.0;   // gpsAlt
    std::int32_t time = 0;   // gpsTime, truncated
    std::uint16_t status = 0;  // gpsStat
};

// A short summary of a recorded raw-frame file (a plain sequence of 512-byte
// measurement frames): frame count, first and last frame with a valid
// coordinate, the frame version, the time of the file's end and the first
// and last satellite positions. Only whole frames are read; a shorter tail
// is ignored.
class VFrameFileSummary {
public:
    static constexpr std::uint64_t kFrameSize = 512;

    enum State : std::int32_t {
        kStateOk = 0,          // open or scanned
        kStateMissing = 1,     // the file does not exist
        kStateNotOpened = 2,   // the file cannot be opened
        kStateReadFailed = 3,  // a read failed during the scan
    };

    VFrameFileSummary();
    ~VFrameFileSummary();
    VFrameFileSummary(const VFrameFileSummary&) = delete;
    VFrameFileSummary& operator=(const VFrameFileSummary&) = delete;

    bool Open(const VFileName& name);
    bool Scan();
    void Close();
    // Open, Scan and Close; true only when opening and scanning succeed.
    bool ScanFile(const std::wstring& path);

    VFileName fileName;
    VFileTimes fileTimes{};
    std::uint64_t frameCount = 0;
    std::ifstream stream;
    std::int64_t endTime = 0;
    std::uint32_t version = 0;
    std::int32_t state = kStateOk;

    std::int64_t firstIndex = -1;
    double firstCoord = 0.0;
    std::uint32_t firstDpp = 0;
    std::uint32_t firstRaSysCoord = 0;
    std::uint32_t firstZalvirTime = 0;
    VFrameGpsValues firstGps;

    std::int64_t lastIndex = -1;
    double lastCoord = 0.0;
    std::uint32_t lastDpp = 0;
    std::uint32_t lastRaSysCoord = 0;
    std::uint32_t lastZalvirTime = 0;
    VFrameGpsValues lastGps;

private:
    struct Frame;
    bool ReadFrame(std::uint64_t index, Frame& frame);
    void ResetFindings();
};
