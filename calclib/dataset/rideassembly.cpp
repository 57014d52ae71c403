/*
 * Turns a recording's segment folder into one ride data file and reports the outcome as a
 * VRideFileResult. WriteFolder runs two halves on a shared Assembly. Assemble reads each stream
 * file into a VDataSet: coordinates come first because they fix the frame count, the direction and
 * the frame order that every later reader relies on, and fault words come before the value streams
 * because gap streams take their hand-fault vectors. Save adds the history, options and header,
 * and writes to a temporary name guarded by the segment's save mark. It then reads the file back
 * and places it under the planned name, or a numbered one when that is taken.
 */
#include "calclib/dataset/rideassembly.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <limits>
#include <sstream>
#include <system_error>
#include <tuple>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/textescape.h"
#include "baselib/textformat.h"
#include "baselib/operatornotifier.h"
#include "baselib/picture.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/dataset/streamreaders.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/mvdebug.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstep_record.h"
#include "platform/mappedfile.h"
#include "vztlib/paramtypes.h"

namespace fs = std::filesystem;

namespace {

void Log(const std::wstring& text, int level) { VLog::Instance().Write(VLogRecord(text, level)); }

// The source text of a ride whose frames did not come from this program's
// own network reception.
const wchar_t* const kOtherSourceText = L"не сетевой приём (мирвал)";
// Chosen when the segment's "hadrware" file opens, holds at least one byte, and its first byte is
// nonzero, and only if the ride descriptor gives no source.
const wchar_t* const kNetworkSourceText = L"сеть (мирвал)";

// The value streams of the assembly, in their order.
enum class Loader { Float, Double, Gap };
// One row for each value stream: loader selects which Load function Assemble calls, code is the
// data set parameter it fills, and for a Gap row gapBits names the handBits vector passed in
// (vector gapBits is read at index gapBits - 1).
struct ValueStream {
    const wchar_t* name;
    Loader loader;
    int32_t code;
    int gapBits;  // the hand-fault bit vector of a gap stream (1 to 8)
};

// Assemble walks this table in order. Every Gap row must keep gapBits between 1 and 8, because it
// indexes the eight handBits vectors directly.
constexpr ValueStream kValueStreams[] = {
    {L"speed", Loader::Float, SPEED, 0},
    {L"pitLeft", Loader::Float, PIT_LEFT, 0},
    {L"pitRight", Loader::Float, PIT_RIGHT, 0},
    {L"richLeft", Loader::Float, RICH_LEFT, 0},
    {L"richRight", Loader::Float, RICH_RIGHT, 0},
    {L"width", Loader::Float, WIDTH, 0},
    {L"widthFront", Loader::Float, WIDTH_FRONT, 0},
    {L"widthBack", Loader::Float, WIDTH_BACK, 0},
    {L"wearLeft", Loader::Float, WEAR_LEFT, 0},
    {L"wearRight", Loader::Float, WEAR_RIGHT, 0},
    {L"tempLeft", Loader::Float, TEMP_LEFT, 0},
    {L"tempRight", Loader::Float, TEMP_RIGHT, 0},
    {L"curv", Loader::Float, CURV, 0},
    {L"kurs", Loader::Float, KURS, 0},
    {L"level", Loader::Float, LEVEL, 0},
    {L"gradient", Loader::Float, GRADIENT, 0},
    {L"kren", Loader::Float, KREN, 0},
    {L"tangage", Loader::Float, TANGAGE, 0},
    {L"gyroLat", Loader::Float, LATITUDE, 0},
    {L"gyroLong", Loader::Float, LONGITUDE, 0},
    {L"uskVert", Loader::Float, USK_VERT, 0},
    {L"usrHor", Loader::Float, USK_HOR, 0},
    {L"uskLinear", Loader::Float, USK_LINEAR, 0},
    {L"zazorLeft", Loader::Gap, ZAZOR_LEFT, 1},
    {L"zazorRight", Loader::Gap, ZAZOR_RIGHT, 2},
    {L"magZazorLeft", Loader::Gap, MAG_ZAZOR_LEFT, 5},
    {L"magZazorRight", Loader::Gap, MAG_ZAZOR_RIGHT, 6},
    {L"railLenLeft", Loader::Gap, RAIL_LEN_LEFT, 7},
    {L"railLenRight", Loader::Gap, RAIL_LEN_RIGHT, 8},
    {L"gpsLat", Loader::Double, GPS_LATITUDE, 0},
    {L"gpsLong", Loader::Double, GPS_LONGITUDE, 0},
    {L"gpsAlt", Loader::Double, GPS_ALTITUDE, 0},
    {L"gpsTime", Loader::Double, GPS_TIME, 0},
    {L"pprPodLeft", Loader::Float, PPR_POD_LEFT, 0},
    {L"pprPodRight", Loader::Float, PPR_POD_RIGHT, 0},
    {L"pprNakLeft", Loader::Float, PPR_NAK_LEFT, 0},
    {L"pprNakRight", Loader::Float, PPR_NAK_RIGHT, 0},
    {L"pprWidth", Loader::Float, PPR_WIDTH, 0},
    {L"pprWearLeft", Loader::Float, PPR_IZN_LEFT, 0},
    {L"pprWearRight", Loader::Float, PPR_IZN_RIGHT, 0},
    {L"pprWearIntLeft", Loader::Float, PPR_IZN_INT_LEFT, 0},
    {L"pprWearIntRight", Loader::Float, PPR_IZN_INT_RIGHT, 0},
    {L"pprWearExtLeft", Loader::Float, PPR_IZN_EXT_LEFT, 0},
    {L"pprWearExtRight", Loader::Float, PPR_IZN_EXT_RIGHT, 0},
    {L"pprWearVertLeft", Loader::Float, PPR_IZN_VERT_LEFT, 0},
    {L"pprWearVertRight", Loader::Float, PPR_IZN_VERT_RIGHT, 0},
    {L"pprZazorLeft", Loader::Gap, PPR_ZAZOR_LEFT, 3},
    {L"pprZazorRight", Loader::Gap, PPR_ZAZOR_RIGHT, 4},
    {L"pprTempRight", Loader::Float, PPR_TEMP_RIGHT, 0},
    {L"pprTempLeft", Loader::Float, PPR_TEMP_LEFT, 0},
    {L"pprImpulseLeft", Loader::Float, NER_SHORT_LEFT, 0},
    {L"pprImpulseRight", Loader::Float, NER_SHORT_RIGHT, 0},
    {L"pprStepVertLeft", Loader::Float, STEP_VERTICAL_LEFT, 0},
    {L"pprStepVertRight", Loader::Float, STEP_VERTICAL_RIGHT, 0},
    {L"pprStepHorLeft", Loader::Float, STEP_HORIZONTAL_LEFT, 0},
    {L"pprStepHorRight", Loader::Float, STEP_HORIZONTAL_RIGHT, 0},
    {L"pprBallastArmLeft", Loader::Float, BALLAST_ARM_LEFT, 0},
    {L"pprBallastArmRight", Loader::Float, BALLAST_ARM_RIGHT, 0},
    {L"pprSleeperBoxLeft", Loader::Float, SLEEPER_BOX_DEPTH_LEFT, 0},
    {L"pprSleeperBoxRight", Loader::Float, SLEEPER_BOX_DEPTH_RIGHT, 0},
    {L"pprEquivCon", Loader::Float, EQUIVALENT_CONICITY, 0},
    {L"shnLeft02", Loader::Float, SHNL02, 0},
    {L"shnRight02", Loader::Float, SHNR02, 0},
    {L"shnLeft07", Loader::Float, SHNL07, 0},
    {L"shnRight07", Loader::Float, SHNR07, 0},
    {L"shnLeft15", Loader::Float, SHNL15, 0},
    {L"shnRight15", Loader::Float, SHNR15, 0},
    {L"uskBuksXLeft", Loader::Float, USK_BUKS_X_LEFT, 0},
    {L"uskBuksYLeft", Loader::Float, USK_BUKS_Y_LEFT, 0},
    {L"uskBuksZLeft", Loader::Float, USK_BUKS_Z_LEFT, 0},
    {L"uskBuksXRight", Loader::Float, USK_BUKS_X_RIGHT, 0},
    {L"uskBuksYRight", Loader::Float, USK_BUKS_Y_RIGHT, 0},
    {L"uskBuksZRight", Loader::Float, USK_BUKS_Z_RIGHT, 0},
    {L"rkvLeft", Loader::Float, RKV_LEFT, 0},
    {L"rkvRight", Loader::Float, RKV_RIGHT, 0},
    {L"bkLeft", Loader::Float, BK_LEFT, 0},
    {L"bkRight", Loader::Float, BK_RIGHT, 0},
};

// The hand-fault bit vectors: vector k (1 to 8) takes this bit of the word.
struct HandBit {
    bool ext;  // "handCorruptExt", else "handCorrupt"
    int bit;
};
// Row k describes vector k + 1. For example, bit 21 of a handCorrupt word sets vector 2, which
// zazorRight takes, and bit 30 of a handCorruptExt word sets vector 7, which railLenLeft takes.
constexpr HandBit kHandBits[8] = {{false, 20}, {false, 21}, {false, 19}, {false, 23},
                                  {false, 30}, {false, 31}, {true, 30},  {true, 31}};

// The four fault streams with their codes.
struct FaultStream {
    const wchar_t* name;
    int32_t code;
    int ext;  // -1: no hand bits; 0 "handCorrupt"; 1 "handCorruptExt"
};
// ext decides which rows of kHandBits a stream's words feed: the two corrupt streams feed none,
// handCorrupt feeds the rows with ext false, and handCorruptExt feeds the rows with ext true.
constexpr FaultStream kFaultStreams[] = {
    {L"corrupt", CORRUPT_BLOCK, -1},
    {L"corruptExt", CORRUPT_EXT_BLOCK, -1},
    {L"handCorrupt", HAND_CORRUPT_BLOCK, 0},
    {L"handCorruptExt", HAND_CORRUPT_EXT_BLOCK, 1},
};

// A stream of 32-bit words: name is its segment file, code is the data set parameter it fills, and
// tag is passed to Assign.
struct Counter {
    const wchar_t* name;
    int32_t code;
    uint32_t tag;
};

std::wstring Number(uint64_t n) { return std::to_wstring(n); }

// Everything the two halves share.
struct Assembly {
    // The segment folder that every stream file name is resolved against.
    std::wstring folder;
    std::wstring outputFolder;
    // Where Save creates the data file when it cannot be created in the output folder.
    std::wstring fallbackFolder;
    VRideFileContext context;
    std::shared_ptr<const VDetectOptions> options;
    // Filled step by step and returned by WriteFolder, even when a half fails: dataFile,
    // frameCount, empty, answer and written.
    VRideFileResult result;
    // The data file's name while it is written.
    std::wstring temporary;

