#pragma once

// The recording of a running ride: every frame and every deviation that
// leaves the processing chain through its writer is appended to plain stream
// files of fixed-size records, one file per recorded quantity, in the folder
// of the current recording segment (segmentfiles.h). A segment covers one
// route section; after a change of track the old segment goes on receiving
// frames until the first frame outside a detected curve, which closes it.
// Nothing of the ride's data file exists while the ride runs: the assembly
// (rideassembly.h) builds it from a finished segment.
//
// Each stream keeps its records in a buffer of its own and hands them to the
// file every 100 frames of the segment, and when the segment is closed; a
// process killed at any moment loses at most the frames not yet handed over.
// A stream whose file cannot be opened or written is reported once (one
// error line at the open, one at its first failed write); the other streams
// go on.
//
// Threads: the ride thread only; no lock of its own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/vtime.h"
#include "calclib/chain/riderecordercontrol.h"

class VMvParameter;
class VBasicOverstep;

// The recorded streams, in the order a segment opens them; the names are
// those of kRecordStreams.
enum class VRecordStream : uint8_t {
    AbsCoord, WayPassed, Speed, Buttons, Oversteps, Rfid,
    PitLeft, PitRight, RichLeft, RichRight, Width, WidthFront, WidthBack, WearLeft, WearRight,
    TempLeft, TempRight, ZazorLeft, ZazorRight, MagZazorLeft, MagZazorRight, RailLenLeft, RailLenRight,
    Level, Gradient, Kren, Tangage, Curv, Kurs, GyroLat, GyroLong, UskVert, UsrHor, UskLinear,
    GpsStatus, GpsTime, GpsLat, GpsLong, GpsAlt, PprFileCode, PprKadrCode, PprDpp,
    PprPodLeft, PprPodRight, PprNakLeft, PprNakRight, PprWidth, PprWearLeft, PprWearRight,
    PprWearIntLeft, PprWearIntRight, PprWearExtLeft, PprWearExtRight, PprWearVertLeft, PprWearVertRight,
    PprImpulseLeft, PprImpulseRight, PprStepVertLeft, PprStepVertRight, PprStepHorLeft, PprStepHorRight,
    PprBallastArmLeft, PprBallastArmRight, PprSleeperBoxLeft, PprSleeperBoxRight, PprZazorLeft, PprZazorRight,
    PprTempLeft, PprTempRight, PprEquivCon, Corrupt, CorruptExt, HandCorrupt, HandCorruptExt,
    Dpp, RideTime, LocalTime, ZalvirTime, Hardware, RaSysCoord, Sideway,
    ShnLeft02, ShnRight02, ShnLeft07, ShnRight07, ShnLeft15, ShnRight15,
    UskBuksXLeft, UskBuksYLeft, UskBuksZLeft, UskBuksXRight, UskBuksYRight, UskBuksZRight,
    RkvLeft, RkvRight, BkLeft, BkRight,
    FlagFinalized,  // the marker of a closed segment; never written to
    Count
};

inline constexpr std::size_t kRecordStreamCount = static_cast<std::size_t>(VRecordStream::Count) - 1;  // 97

struct VRecordStreamInfo {
    const wchar_t* name;
    uint32_t recordSize;  // bytes of one record
    bool perFrame;        // one record per frame (else per event)
};

// Name, record size and kind of every stream, indexed by VRecordStream
// (the marker last).
extern const std::array<VRecordStreamInfo, static_cast<std::size_t>(VRecordStream::Count)> kRecordStreams;

// The four fault words of a frame, built from the two flags of its value
// slots: the slot's measured fault flag gives its bit of "corrupt" or
// "corruptExt", its final fault flag (after the constant-value check) the
// same bit of "handCorrupt" or "handCorruptExt".
struct VFrameFaultWords {
    uint32_t corrupt = 0;
    uint32_t corruptExt = 0;
    uint32_t handCorrupt = 0;
    uint32_t handCorruptExt = 0;
};
VFrameFaultWords MakeFrameFaultWords(const VMvParameter& frame);

// The 8-byte record of the "rfid" stream: path passed, RFID code.
struct tmpSpalaIdStructure {
    float wayPassed;
    int32_t code;
};
static_assert(sizeof(tmpSpalaIdStructure) == 8);