    VAprinfo aprinfo{1};
    VRideDescriptor descriptor;
    VHostInfo ids;
    // Set by FindRideStart; Save replaces a value below 1 with the descriptor's fileTime.
    time64_t rideStart = 0;
    // Set by ReadCoordinates: the frame count, the direction and the frame order that every later
    // reader uses to map file records onto data set frames.
    VSegmentStreams streams;
    // The smallest and largest finite coordinates; Save takes the header section and the road code
    // from them.
    double xmin = 0;
    double xmax = 0;
    std::wstring spanText;
    std::vector<std::vector<bool>> handBits;  // the eight vectors, index 0 for vector 1
    std::shared_ptr<VDataSet> dataSet;

    // Every segment file name goes through GetSegmentFileName with this assembly's folder.
    VFileName File(const std::wstring& name) const { return GetSegmentFileName(folder, name); }
    std::wstring Path(const std::wstring& name) const { return File(name).GetPath(); }
    const std::wstring& Option(const wchar_t* name) const { return options->GetOption(name).GetValue(); }
    bool Yes(const wchar_t* name) const { return options->GetOption(name).IsYes(); }
};

void WarnFrames(const std::wstring& path, uint64_t n)
{
    Log(L"Файл недоступен или поврежден (" + path + L") - число кадров " + Number(n), VLOG_WARN);
}

void WarnRecords(const std::wstring& path, uint64_t n)
{
    Log(L"Файл недоступен или поврежден (" + path + L") - число записей " + Number(n), VLOG_WARN);
}

// The frame count of a recording cut short: the records every per-frame
// stream file holds (a missing file does not count).
uint64_t CommonFrameCount(const std::wstring& folder)
{
    // Starting at the maximum lets std::min work from the first file. If no per-frame file can be
    // sized, the maximum survives and 0 is returned.
    uint64_t n = std::numeric_limits<uint64_t>::max();
    for (const VRecordStreamInfo& info : kRecordStreams) {
        if (!info.perFrame)
            continue;
        std::error_code ec;
        // Integer division drops a partly written last record: 1000 bytes of 8-byte records give
        // 125. Files of 125 and 123 records give 123.
        const auto size = fs::file_size(fs::path(WStringToString(GetSegmentFileName(folder, info.name).GetPath())), ec);
        if (!ec)
            n = std::min<uint64_t>(n, size / info.recordSize);
    }
    return n == std::numeric_limits<uint64_t>::max() ? 0 : n;
}

// Ride start from "rideTime": the first stamp after 2000-01-01 00:00:00
// local time and before now.
time64_t FindRideStart(const Assembly& a)
{
    VTime y2000 = VTime::Zero();
    y2000.year = 2000;
    y2000.month = 1;
    y2000.day = 1;
    const time64_t low = y2000.ToTimeT();
    const time64_t now = static_cast<time64_t>(std::time(nullptr));
    // Read a run at a time up to the first such stamp.
    const std::wstring path = a.Path(L"rideTime");
    uint64_t count = 0;
    time64_t found = 0;
    // When the file cannot be counted, found stays 0 and the descriptor's rideTime is used.
    if (CountFileRecords(path, sizeof(uint32_t), count))
        ForEachRecordRun<uint32_t>(path, count, [&](const uint32_t* run, std::size_t k) {
            for (std::size_t i = 0; i < k; ++i) {
                // Stamps are widened before the test; zero stamps and those from before 2000 or
                // from the future are skipped.
                const time64_t t = run[i];
                if (t > low && t < now) {
                    found = t;
                    return false;
                }
            }
            return true;
        });
    return found != 0 ? found : a.descriptor.rideTime;
}

bool ReadCoordinates(Assembly& a)
{
    VDataSet& ds = *a.dataSet;
    LogWritingParameter(L"absCoord");
    std::vector<double> abs;
    uint64_t n = 0;
    // An unreadable coordinate file counts as zero frames and falls into one of the two checks
    // below.
    if (!ReadStreamRecords(a.Path(L"absCoord"), abs, n))
        n = 0;
    // In a recovered recording the coordinate file can run ahead of the other per-frame files. For
    // example, 120 coordinates with 118 frames in the others keep 118.
    if (a.context.recovered)
        n = std::min(n, CommonFrameCount(a.folder));
    std::error_code ec;
    // The empty case needs the coordinate file to exist. A missing file is an error instead.
    // result.empty lets SaveSegmentFolder delete the folder.
    if (n == 0 && fs::exists(fs::path(WStringToString(a.Path(L"absCoord"))), ec)) {
        // A part closed before any frame of it was written (a restart on
        // the ride's last frame), or killed before the first flush: there is
        // no ride to save, and nothing is lost.
        a.result.empty = true;
        Log(L"Запись " + a.folder + L" не содержит кадров, файл не записывается", VLOG_INFO);
        return false;
    }
    // The upper bound keeps the count within the uint32_t that result.frameCount holds.
    if (n == 0 || n > std::numeric_limits<uint32_t>::max()) {
        const std::wstring text = L"Отсутствует абсолютная координата. Файл не может быть сохранён";
        a.result.answer = text;
        Log(text, VLOG_ERROR);
        return false;
    }
    // The ride's ends in the order recorded: its first and last frames
    // with a coordinate (a frame without one tells nothing of the way the
    // car went).
    const auto finite = [](double x) { return std::isfinite(x); };
    const double* const begin = abs.data();
    const double* const end = begin + n;
    const double* const firstAt = std::find_if(begin, end, finite);
    // The reverse scan finds the last finite coordinate; lastAt equals the reverse of begin only
    // when none is finite.
    const auto lastAt = std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(begin), finite);
    // None at all: no ends, and no direction (taken as falling, like equal
    // ends).
    const double none = std::numeric_limits<double>::quiet_NaN();
    const double first = firstAt != end ? *firstAt : none;
    const double last = lastAt != std::make_reverse_iterator(begin) ? *lastAt : none;
    a.streams.folder = a.folder;
    a.streams.frameCount = n;
    // NaN ends compare false, so no coordinates give -1. Ends 100.0 then 105.0 give 1; 105.0 then
    // 100.0 give -1.
    a.streams.direction = first < last ? 1 : -1;
    a.streams.cutToFrameCount = a.context.recovered;
    // A negative writeZeros in the context means unset, so the global WRITE_ZEROS value is taken.
    a.streams.writeZeros = a.context.writeZeros >= 0 ? a.context.writeZeros : WRITE_ZEROS::Instance().value;
    a.result.frameCount = static_cast<uint32_t>(n);
    bool any = false;
    VAbsCoordData& coord = ds.GetAbsCoord();
    // Reordering needs the direction and frame count just set, so it must follow them.
    ToDataSetOrder(abs, a.streams);
    coord.Assign(std::move(abs), 0);
    // Only finite coordinates count toward xmin and xmax; any marks whether the first has been
    // taken.
    for (const double x : coord.GetData()) {
        if (std::isfinite(x)) {
            a.xmin = any ? std::min(a.xmin, x) : x;
            a.xmax = any ? std::max(a.xmax, x) : x;
            any = true;
        }
    }
    // The span text uses the ride's ends as recorded, and falls back to xmin or xmax for an end
    // that has no coordinate.
    a.spanText = a.aprinfo.GetStationRangeText(std::isfinite(first) ? first : a.xmin,
                                                std::isfinite(last) ? last : a.xmax);
    ds.MarkChanged(ABS_COORD);
    return true;
}

void ReadFaultWords(Assembly& a)
{
    VDataSet& ds = *a.dataSet;
    const uint64_t n = a.streams.frameCount;
    // All eight vectors get frameCount entries before any stream is read. A missing fault stream
    // then leaves its vectors all false, and the gap loaders still receive full-length vectors.
    a.handBits.assign(8, std::vector<bool>(n, false));
    for (const FaultStream& f : kFaultStreams) {
        LogWritingParameter(f.name);
        std::vector<uint32_t> c;
        uint64_t count = 0;
        const bool opened = ReadSegmentStream(a.streams, f.name, c, count);
        // A stream that does not open, or whose record count HoldsFrames rejects, is warned about
        // and left out of the data set.
        if (!opened || !a.streams.HoldsFrames(count)) {
            WarnFrames(a.Path(f.name), count);
            continue;
        }
        ToDataSetOrder(c, a.streams);
        VTemplateParameter<unsigned int>& p = ds.GetCorruptBlock(f.code);
        p.Assign(std::move(c), 1);
        // Only the two hand streams are scanned, frame by frame. A handCorruptExt word with bit 31
        // set matches row 7 (ext true, bit 31) and sets vector 8 for that frame.
        if (f.ext >= 0) {
            const std::vector<unsigned int>& words = p.GetData();
            for (uint64_t i = 0; i < n; ++i) {
                const uint32_t word = words[i];
                for (size_t k = 0; k < 8; ++k)
                    if (kHandBits[k].ext == (f.ext == 1) && (word >> kHandBits[k].bit) & 1u)
                        a.handBits[k][i] = true;
            }
        }
        ds.MarkChanged(f.code);
    }
}