// One recording segment: its folder, its open streams.
class VRecordSegment {
public:
    // Makes the folder of the segment (moving aside a folder of that name
    // left by another process), its "graph" subfolder, the a-priori file,
    // the descriptor and the identity, and opens the streams. `startTime`
    // receives the segment's start time. A folder that cannot be made throws
    // std::filesystem::filesystem_error "create_directory".
    VRecordSegment(uint64_t index, const std::wstring& folder, const VAprinfo& aprinfo, const VRecordingStart& start,
                   VTime& startTime);
    ~VRecordSegment();
    VRecordSegment(const VRecordSegment&) = delete;
    VRecordSegment& operator=(const VRecordSegment&) = delete;

    // Opens (truncates) the stream's file; a file that cannot be opened is
    // logged and the stream's records are dropped.
    void OpenStream(VRecordStream stream);
    // Appends bytes to the stream of the name; a name the segment has not
    // open logs "Отсутствует буфер временного хранения для параметра " + name.
    void Write(const std::wstring& name, const void* bytes, std::size_t size);
    void Write(VRecordStream stream, const void* bytes, std::size_t size);
    // A closed segment logs "Попытка пост-записи кадра параметров" and
    // writes nothing.
    void WriteFrame(const VMvParameter& frame);
    // A closed segment logs "Попытка пост-записи кадра отступления".
    void WriteOverstep(const VBasicOverstep& overstep);
    // Writes the marker "flag_finalized" and closes every stream; the
    // segment takes nothing more.
    void Finalize();

    bool IsOpen() const { return open_; }
    uint64_t GetIndex() const { return index_; }
    const std::wstring& GetFolder() const { return folder_; }
    const VTime& GetStartTime() const { return startTimes_.front(); }
    const std::wstring& GetSourceText() const { return sourceText_; }

private:
    struct Stream {
        std::FILE* file = nullptr;
        std::vector<unsigned char> buffer;  // sized once; never grows
        unsigned char* data = nullptr;      // buffer.data()
        std::size_t capacity = 0;           // buffer.size()
        std::size_t used = 0;
        bool open = false;
        bool failed = false;  // reported; records are dropped
    };

    // Hands the buffered records of the stream to its file.
    void FlushStream(std::size_t id);
    void FlushAll();
    void CloseStream(std::size_t id);
    void ReportFailure(std::size_t id, const wchar_t* what, int error);
    // One record: copied into the stream's buffer, which has room for the
    // records of the frames between two flushes; anything else goes the
    // long way. Always inlined: a frame writes some seventy records, and as
    // a call each cost a third more than its copy.
    template <class T>
    [[gnu::always_inline]] void Put(VRecordStream stream, const T& value)
    {
        Stream& s = streams_[static_cast<std::size_t>(stream)];
        if (s.open && s.used + sizeof value <= s.capacity) {
            std::memcpy(s.data + s.used, &value, sizeof value);
            s.used += sizeof value;
        } else {
            Write(stream, &value, sizeof value);
        }
    }

    std::wstring folder_;
    std::wstring sourceText_;
    uint64_t index_;
    std::vector<VTime> startTimes_;
    int32_t flushCounter_ = 0;
    bool open_ = false;
    std::array<Stream, static_cast<std::size_t>(VRecordStream::Count)> streams_;
};

// The recorder of a ride: its segments, numbered from 0.
class VRideRecorder : public VRideRecorderControl {
public:
    VRideRecorder() = default;
    // Closes every open segment.
    ~VRideRecorder() override;
    VRideRecorder(const VRideRecorder&) = delete;
    VRideRecorder& operator=(const VRideRecorder&) = delete;

    // The segment's folder takes the next index after the recorder's last
    // one that no folder of this process holds (an earlier ride's folder
    // whose save failed stays where it is, for the next start's recovery).
    // Its start is a second after the last segment's of the process when
    // the clock has not moved on, so that every part has files of its own.
    VTime AddSegment(const VAprinfo& aprinfo, const VRecordingStart& start) override;
    std::wstring GetLastSegmentFolder() const override;
    VTime GetStartTime(std::size_t index) const override;
    // Writes the frame into every open segment; a frame outside a detected
    // curve then closes every open segment but the last, with the error
    // line "Закрытие участка номер j в кадре номер n".
    void WriteFrame(const VMvParameter& frame) override;
    void WriteOverstep(const VBasicOverstep& overstep) override;
    void WriteRideId(const VHostInfo& ids) override;
    void FinalizeAll() override;

    std::size_t GetSegmentCount() const { return segments_.size(); }
    VRecordSegment& GetSegment(std::size_t index) { return *segments_.at(index); }

private:
    std::vector<std::unique_ptr<VRecordSegment>> segments_;
    int64_t lastFrameNumber_ = -1;
    bool closeOlder_ = true;
};