// warn is true for the PPR codes and false for the plain counters, whose absence is passed over
// silently.
void ReadUnsignedStreams(Assembly& a, const Counter* counters, size_t count, bool warn)
{
    VDataSet& ds = *a.dataSet;
    for (size_t k = 0; k < count; ++k) {
        const Counter& s = counters[k];
        LogWritingParameter(s.name);
        std::vector<uint32_t> c;
        uint64_t count = 0;
        const bool opened = ReadSegmentStream(a.streams, s.name, c, count);
        if (!opened || !a.streams.HoldsFrames(count)) {
            if (warn)
                WarnFrames(a.Path(s.name), count);
            continue;
        }
        ToDataSetOrder(c, a.streams);
        // Each counter's tag is passed to Assign; the PPR codes use 1 and the plain counters 0.
        ds.GetUlongParameter(s.code).Assign(std::move(c), static_cast<int32_t>(s.tag));
        ds.MarkChanged(s.code);
    }
}

void ReadButtons(Assembly& a)
{
    VDataSet& ds = *a.dataSet;
    LogWritingParameter(L"buttons");
    std::vector<uint16_t> c;
    uint64_t count = 0;
    if (!ReadSegmentStream(a.streams, L"buttons", c, count) || !a.streams.HoldsFrames(count)) {
        WarnRecords(a.Path(L"buttons"), count);
        return;
    }
    VOpMarkList& marks = ds.GetOpMarkList();
    // The words are not reordered, so each data set frame i reads its raw record through
    // Target(i), and the mark carries i.
    for (uint64_t i = 0; i < a.streams.frameCount; ++i) {
        const uint16_t word = c[a.streams.Target(i)];
        VOpMark mark;
        // A zero word makes no mark, and a word that SetFromButtons rejects is dropped.
        if (word != 0 && mark.SetFromButtons(word, i))
            marks.Add(mark);
    }
    if (marks.GetCount() > 0)
        ds.MarkChanged(OP_MARKS);
}

void ReadOversteps(Assembly& a)
{
    VDataSet& ds = *a.dataSet;
    LogWritingParameter(L"oversteps");
    VMemoryMappedContainer<VOverstepRecord> c;
    // The existing comment below explains why an empty file is treated as no deviations rather
    // than as a fault.
    if (!c.Open(a.File(L"oversteps"))) {
        // A ride without deviations leaves the file empty, which opens as
        // no records: nothing is wrong then. A missing or unreadable file is.
        std::error_code ec;
        const auto size = fs::file_size(fs::path(WStringToString(a.Path(L"oversteps"))), ec);
        // A size error means the file is missing or cannot be sized, and either case warns, as
        // does a nonzero file that failed to open.
        if (ec || size != 0)
            WarnRecords(a.Path(L"oversteps"), 0);
        return;
    }
    uint64_t added = 0;
    for (uint64_t i = 0; i < c.GetCount(); ++i) {
        const VOverstepRecord record = c.Get(i);
        auto overstep = std::make_shared<VOverstepAnalysis>();
        // Records that FromRecord rejects are skipped, and only accepted ones count toward marking
        // OVRS3 changed.
        if (overstep->FromRecord(record.bytes.data())) {
            ds.GetOverstepList().Add(overstep);
            ++added;
        }
    }
    if (added > 0)
        ds.MarkChanged(OVRS3);
}

void ReadGpsStatus(Assembly& a)
{
    VDataSet& ds = *a.dataSet;
    LogWritingParameter(L"gpsStatus");
    std::vector<uint16_t> c;
    uint64_t count = 0;
    if (!ReadSegmentStream(a.streams, L"gpsStatus", c, count) || !a.streams.HoldsFrames(count)) {
        WarnRecords(a.Path(L"gpsStatus"), count);
        return;
    }
    ToDataSetOrder(c, a.streams);
    // A stream that IsConstantStream judges constant under the writeZeros setting is not stored at
    // all.
    if (IsConstantStream(c, a.streams.writeZeros))
        return;
    ds.GetGpsStatus().Assign(std::move(c), 0);
    ds.MarkChanged(GPS_STATUS);
}

void ReadRfid(Assembly& a)
{
    VDataSet& ds = *a.dataSet;
    LogWritingParameter(L"rfid");
    LogWritingParameter(L"wayPassed");
    std::vector<tmpSpalaIdStructure> marks;
    std::vector<double> way;
    uint64_t markCount = 0, wayCount = 0;
    // Unlike most readers, any failure here quietly leaves the RFID marks out, with no warning.
    if (!ReadStreamRecords(a.Path(L"rfid"), marks, markCount) ||
        !ReadSegmentStream(a.streams, L"wayPassed", way, wayCount) || !a.streams.HoldsFrames(wayCount))
        return;
    const uint64_t n = a.streams.frameCount;
    // The path is cut or padded to exactly the frame count before marks are located on it.
    way.resize(n);
    VAbsCoordData path;
    path.Assign(std::move(way), 0);
    VSpalaMarkerList& list = ds.GetRfidMarks();
    for (const tmpSpalaIdStructure& r : marks) {
        if (!std::isfinite(r.wayPassed))
            continue;
        // A mark is placed at the frame its travelled way falls on. In a falling ride the index is
        // mirrored into data set order: with 100 frames, index 10 becomes 89.
        uint64_t index = path.FindIndex(r.wayPassed, false);
        if (index >= n)
            continue;
        if (a.streams.direction < 0)
            index = n - 1 - index;
        VSpalaMarker mark;
        mark.index = index;
        mark.value = r.code;
        list.Add(mark);
    }
    if (list.GetCount() > 0) {
        // The sort is stable so that marks on the same frame keep their file order after
        // mirroring.
        std::stable_sort(list.GetItems().begin(), list.GetItems().end(),
                         [](const VSpalaMarker& x, const VSpalaMarker& y) { return x.index < y.index; });
        ds.MarkChanged(RFID);
    }
}

void ReadSideways(Assembly& a)
{
    VDataSet& ds = *a.dataSet;
    LogWritingParameter(L"sideway");
    std::vector<uint32_t> c;
    uint64_t count = 0;
    if (!ReadSegmentStream(a.streams, L"sideway", c, count) || !a.streams.HoldsFrames(count))
        return;
    const uint64_t n = a.streams.frameCount;
    // Resizing to the frame count keeps Target(i) inside c.
    c.resize(n);
    if (IsConstantStream(c, a.streams.writeZeros))
        return;
    VSidewayList& list = ds.GetSideways();
    uint64_t runStart = 0;
    bool inRun = false;
    // Each run of frames whose word is 1 becomes a sideway from its first frame to the frame that
    // ends it. For example, words 0,1,1,0 give {1, 3}.
    for (uint64_t i = 0; i < n; ++i) {
        const bool on = c[a.streams.Target(i)] == 1;
        if (on && !inRun) {
            runStart = i;
            inRun = true;
        } else if (!on && inRun) {
            list.Add(VSideway{runStart, i, 3});
            inRun = false;
        }
    }
    // A run still open at the last frame is closed there, unless it began on that frame.
    if (inRun && runStart < n - 1)
        list.Add(VSideway{runStart, n - 1, 3});
    if (list.GetCount() > 0) {
        list.SetLoaded();
        ds.MarkChanged(SIDEWAYS);
    }
}

void ReadZeroLines(Assembly& a)
{
    VDataSet& ds = *a.dataSet;
    const std::pair<const wchar_t*, int32_t> files[] = {{L"zeroLinePlan", ZEROLINE_PLAN},
                                                        {L"zeroLineLevel", ZEROLINE_LEVEL}};
    for (const auto& [name, code] : files) {
        LogWritingParameter(name);
        // An empty result only logs at debug level and leaves that zero line unset.
        const auto points = ReadZeroLinePoints(a.File(name));
        if (points.empty()) {
            Log(std::wstring(name) + L" пуст", VLOG_DEBUG);
            continue;
        }
        ds.GetZeroLine(code) = VZeroLine(points);
        ds.MarkChanged(code);
    }
}

// The page images of the kilometre graph sheets: "<kind>_<n1>_<n2>.<ext>".
void ReadTrackMeasures(Assembly& a)
{
    VDataSet& ds = *a.dataSet;
    LogWritingParameter(L"trackmeasure");
    // One image file and the three parts of its name: the kind prefix and the two numbers.
    struct Entry {
        fs::path path;
        std::wstring prefix;
        long first;
        long second;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    const fs::path graph = fs::path(WStringToString(a.folder)) / "graph";
    // Any iterator error ends the walk, so a missing graph folder yields no pictures.
    for (fs::recursive_directory_iterator it(graph, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::wstring stem = StringToWString(it->path().stem().string());
        std::vector<std::wstring> parts;
        std::wstring::size_type from = 0;
        // Splits the stem on every underscore and requires exactly three parts. For example,
        // "G_12_3" gives G, 12 and 3, while "G_12" or "G_1_2_3" is skipped.
        for (;;) {
            const auto at = stem.find(L'_', from);
            parts.push_back(stem.substr(from, at - from));
            if (at == std::wstring::npos)
                break;
            from = at + 1;
        }
        if (parts.size() != 3)
            continue;
        try {
            std::size_t used1 = 0, used2 = 0;
            // The used counts reject trailing characters: "12a" stops at 2 of 3 characters and is
            // skipped. Text that is not a number, or is out of range, makes stol throw, and that
            // entry is skipped too.
            const long n1 = std::stol(parts[1], &used1, 10);
            const long n2 = std::stol(parts[2], &used2, 10);
            if (used1 != parts[1].size() || used2 != parts[2].size())
                continue;
            entries.push_back({it->path(), parts[0], n1, n2});
        } catch (const std::exception&) {
            continue;
        }
    }
    // Ordered by prefix and then by the second number. The first number is not part of the key,
    // and std::sort is not stable, so entries that tie keep no set order.
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        return std::tie(x.prefix, x.second) < std::tie(y.prefix, y.second);
    });
    VPictureList& pictures = ds.GetPictureList(TRACKMEASURE);
    for (const Entry& e : entries) {
        const std::wstring path = StringToWString(e.path.string());
        int32_t kind = 0;
        // Only G, X and E map to a kind; any other prefix is logged and skipped.
        if (e.prefix == L"G")
            kind = 3;
        else if (e.prefix == L"X")
            kind = 4;
        else if (e.prefix == L"E")
            kind = 5;
        if (kind == 0) {
            Log(L"Файл " + path + L": некорректный префикс типа ленты", VLOG_ERROR);
            continue;
        }
        VPicture picture;
        // The second number of the name is passed before the first.
        if (picture.LoadFromFile(path, L"image/png", static_cast<int32_t>(e.second), static_cast<int32_t>(e.first),
                                 VTime(), kind))
            pictures.Add(picture);
        else
            Log(L"Не удалось загрузить изображение из файла " + path, VLOG_ERROR);
    }
    // Marked changed even when the folder gave no pictures.
    ds.MarkChanged(TRACKMEASURE);
}

// The first half: the data set of the segment.
bool Assemble(Assembly& a)
{
    a.result.answer.clear();
    a.aprinfo.LoadFromFile(a.File(L"aprInfo"));
    a.descriptor = ReadRideDescriptor(a.folder);
    a.ids = ReadRideIdFile(a.folder);
    // The data file name is settled before anything can fail, so the exception log in WriteFolder
    // can name it.
    a.result.dataFile = MakeDataFileName(a.outputFolder, a.aprinfo, a.descriptor.fileTime, *a.options);
    a.rideStart = FindRideStart(a);
    {
        VMemoryMappedContainer<unsigned char> hardware;
        // The file counts as network reception only when it opens, is non-empty, and its first
        // byte is nonzero.
        const bool network = hardware.Open(a.File(L"hadrware")) && hardware.GetCount() > 0 && hardware.Get(0) != 0;
        if (a.descriptor.source.empty())
            a.descriptor.source = network ? kNetworkSourceText : kOtherSourceText;
    }
    a.dataSet = std::make_shared<VDataSet>();
    a.dataSet->SetDetectOptions(a.options);
    if (a.context.calcOptions)
        a.dataSet->SetCalcOptions(a.context.calcOptions);
    // Without frames nothing else can be read. ReadCoordinates has already set result.empty or
    // result.answer.
    if (!ReadCoordinates(a))
        return false;
    // Must come before the value streams, because LoadGapStream takes the hand-fault vectors built
    // here.
    ReadFaultWords(a);
    static constexpr Counter kPprCodes[] = {
        {L"pprFileCode", PPR_FILE_CODE, 1}, {L"pprKadrCode", PPR_KADR_CODE, 1}, {L"pprDPP", PPR_DPP, 1}};
    ReadUnsignedStreams(a, kPprCodes, 3, true);
    ReadButtons(a);
    ReadOversteps(a);
    for (const ValueStream& s : kValueStreams) {
        switch (s.loader) {
        case Loader::Float:
            LoadFloatStream(*a.dataSet, a.streams, s.name, s.code, true);
            break;
        case Loader::Double:
            LoadDoubleStream(*a.dataSet, a.streams, s.name, s.code, true);
            break;
        case Loader::Gap:
            LoadGapStream(*a.dataSet, a.streams, s.name, s.code, a.handBits[static_cast<size_t>(s.gapBits - 1)]);
            break;
        }
    }
    ReadGpsStatus(a);
    ReadRfid(a);
    static constexpr Counter kCounters[] = {
        {L"dpp", DPP, 0}, {L"raSysCoord", RA_SYSCOORD, 0}, {L"localTime", LOCAL_TIME, 0}, {L"zalvirTime", RIDE_TIME, 0}};
    ReadUnsignedStreams(a, kCounters, 4, false);
    ReadSideways(a);
    ReadZeroLines(a);
    ReadTrackMeasures(a);
    a.dataSet->GetAprinfo() = a.aprinfo;
    a.dataSet->MarkChanged(APRINFO);
    return true;
}

// Writes the options to a narrow stream and converts the text to a wide string through
// TextToWString.
std::wstring OptionsText(const VDetectOptions& options)
{
    std::ostringstream out;
    options.WriteStream(out);
    return TextToWString(out.str());
}

// Uses the caller's notifier when the context has one, otherwise a VLogNotifier.
void Notify(const Assembly& a, const std::wstring& caption, const std::wstring& text, VNotifyKind kind)
{
    if (a.context.notifier)
        a.context.notifier->Notify(caption, text, kind);
    else
        VLogNotifier().Notify(caption, text, kind);
}

}  // namespace

// Places the temporary file next to the planned one and names it after the last segment folder
// component, with trailing slashes stripped. For example, planned "/out/ride.dat" and folder
// "/seg/0007/" give "/out/ride.dat.0007.tmp".
std::wstring TemporaryDataFileName(const VFileName& planned, const std::wstring& segmentFolder)
{
    std::wstring folder = segmentFolder;
    while (folder.size() > 1 && folder.back() == L'/')
        folder.pop_back();
    const auto slash = folder.rfind(L'/');
    const std::wstring segment = slash == std::wstring::npos ? folder : folder.substr(slash + 1);
    return planned.GetPath() + L"." + segment + L".tmp";
}

namespace {

// Creates the data file under its temporary name in the planned name's
// folder (made when missing; one that cannot be made fails the creation
// like a folder that cannot hold the file). The segment's save mark names
// the file first, so that a crash from here on leaves nothing that a later
// start takes for a saved ride.
bool CreateDataFile(Assembly& a, VDataSet& ds)
{
    CreateFolderPath(a.result.dataFile.GetFolder());
    a.temporary = TemporaryDataFileName(a.result.dataFile, a.folder);
    // The mark is written with false before the file exists, so a later start finds the temporary
    // name recorded but not yet ready to place.
    WriteSegmentSaveMark(a.folder, VSegmentSaveMark{a.temporary, a.result.dataFile.GetPath(), false});
    if (ds.CreateFile(VFileName(a.temporary)))
        return true;
    int error = 0;
    // A file left by the failed creation is removed, and its errors are ignored. Clearing
    // temporary keeps WriteFolder's handler from removing it again.
    platform::RemoveFile(WStringToString(a.temporary), error);
    a.temporary.clear();
    return false;
}

// The file written whole opens as a ride's file and holds every frame.
bool ReadsBack(const std::wstring& path, uint32_t frames)
{
    // A fresh data set opens the file for reading, and it must report exactly the frames the
    // assembly wrote.
    VDataSet check;
    return check.Open(VFileName(path), VDataSet::OpenedForReading) && check.GetPointCount() == frames;
}

}  // namespace

// Moves the temporary file to the planned name, or to the first free numbered name when that name
// is taken: "ride.dat", then "ride-2.dat" up to "ride-9999.dat". On success, name holds the name
// actually used.
bool PlaceDataFile(const std::wstring& temporary, VFileName& name)
{
    const std::wstring planned = name.GetPath();
    const auto slash = planned.rfind(L'/');
    const std::wstring file = slash == std::wstring::npos ? planned : planned.substr(slash + 1);
    const auto dot = file.rfind(L'.');
    // A name without a dot is all stem, with an empty extension, so the numbered candidates become
    // "name-2".
    const std::wstring stem = dot == std::wstring::npos ? file : file.substr(0, dot);
    const std::wstring extension = dot == std::wstring::npos ? std::wstring() : file.substr(dot);
    const std::string from = WStringToString(temporary);
    constexpr int kMaxNumber = 9999;
    for (int number = 1; number <= kMaxNumber; ++number) {
        VFileName candidate = name;
        if (number > 1)
            candidate.SetName(stem + L"-" + std::to_wstring(number) + extension);
        int error = 0;
        if (platform::PlaceFile(from, WStringToString(candidate.GetPath()), error)) {
            if (number > 1)
                Log(L"Файл " + planned + L" уже существует, поездка записывается в файл " + candidate.GetPath(),
                    VLOG_WARN);
            name = candidate;
            return true;
        }
        std::error_code ec;
        if (error == EEXIST && fs::equivalent(fs::path(from), fs::path(WStringToString(candidate.GetPath())), ec)) {
            // Put in place already by a second link whose first one a kill
            // left behind: only that one is to go.
            platform::RemoveFile(from, error);
            name = candidate;
            return true;
        }
        // Only an existing target moves on to the next number; any other error stops the placement
        // at once.
        if (error != EEXIST) {
            Log(L"Не удалось переименовать файл " + temporary + L" в " + candidate.GetPath() + L": " +
                    platform::GetSystemErrorText(error),
                VLOG_ERROR);
            return false;
        }
    }
    Log(L"Нет свободного имени для файла " + planned, VLOG_ERROR);
    return false;
}

namespace {

// The second half: history, options, the file, the header, the save.
bool Save(Assembly& a)
{
    VDataSet& ds = *a.dataSet;
    ds.AddHistoryRecord(-1, FormatText(L"Файл создан %1% программой Мирвал версии %2%",
                                       {FormatTimeRuW(VTime(), 2), GetFullVersion()}));
    if (a.context.recovered)
        ds.AddHistoryRecord(L"Файл восстановлен из записи прерванной поездки");
    if (a.Yes(L"SAVE_CORRECTED_COORDINATE"))
        ds.AddHistoryRecord(L"В файл сохранена скорректированная координата");
    ds.MarkChanged(HISTORY);
    ds.GetOptionsText().SetText(OptionsText(*a.options));
    ds.MarkChanged(OPTIONS);
    // When FindRideStart found neither a stamp nor a descriptor rideTime, the descriptor's
    // fileTime stands in as the ride start.
    if (a.rideStart < 1)
        a.rideStart = a.descriptor.fileTime;

    // On failure the user is warned, the file name keeps its name but moves to the fallback
    // folder, and one more creation is tried there. CreateDataFile rewrites the save mark for the
    // new temporary name.
    if (!CreateDataFile(a, ds)) {
        Notify(a, L"Предупреждение",
               ds.GetLastMessage() + L"\nФайл будет сохранен в папку " + a.fallbackFolder,
               VNotifyKind::Warning);
        Log(ds.GetLastMessage(), VLOG_ERROR);
        a.result.dataFile.SetFolder(a.fallbackFolder);
        if (!CreateDataFile(a, ds)) {
            Notify(a, L"Ошибка", ds.GetLastMessage(), VNotifyKind::Error);
            Log(ds.GetLastMessage(), VLOG_ERROR);
            a.result.answer.clear();
            return false;
        }
    }

    VRideSection section;
    section.size = 20;
    section.start = a.aprinfo.GetRealCoord(a.xmin);
    section.end = a.aprinfo.GetRealCoord(a.xmax);
    ds.GetDescription().SetU32(VDescriptionField::PointCount, a.result.frameCount);
    ds.GetDescription().SetTime(VDescriptionField::RideTime, LocalStandardTime(a.rideStart));
    // The road code is looked up at the middle of the coordinate span.
    ds.SetRoadCode(a.aprinfo.GetRoadCodeText((a.xmin + a.xmax) / 2));
    ds.SetCoordinateDirection(a.streams.direction);
    ds.SetCarNumberText(a.Option(L"VPS"));
    ds.SetDataSourceText(a.descriptor.source);
    // Only the low byte of directionType is stored.
    ds.SetDirectionType(static_cast<uint8_t>(a.descriptor.directionType & 0xFF));
    ds.SetTrailType(static_cast<uint8_t>(a.descriptor.typeOfTrail));
    ds.SetRideSection(section);
    ds.SetWayIdentification(a.aprinfo.dirCode, a.aprinfo.wayName, a.aprinfo.dirName, a.spanText);
    // The descriptor's chief takes precedence. The accompanying person is taken from the options
    // only when the chief comes from them too.
    std::wstring chief = a.descriptor.chief;
    std::wstring accompanied;
    if (chief.empty()) {
        chief = a.Option(L"CHIEF");
        accompanied = a.Option(L"ACCOMPANIED");
    }
    ds.SetCarDescription(a.Option(L"VPS"), a.Option(L"VPS_NUMBER"), a.Option(L"VPS_EKASUI"), a.Option(L"VPS_VENDOR"),
                         a.Option(L"VPS_MODEL"), chief, accompanied);
    if (!a.descriptor.dfxPath.empty())
        ds.SetDfxPath(a.descriptor.dfxPath);
    ds.SetProgramVersion();
    ds.SetRideIds(a.ids.hostId, a.ids.guid, a.ids.fragment);
    std::wstring geo;
    // SetStartGeoCoordinates fills geo, and the same text is logged and added to the history.
    ds.SetStartGeoCoordinates(geo);
    Log(geo, VLOG_INFO);
    ds.AddHistoryRecord(geo);

    bool saved = ds.Save(L"");
    // A nonempty message is logged as an error even when Save returned true.
    a.result.answer = ds.GetLastMessage();
    if (!a.result.answer.empty())
        Log(a.result.answer, VLOG_ERROR);
    // A file that does not open again as a ride's file (a way without its
    // codes) holds the ride for nobody: the recording must not be taken
    // for saved.
    const bool readable = ds.GetFile().IsOpen();
    if (!readable) {
        Log(L"Записанный файл не открывается как файл поездки: " + a.result.dataFile.GetPath(), VLOG_ERROR);
        saved = false;
    }

    // A ride that was not saved is removed below: marking its curves would
    // only be lost work and a second round of the same errors.
    if (saved && a.Yes(L"SAVE_CURVE_MARKS")) {
        // The ride is saved already: a marking that fails leaves the file as
        // it is and is only logged, so the save's answer stands.
        try {
            ds.MarkCurvesByZeroLines(nullptr, CURVE_MARKS);
            // The curves exist only now, so the history says so only now,
            // in the same save as the curves.
            if (ds.GetCurveList(CURVE_MARKS).GetCount() > 0) {
                ds.MarkChanged(CURVE_MARKS);
                ds.AddHistoryRecord(L"В файл сохранена разметка кривых и модельных кривых");
                ds.MarkChanged(HISTORY);
            } else
                Log(L"Отсутствуют кривые для записи в файл", VLOG_WARN);
            // Model curves are copied only inside the curve-marking branch, so they need both
            // options.
            if (a.Yes(L"SAVE_MODEL_CURVES")) {
                ds.CopyCurveMarking(MODEL_CURVES);
                if (ds.GetCurveList(MODEL_CURVES).GetCount() > 0)
                    ds.MarkChanged(MODEL_CURVES);
                else
                    Log(L"Отсутствуют модельные кривые для записи в файл", VLOG_WARN);
            }
        } catch (const std::exception& e) {
            Log(L"Разметка кривых по нулевым линиям не выполнена: " + Utf8ToWString(e.what()), VLOG_ERROR);
        }
        // The file keeps the blocks of the first save when this one fails;
        // the read back below judges the file.
        if (!ds.Save(L""))
            Log(L"Разметка кривых не записана в файл: " + ds.GetLastMessage(), VLOG_ERROR);
    }

    // The file goes under the ride's name only once it reads back whole;
    // one that does not is removed, so that no half of a ride is ever
    // found under its name. Between the two the segment's mark says that
    // only the rename is left.
    ds.GetFile().Close();
    if (saved && !ReadsBack(a.temporary, a.result.frameCount)) {
        Log(L"Записанный файл не читается: " + a.temporary, VLOG_ERROR);
        saved = false;
    }
    // An unsaved ride leaves neither its temporary file nor its save mark behind.
    if (!saved) {
        int error = 0;
        platform::RemoveFile(WStringToString(a.temporary), error);
        RemoveSegmentSaveMark(a.folder);
        return false;
    }
    // true in the mark records that the file is complete and only its placement remains.
    WriteSegmentSaveMark(a.folder, VSegmentSaveMark{a.temporary, a.result.dataFile.GetPath(), true});
    if (!PlaceDataFile(a.temporary, a.result.dataFile))
        return false;

    VRideAnswer answer;
    answer.path = a.result.dataFile.GetPath();
    // An empty road in the descriptor is reported as "0".
    answer.road = a.descriptor.road.empty() ? L"0" : a.descriptor.road;
    answer.directionCode = a.aprinfo.dirCode;
    answer.trackCode = a.aprinfo.wayName;
    answer.beginKm = section.start.km;
    answer.beginM = section.start.m;
    answer.endKm = section.end.km;
    answer.endM = section.end.m;
    answer.guid = a.ids.guid;
    answer.fragment = a.ids.fragment;
    // The answer text replaces the save's message only once the file is in place.
    a.result.answer = MakeRideAnswerText(answer);
    return true;
}

VRideFileResult WriteFolder(const std::wstring& folder, const std::wstring& outputFolder,
                            const std::wstring& fallbackFolder, const VRideFileContext& context)
{
    Assembly a;
    a.folder = folder;
    a.context = context;
    a.outputFolder = outputFolder;
    a.fallbackFolder = fallbackFolder;
    // Without options in the context, a default VDetectOptions is used.
    a.options = context.options ? context.options : std::make_shared<const VDetectOptions>();
    try {
        if (Assemble(a))
            a.result.written = Save(a);
    } catch (const std::exception& e) {
        Log(L"Сбой при записи файла: " + a.result.dataFile.GetPath() + L": " + StringToWString(e.what()), VLOG_ERROR);
        a.result.written = false;
        if (!a.temporary.empty()) {
            a.dataSet.reset();
            int error = 0;
            platform::RemoveFile(WStringToString(a.temporary), error);
        }
    }
    return a.result;
}

}  // namespace

VRideFileResult WriteFile(uint64_t segmentIndex, const std::wstring& outputFolder, const std::wstring& fallbackFolder,
                          const VRideFileContext& context)
{
    return WriteFolder(GetSegmentFolder(segmentIndex), outputFolder, fallbackFolder, context);
}

VRideFileResult WriteSegmentFolderFile(const std::wstring& segmentFolder, const std::wstring& outputFolder,
                                       const std::wstring& fallbackFolder, const VRideFileContext& context)
{
    return WriteFolder(segmentFolder, outputFolder, fallbackFolder, context);
}

VRideFileResult SaveSegmentFolder(const std::wstring& segmentFolder, const std::wstring& outputFolder,
                                  const std::wstring& fallbackFolder, const VRideFileContext& context)
{
    // Only this entry deletes the segment folder, and only when the ride was written or held no
    // frames. WriteFile and WriteSegmentFolderFile keep it.
    const VRideFileResult result = WriteFolder(segmentFolder, outputFolder, fallbackFolder, context);
    if (result.written || result.empty)
        DeleteSegmentFolder(segmentFolder);
    return result;
}

// Builds a one-line object with eleven keys in a fixed order and every value as an escaped string.
// Numbers go through a wide string stream, so beginKm 12 becomes "12", and the output starts like
// {"system": "1", "vzt": "…".
std::wstring MakeRideAnswerText(const VRideAnswer& r)
{
    auto number = [](auto v) {
        std::wostringstream s;
        s << v;
        return s.str();
    };
    const std::pair<const wchar_t*, std::wstring> pairs[] = {
        {L"system", L"1"},
        {L"vzt", r.path},
        {L"siteid", r.road},
        {L"upnom", r.directionCode},
        {L"putnom", r.trackCode},
        {L"beg_km", number(r.beginKm)},
        {L"beg_m", number(r.beginM)},
        {L"end_km", number(r.endKm)},
        {L"end_m", number(r.endM)},
        {L"guid", r.guid},
        {L"fragid", r.fragment},
    };
    std::wstring out = L"{";
    bool first = true;
    for (const auto& [key, value] : pairs) {
        // The separator goes before every pair but the first, so no trailing comma is left.
        if (!first)
            out += L", ";
        first = false;
        out += L"\"" + std::wstring(key) + L"\": \"" + EscapeJsonString(value) + L"\"";
    }
    return out + L"}";
}
