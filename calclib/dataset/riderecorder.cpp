/*
 * Records a ride as raw stream files inside one folder per segment, for rideassembly.h to read
 * back later. VRideRecorder keeps its segments in order; each new one takes the first free folder
 * index, skipping folders this process already holds and moving aside any other folder of that
 * name. It then writes its aprInfo, descriptor and id files and opens one file per stream listed
 * in kRecordStreams. Each frame goes to every open segment: every stream gathers bytes in its own
 * buffer, and all buffers are flushed every hundredth frame. Finalize closes every stream before
 * it creates the empty flag_finalized file, so that file appears only after all records were
 * handed to their files.
 */
#include "calclib/dataset/riderecorder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <boost/format.hpp>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstep_record.h"

namespace fs = std::filesystem;

namespace {

// Position of a stream in kRecordStreams and in each segment's streams_; the enum order and the
// table order must agree.
constexpr std::size_t Id(VRecordStream s) { return static_cast<std::size_t>(s); }

// The streams are flushed to their files every this many frames.
constexpr int32_t kFlushInterval = 100;
// Deviations kept before their stream is written out at once.
constexpr std::size_t kOverstepBufferRecords = 8;

void RecorderLog(const std::wstring& text, int level) { VLog::Instance().Write(VLogRecord(text, level)); }

using SlotOf = const VFloatSlot& (*)(const VMvParameter&);

// A captureless lambda converts to the SlotOf function pointer, which lets the tables below be
// constexpr arrays.
#define MV_SLOT(member) [](const VMvParameter& f) -> const VFloatSlot& { return f.member; }

// The float slot each float stream records, in the order a frame writes them.
struct FloatStream {
    VRecordStream stream;
    // Returns a reference to the frame's slot for this stream; WriteFrame records only its value.
    SlotOf slot;
};

// Each row's slot value goes to its stream's file as a 4-byte record. Stream and slot names need
// not match: GyroLat reads latitude and UsrHor reads uskHor.
constexpr FloatStream kFloatStreams[] = {
    {VRecordStream::PitLeft, MV_SLOT(pitLeft)},
    {VRecordStream::PitRight, MV_SLOT(pitRight)},
    {VRecordStream::RichLeft, MV_SLOT(richLeft)},
    {VRecordStream::RichRight, MV_SLOT(richRight)},
    {VRecordStream::Width, MV_SLOT(width)},
    {VRecordStream::WidthFront, MV_SLOT(widthFront)},
    {VRecordStream::WidthBack, MV_SLOT(widthBack)},
    {VRecordStream::WearLeft, MV_SLOT(wearLeft)},
    {VRecordStream::WearRight, MV_SLOT(wearRight)},
    {VRecordStream::TempLeft, MV_SLOT(tempLeft)},
    {VRecordStream::TempRight, MV_SLOT(tempRight)},
    {VRecordStream::Level, MV_SLOT(level)},
    {VRecordStream::Gradient, MV_SLOT(gradient)},
    {VRecordStream::Kren, MV_SLOT(kren)},
    {VRecordStream::Tangage, MV_SLOT(tangage)},
    {VRecordStream::Curv, MV_SLOT(curv)},
    {VRecordStream::Kurs, MV_SLOT(kurs)},
    {VRecordStream::GyroLat, MV_SLOT(latitude)},
    {VRecordStream::GyroLong, MV_SLOT(longitude)},
    {VRecordStream::UskVert, MV_SLOT(uskVert)},
    {VRecordStream::UsrHor, MV_SLOT(uskHor)},
    {VRecordStream::UskLinear, MV_SLOT(uskLinear)},
    {VRecordStream::ZazorLeft, MV_SLOT(zazorLeft)},
    {VRecordStream::ZazorRight, MV_SLOT(zazorRight)},
    {VRecordStream::MagZazorLeft, MV_SLOT(magZazorLeft)},
    {VRecordStream::MagZazorRight, MV_SLOT(magZazorRight)},
    {VRecordStream::RailLenLeft, MV_SLOT(railLenLeft)},
    {VRecordStream::RailLenRight, MV_SLOT(railLenRight)},
};

// Most slots sit under the frame's ppr member; the two vertical wear streams read the frame's own
// pprIznVertLeft and pprIznVertRight. The Wear streams read the izn slots.
constexpr FloatStream kPprStreams[] = {
    {VRecordStream::PprPodLeft, MV_SLOT(ppr.podLeft)},
    {VRecordStream::PprPodRight, MV_SLOT(ppr.podRight)},
    {VRecordStream::PprNakLeft, MV_SLOT(ppr.nakLeft)},
    {VRecordStream::PprNakRight, MV_SLOT(ppr.nakRight)},
    {VRecordStream::PprWidth, MV_SLOT(ppr.width)},
    {VRecordStream::PprWearLeft, MV_SLOT(ppr.iznLeft)},
    {VRecordStream::PprWearRight, MV_SLOT(ppr.iznRight)},
    {VRecordStream::PprWearIntLeft, MV_SLOT(ppr.iznIntLeft)},
    {VRecordStream::PprWearIntRight, MV_SLOT(ppr.iznIntRight)},
    {VRecordStream::PprWearExtLeft, MV_SLOT(ppr.iznExtLeft)},
    {VRecordStream::PprWearExtRight, MV_SLOT(ppr.iznExtRight)},
    {VRecordStream::PprWearVertLeft, MV_SLOT(pprIznVertLeft)},
    {VRecordStream::PprWearVertRight, MV_SLOT(pprIznVertRight)},
    {VRecordStream::PprImpulseLeft, MV_SLOT(ppr.impulseLeft)},
    {VRecordStream::PprImpulseRight, MV_SLOT(ppr.impulseRight)},
    {VRecordStream::PprStepVertLeft, MV_SLOT(ppr.stepVertLeft)},
    {VRecordStream::PprStepVertRight, MV_SLOT(ppr.stepVertRight)},
    {VRecordStream::PprStepHorLeft, MV_SLOT(ppr.stepHorLeft)},
    {VRecordStream::PprStepHorRight, MV_SLOT(ppr.stepHorRight)},
    {VRecordStream::PprBallastArmLeft, MV_SLOT(ppr.ballastArmLeft)},
    {VRecordStream::PprBallastArmRight, MV_SLOT(ppr.ballastArmRight)},
    {VRecordStream::PprSleeperBoxLeft, MV_SLOT(ppr.sleeperBoxLeft)},
    {VRecordStream::PprSleeperBoxRight, MV_SLOT(ppr.sleeperBoxRight)},
    {VRecordStream::PprZazorLeft, MV_SLOT(ppr.zazorLeft)},
    {VRecordStream::PprZazorRight, MV_SLOT(ppr.zazorRight)},
    {VRecordStream::PprTempLeft, MV_SLOT(ppr.tempLeft)},
    {VRecordStream::PprTempRight, MV_SLOT(ppr.tempRight)},
    {VRecordStream::PprEquivCon, MV_SLOT(ppr.equivCon)},
};

// Written after the hardware and sideway words, at the end of each frame.
constexpr FloatStream kTailStreams[] = {
    {VRecordStream::ShnLeft02, MV_SLOT(shnl02)},
    {VRecordStream::ShnRight02, MV_SLOT(shnr02)},
    {VRecordStream::ShnLeft07, MV_SLOT(shnl07)},
    {VRecordStream::ShnRight07, MV_SLOT(shnr07)},
    {VRecordStream::ShnLeft15, MV_SLOT(shnl15)},
    {VRecordStream::ShnRight15, MV_SLOT(shnr15)},
    {VRecordStream::UskBuksXLeft, MV_SLOT(uskBuksXLeft)},
    {VRecordStream::UskBuksYLeft, MV_SLOT(uskBuksYLeft)},
    {VRecordStream::UskBuksZLeft, MV_SLOT(uskBuksZLeft)},
    {VRecordStream::UskBuksXRight, MV_SLOT(uskBuksXRight)},
    {VRecordStream::UskBuksYRight, MV_SLOT(uskBuksYRight)},
    {VRecordStream::UskBuksZRight, MV_SLOT(uskBuksZRight)},
    {VRecordStream::RkvLeft, MV_SLOT(rkvLeft)},
    {VRecordStream::RkvRight, MV_SLOT(rkvRight)},
    {VRecordStream::BkLeft, MV_SLOT(bkLeft)},
    {VRecordStream::BkRight, MV_SLOT(bkRight)},
};

#undef MV_SLOT

// n must be in 0..31; shifting an unsigned 1 keeps Bit(31) well defined.
constexpr uint32_t Bit(int n) { return uint32_t{1} << n; }

// The bits of the fault words: "corrupt" and "handCorrupt" share one layout
// (where the measuring computer's own fault word has them); "corruptExt"
// holds the entries that are not hand-only, "handCorruptExt" all of them.
struct FaultBit {
    // May hold several bits: a flagged slot sets all of them at once.
    uint32_t mask;
    SlotOf slot;
    // When true the bit reaches only handCorruptExt and never corruptExt.
    bool handOnly;
};

#define MV_FAULT(mask, member, handOnly) \
    {mask, [](const VMvParameter& f) -> const VFloatSlot& { return f.member; }, handOnly}

// No row is hand-only, so corrupt and handCorrupt use the same masks and differ only in the flag
// they read: corruptIn or corrupt. Bits that no row names stay 0 in both words.
constexpr FaultBit kMainFaultBits[] = {
    MV_FAULT(Bit(1), width, false),          MV_FAULT(Bit(2), level, false),
    MV_FAULT(Bit(5), gradient, false),       MV_FAULT(Bit(6), pitLeft, false),
    MV_FAULT(Bit(7), pitRight, false),       MV_FAULT(Bit(8), widthBack, false),
    MV_FAULT(Bit(10), richLeft, false),      MV_FAULT(Bit(11), richRight, false),
    MV_FAULT(Bit(12), curv, false),          MV_FAULT(Bit(13), kurs, false),
    MV_FAULT(Bit(14), widthFront, false),    MV_FAULT(Bit(17), wearLeft, false),
    MV_FAULT(Bit(18), wearRight, false),     MV_FAULT(Bit(20), zazorLeft, false),
    MV_FAULT(Bit(21), zazorRight, false),    MV_FAULT(Bit(30), magZazorLeft, false),
    MV_FAULT(Bit(31), magZazorRight, false),
};

// Example: a left impulse slot with corrupt set adds Bit(19)|Bit(21)|Bit(23) = 0xA80000 to
// handCorruptExt. Because that row is hand-only, its corruptIn flag leaves corruptExt unchanged.
constexpr FaultBit kExtFaultBits[] = {
    MV_FAULT(Bit(0), ppr.width, false),
    MV_FAULT(Bit(1), ppr.nakLeft, false),
    MV_FAULT(Bit(2), ppr.nakRight, false),
    MV_FAULT(Bit(3), ppr.podLeft, false),
    MV_FAULT(Bit(4), ppr.podRight, false),
    MV_FAULT(Bit(5), ppr.iznLeft, false),
    MV_FAULT(Bit(6), ppr.iznRight, false),
    MV_FAULT(Bit(7), ppr.iznIntLeft, false),
    MV_FAULT(Bit(8), ppr.iznIntRight, false),
    MV_FAULT(Bit(9), ppr.iznExtLeft, false),
    MV_FAULT(Bit(10), ppr.iznExtRight, false),
    MV_FAULT(Bit(11), pprIznVertLeft, true),
    MV_FAULT(Bit(12), pprIznVertRight, true),
    MV_FAULT(Bit(15), ppr.stepVertLeft, true),
    MV_FAULT(Bit(16), ppr.stepVertRight, true),
    MV_FAULT(Bit(17), ppr.stepHorLeft, true),
    MV_FAULT(Bit(18), ppr.stepHorRight, true),
    // Short, middle and long irregularities of a rail share one flag.
    MV_FAULT(Bit(19) | Bit(21) | Bit(23), ppr.impulseLeft, true),
    MV_FAULT(Bit(20) | Bit(22) | Bit(24), ppr.impulseRight, true),
    MV_FAULT(Bit(25), ppr.ballastArmLeft, true),
    MV_FAULT(Bit(26), ppr.ballastArmRight, true),
    MV_FAULT(Bit(27), ppr.sleeperBoxLeft, true),
    MV_FAULT(Bit(28), ppr.sleeperBoxRight, true),
};

#undef MV_FAULT

// The file a stream is written to, built from the table's name. It is also the path named in each
// failure message.
std::wstring StreamPath(const std::wstring& folder, std::size_t id)
{
    return GetSegmentFileName(folder, kRecordStreams[id].name).GetPath();
}

// Folders of the segment's name that stay where they are (see below) before
// a new segment gives up: something is wrong with the rides folder itself.
constexpr int kMaxFoldersStaying = 100;

// Moves a folder of the segment's name that is already there (left by an
// earlier process with the same identifier) aside, so that a later start
// recovers it instead of the new segment overwriting it. False when it is
// there and stays: the segment must then take another name.
bool MoveAsideOldFolder(const std::wstring& folder)
{
    // Converted to a narrow path, the same way every other file of the segment is opened.
    const fs::path path(WStringToString(folder));
    std::error_code ec;
    // symlink_status checks the entry itself, so a link whose target is gone still counts as being
    // there.
    if (!fs::exists(fs::symlink_status(path, ec)))
        return true;
    ReleaseSegmentFolderLock(folder);
    // Seconds from the clock as text. For folder "X" at second 1000 the names tried are "X.1000",
    // then "X.1000_1", "X.1000_2", and so on.
    const std::wstring stamp = std::to_wstring(static_cast<long long>(std::time(nullptr)));
    // Names that already exist are skipped, up to 1000 tries. The first name that is free is the
    // only one the code tries to rename to.
    for (int k = 0; k < 1000; ++k) {
        const std::wstring target = folder + L"." + stamp + (k ? L"_" + std::to_wstring(k) : std::wstring());
        const fs::path targetPath(WStringToString(target));
        if (fs::exists(fs::symlink_status(targetPath, ec)))
            continue;
        fs::rename(path, targetPath, ec);
        if (!ec) {
            RecorderLog(L"Папка " + folder + L" уже существует; она перенесена в " + target + L" для восстановления",
                VLOG_WARN);
            return true;
        }
        // A failed rename ends the search at once: ec still holds the rename's error for the
        // message below.
        break;
    }
    // Reached when the rename failed or every one of the tried names was taken.
    RecorderLog(L"Папка " + folder + L" уже существует и не может быть перенесена: " + StringToWString(ec.message()),
        VLOG_ERROR);
    return false;
}

// The start of a new segment in seconds: the clock's, yet a second after the
// last one this process gave when that is later. A segment's start names its
// part's files and its data file, so two segments begun within one second
// (restarts a frame apart) would otherwise share them.
time64_t NextSegmentStart()
{
    // One value shared by the whole process. The compare-exchange loop recomputes when another
    // thread changed last in the meantime, so no two callers get the same second. Example: last
    // 100 and clock 100 give 101; clock 105 then gives 105.
    static std::atomic<time64_t> last{0};
    const time64_t now = static_cast<time64_t>(std::time(nullptr));
    time64_t before = last.load();
    time64_t next = 0;
    do {
        next = std::max(now, before + 1);
    } while (!last.compare_exchange_weak(before, next));
    return next;
}

}  // namespace

// Indexed by Id(stream), so its order must follow VRecordStream. Each row gives the stream's file
// name, its record size in bytes and whether one record comes per frame. Three rows are not
// per-frame. oversteps holds VOverstepRecord::Size bytes per deviation. rfid holds 8 bytes per
// tagged frame. flag_finalized has size 0, because only its file matters.
const std::array<VRecordStreamInfo, static_cast<std::size_t>(VRecordStream::Count)> kRecordStreams = {{
    {L"absCoord", 8, true},        {L"wayPassed", 8, true},        {L"speed", 4, true},
    {L"buttons", 2, true},         {L"oversteps", VOverstepRecord::Size, false},
    {L"rfid", 8, false},           {L"pitLeft", 4, true},          {L"pitRight", 4, true},
    {L"richLeft", 4, true},        {L"richRight", 4, true},        {L"width", 4, true},
    {L"widthFront", 4, true},      {L"widthBack", 4, true},        {L"wearLeft", 4, true},
    {L"wearRight", 4, true},       {L"tempLeft", 4, true},         {L"tempRight", 4, true},
    {L"zazorLeft", 4, true},       {L"zazorRight", 4, true},       {L"magZazorLeft", 4, true},
    {L"magZazorRight", 4, true},   {L"railLenLeft", 4, true},      {L"railLenRight", 4, true},
    {L"level", 4, true},           {L"gradient", 4, true},         {L"kren", 4, true},
    {L"tangage", 4, true},         {L"curv", 4, true},             {L"kurs", 4, true},
    {L"gyroLat", 4, true},         {L"gyroLong", 4, true},         {L"uskVert", 4, true},
    {L"usrHor", 4, true},          {L"uskLinear", 4, true},        {L"gpsStatus", 2, true},
    {L"gpsTime", 8, true},         {L"gpsLat", 8, true},           {L"gpsLong", 8, true},
    {L"gpsAlt", 8, true},          {L"pprFileCode", 4, true},      {L"pprKadrCode", 4, true},
    {L"pprDPP", 4, true},          {L"pprPodLeft", 4, true},       {L"pprPodRight", 4, true},
    {L"pprNakLeft", 4, true},      {L"pprNakRight", 4, true},      {L"pprWidth", 4, true},
    {L"pprWearLeft", 4, true},     {L"pprWearRight", 4, true},     {L"pprWearIntLeft", 4, true},
    {L"pprWearIntRight", 4, true}, {L"pprWearExtLeft", 4, true},   {L"pprWearExtRight", 4, true},
    {L"pprWearVertLeft", 4, true}, {L"pprWearVertRight", 4, true}, {L"pprImpulseLeft", 4, true},
    {L"pprImpulseRight", 4, true}, {L"pprStepVertLeft", 4, true},  {L"pprStepVertRight", 4, true},
    {L"pprStepHorLeft", 4, true},  {L"pprStepHorRight", 4, true},  {L"pprBallastArmLeft", 4, true},
    {L"pprBallastArmRight", 4, true}, {L"pprSleeperBoxLeft", 4, true}, {L"pprSleeperBoxRight", 4, true},
    {L"pprZazorLeft", 4, true},    {L"pprZazorRight", 4, true},    {L"pprTempLeft", 4, true},
    {L"pprTempRight", 4, true},    {L"pprEquivCon", 4, true},      {L"corrupt", 4, true},
    {L"corruptExt", 4, true},      {L"handCorrupt", 4, true},      {L"handCorruptExt", 4, true},
    {L"dpp", 4, true},             {L"rideTime", 4, true},         {L"localTime", 4, true},
    {L"zalvirTime", 4, true},      {L"hadrware", 1, true},         {L"raSysCoord", 4, true},
    {L"sideway", 4, true},         {L"shnLeft02", 4, true},        {L"shnRight02", 4, true},
    {L"shnLeft07", 4, true},       {L"shnRight07", 4, true},       {L"shnLeft15", 4, true},
    {L"shnRight15", 4, true},      {L"uskBuksXLeft", 4, true},     {L"uskBuksYLeft", 4, true},
    {L"uskBuksZLeft", 4, true},    {L"uskBuksXRight", 4, true},    {L"uskBuksYRight", 4, true},
    {L"uskBuksZRight", 4, true},   {L"rkvLeft", 4, true},          {L"rkvRight", 4, true},
    {L"bkLeft", 4, true},          {L"bkRight", 4, true},          {L"flag_finalized", 0, false},
}};

namespace {

// The tables walked with every entry a constant, so that each slot is read
// in place rather than through a call: a frame reads some hundred and
// forty of them.
// Each row's step is compiled into the walk (the compiler would otherwise
// make it a call of its own, some hundred and forty calls a frame).
#define MV_INLINE_ROW __attribute__((always_inline))

// The comma fold calls each on Table[0], Table[1], ... strictly left to right, so rows are handled
// in table order. Table is a reference template argument, so every row and its slot pointer are
// constants here.
template <const auto& Table, class Each, std::size_t... I>
inline void ForEachRow(Each&& each, std::index_sequence<I...>)
{
    (each(Table[I]), ...);
}

// Takes the row count from the built-in array's size, so adding a table row needs no other change.
template <const auto& Table, class Each>
inline void ForEachRow(Each&& each)
{
    ForEachRow<Table>(each, std::make_index_sequence<std::size(Table)>());
}

}  // namespace

// Builds the four fault words of one frame. A slot's corruptIn flag feeds the corrupt words and
// its corrupt flag feeds the hand words, with each row OR-ing its mask in. When several rows are
// flagged, the word holds their masks together.
VFrameFaultWords MakeFrameFaultWords(const VMvParameter& frame)
{
    VFrameFaultWords w;
    ForEachRow<kMainFaultBits>([&](const FaultBit& b) MV_INLINE_ROW {
        const VFloatSlot& s = b.slot(frame);
        if (s.corruptIn)
            w.corrupt |= b.mask;
        if (s.corrupt)
            w.handCorrupt |= b.mask;
    });
    ForEachRow<kExtFaultBits>([&](const FaultBit& b) MV_INLINE_ROW {
        const VFloatSlot& s = b.slot(frame);
        if (s.corruptIn && !b.handOnly)
            w.corruptExt |= b.mask;
        if (s.corrupt)
            w.handCorruptExt |= b.mask;
    });
    return w;
}

// ---------------------------------------------------------------- VRecordSegment

VRecordSegment::VRecordSegment(uint64_t index, const std::wstring& folder, const VAprinfo& aprinfo,
                               const VRecordingStart& start, VTime& startTime)
    : folder_(folder), index_(index)
{
    const fs::path path(WStringToString(folder_));
    std::error_code ec;
    // create_directory gives false with no error when the folder exists, and the segment then uses
    // it. AddSegment has already moved any older folder of this name aside. Any other error
    // throws, and no segment is made.
    if (!fs::create_directory(path, ec) && ec)
        throw fs::filesystem_error("create_directory", path, ec);
    // A folder locked elsewhere is only logged, and recording goes on into it.
    if (!HoldSegmentFolderLock(folder_))
        RecorderLog(L"Папка " + folder_ + L" занята другим процессом", VLOG_WARN);
    const fs::path graph = path / "graph";
    if (!fs::create_directory(graph, ec) && ec)
        throw fs::filesystem_error("create_directory", graph, ec);

    const VFileName aprFile = GetSegmentFileName(folder_, L"aprInfo");
    // A failed aprInfo save is only logged; the streams are still recorded.
    if (!aprinfo.SaveToFile(aprFile))
        RecorderLog(L"Не удалось записать файл " + aprFile.GetPath(), VLOG_ERROR);

    // Unique within the process, so this segment's files cannot share a name with a segment begun
    // in the same second.
    const time64_t now = NextSegmentStart();
    startTimes_.push_back(LocalStandardTime(now));

    // fileTime is this segment's own start; rideTime is the start of the whole ride taken from the
    // recording start. The segment's index goes into both the descriptor and the id file.
    VRideDescriptor d;
    d.fileTime = now;
    d.rideTime = start.rideStart.ToTimeT();
    d.source = start.sourceText;
    d.dfxPath = start.dfxPath;
    d.chief = start.chief;
    d.road = start.roadText;
    d.directionType = aprinfo.dirType;
    d.typeOfTrail = start.typeOfTrail;
    d.rideIndex = static_cast<int64_t>(index);
    WriteRideDescriptor(folder_, d);
    WriteRideIdFile(folder_, start.rideId, index);

    // The out-parameter gets the first start time in local standard time.
    startTime = startTimes_.front();
    sourceText_ = start.sourceText;

    // Every stream file is created empty now, so the folder holds them even if no frame ever
    // arrives.
    for (std::size_t id = 0; id < kRecordStreamCount; ++id)
        OpenStream(static_cast<VRecordStream>(id));
    // Set only once everything above succeeded; until then WriteFrame and WriteOverstep refuse.
    open_ = true;
}

VRecordSegment::~VRecordSegment()
{
    // Flushes and closes every stream still open; streams already closed by Finalize are skipped
    // through their open flag.
    for (std::size_t id = 0; id < streams_.size(); ++id)
        CloseStream(id);
}

void VRecordSegment::ReportFailure(std::size_t id, const wchar_t* what, int error)
{
    Stream& s = streams_[id];
    // A stream logs its first failure only. failed then stops every later write to it, until
    // OpenStream clears the flag.
    if (s.failed)
        return;
    s.failed = true;
    RecorderLog(std::wstring(what) + StreamPath(folder_, id) + L": " + StringToWString(std::strerror(error)), VLOG_ERROR);
}

void VRecordSegment::OpenStream(VRecordStream stream)
{
    const std::size_t id = Id(stream);
    // Reopening a stream closes it first, so its buffered bytes reach the old file before the new
    // one is opened.
    CloseStream(id);
    Stream& s = streams_[id];
    s.failed = false;
    s.used = 0;
    const uint32_t size = kRecordStreams[id].recordSize;
    // Per-frame streams and rfid buffer 100 records, for example 400 bytes for the 4-byte speed
    // stream, which matches the frame flush interval. Oversteps buffer 8 records. flag_finalized
    // has size 0 and gets an empty buffer.
    const std::size_t records = kRecordStreams[id].perFrame || stream == VRecordStream::Rfid
                                    ? static_cast<std::size_t>(kFlushInterval)
                                    : kOverstepBufferRecords;
    s.buffer.resize(static_cast<std::size_t>(size) * records);
    s.data = s.buffer.data();
    s.capacity = s.buffer.size();
    // "wb" truncates, so a reopened stream starts empty.
    s.file = std::fopen(WStringToString(StreamPath(folder_, id)).c_str(), "wb");
    // Marked open even when fopen failed, so Write keeps buffering without a "no buffer" log on
    // each frame. FlushStream then drops those bytes.
    s.open = true;
    if (!s.file) {
        ReportFailure(id, L"Не удалось открыть файл ", errno);
        return;
    }
    // The stream keeps its own buffer and hands whole runs of records over.
    std::setvbuf(s.file, nullptr, _IONBF, 0);
}

void VRecordSegment::FlushStream(std::size_t id)
{
    Stream& s = streams_[id];
    // Nothing buffered means no fwrite, so an empty stream writes nothing at a flush.
    if (s.used == 0)
        return;
    if (s.file && !s.failed) {
        if (std::fwrite(s.buffer.data(), 1, s.used, s.file) != s.used)
            ReportFailure(id, L"Не удалось записать в файл ", errno);
    }
    // Reset even after a failed write: the bytes are dropped, not kept for a retry.
    s.used = 0;
}

void VRecordSegment::FlushAll()
{
    for (std::size_t id = 0; id < streams_.size(); ++id)
        FlushStream(id);
}

void VRecordSegment::CloseStream(std::size_t id)
{
    Stream& s = streams_[id];
    if (!s.open)
        return;
    FlushStream(id);
    // fclose errors are reported like write errors.
    if (s.file && std::fclose(s.file) != 0)
        ReportFailure(id, L"Не удалось записать в файл ", errno);
    s.file = nullptr;
    s.open = false;
}

void VRecordSegment::Write(VRecordStream stream, const void* bytes, std::size_t size)
{
    const std::size_t id = Id(stream);
    Stream& s = streams_[id];
    if (!s.open) {
        RecorderLog(std::wstring(L"Отсутствует буфер временного хранения для параметра ") + kRecordStreams[id].name,
            VLOG_ERROR);
        return;
    }
    // When the record would not fit, the buffer is written out first; the bytes already held
    // always reach the file before the new ones.
    if (s.used + size > s.buffer.size())
        FlushStream(id);
    // A record larger than the whole buffer goes straight to the file. Every write to
    // flag_finalized does this, since its buffer is empty.
    if (size > s.buffer.size()) {
        if (s.file && !s.failed && std::fwrite(bytes, 1, size, s.file) != size)
            ReportFailure(id, L"Не удалось записать в файл ", errno);
        return;
    }
    std::memcpy(s.buffer.data() + s.used, bytes, size);
    s.used += size;
}

void VRecordSegment::Write(const std::wstring& name, const void* bytes, std::size_t size)
{
    // A linear search by file name. A name whose stream is closed is logged the same way as an
    // unknown name.
    for (std::size_t id = 0; id < kRecordStreams.size(); ++id) {
        if (name == kRecordStreams[id].name && streams_[id].open) {
            Write(static_cast<VRecordStream>(id), bytes, size);
            return;
        }
    }
    RecorderLog(L"Отсутствует буфер временного хранения для параметра " + name, VLOG_ERROR);
}

void VRecordSegment::WriteFrame(const VMvParameter& f)
{
    // After Finalize every frame is refused with a warning, so a closed segment's files never
    // grow.
    if (!open_) {
        RecorderLog(L"Попытка пост-записи кадра параметров", VLOG_WARN);
        return;
    }
    // The coordinate the ride placed the frame by, as its deviations,
    // kilometres and sheets have it: the data file's coordinate axis is the
    // way's, not the measuring computer's own count.
    Put(VRecordStream::AbsCoord, f.correctedAbsCoord);
    Put(VRecordStream::WayPassed, f.wayPassed);
    Put(VRecordStream::Speed, f.speed);
    Put(VRecordStream::Buttons, f.marks.ToFrameWord());
    // The fault words come from the slots' flags, not from any value, so each frame records four
    // 4-byte words.
    const VFrameFaultWords w = MakeFrameFaultWords(f);
    Put(VRecordStream::Corrupt, w.corrupt);
    Put(VRecordStream::CorruptExt, w.corruptExt);
    Put(VRecordStream::HandCorrupt, w.handCorrupt);
    Put(VRecordStream::HandCorruptExt, w.handCorruptExt);
    ForEachRow<kFloatStreams>([&](const FloatStream& s) MV_INLINE_ROW { Put(s.stream, s.slot(f).value); });
    Put(VRecordStream::GpsStatus, f.gpsStat);
    Put(VRecordStream::GpsTime, f.gpsTime.value);
    Put(VRecordStream::GpsLat, f.gpsLatitude.value);
    Put(VRecordStream::GpsLong, f.gpsLongitude.value);
    Put(VRecordStream::GpsAlt, f.gpsAltitude.value);
    Put(VRecordStream::PprFileCode, f.pprFileCode.value);
    Put(VRecordStream::PprKadrCode, f.pprKadrCode.value);
    Put(VRecordStream::PprDpp, f.pprDpp.value);
    ForEachRow<kPprStreams>([&](const FloatStream& s) MV_INLINE_ROW { Put(s.stream, s.slot(f).value); });
    // rfid is not per-frame: its file gets one 8-byte record, a float way then an int32 code, only
    // for frames whose tag is nonzero.
    if (f.rfidTag != 0) {
        // Two writes of 4 bytes, as the record is read back.
        const float way = static_cast<float>(f.wayPassed);
        const int32_t code = static_cast<int32_t>(f.rfidTag);
        Put(VRecordStream::Rfid, way);
        Put(VRecordStream::Rfid, code);
    }
    Put(VRecordStream::Dpp, f.dpp);
    Put(VRecordStream::RideTime, f.rideTime);
    Put(VRecordStream::LocalTime, f.importTime);
    Put(VRecordStream::ZalvirTime, f.zalvirTime);
    // Stored as one byte: 1 when versionFlag is set, else 0.
    const uint8_t hardware = f.versionFlag ? 1 : 0;
    Put(VRecordStream::Hardware, hardware);
    Put(VRecordStream::RaSysCoord, f.raSysCoord);
    const uint32_t sideway = f.sideway ? 1 : 0;
    Put(VRecordStream::Sideway, sideway);
    ForEachRow<kTailStreams>([&](const FloatStream& s) MV_INLINE_ROW { Put(s.stream, s.slot(f).value); });

    // Per-frame buffers hold exactly 100 records. The hundredth frame fills them without an early
    // flush, and then every stream is written, including the oversteps and rfid buffers. A frame
    // count below 100 stays in memory until the next flush or close.
    if (++flushCounter_ >= kFlushInterval) {
        FlushAll();
        flushCounter_ = 0;
    }
}

void VRecordSegment::WriteOverstep(const VBasicOverstep& overstep)
{
    if (!open_) {
        RecorderLog(L"Попытка пост-записи кадра отступления", VLOG_WARN);
        return;
    }
    const uint32_t type = overstep.GetType();
    // These three types are also logged at debug level with their km and m.
    if (type == 53 || type == 55 || type == 54) {
        const VWayCoord& wc = overstep.GetWayCoord();
        RecorderLog(boost::str(boost::wformat(L"%1%@%2%km%3$.2fm") % type % wc.km % wc.m), VLOG_DEBUG);
    }
    // The analysis record is made from a pointer that does not own the
    // deviation: the caller keeps it alive for the call.
    const VOverstepPtr alias(std::shared_ptr<void>(), const_cast<VBasicOverstep*>(&overstep));
    VOverstepRecord record;
    VOverstepAnalysis(alias).ToRecord(record);
    // Goes through the oversteps buffer: it reaches the file when 8 records fill it, at the next
    // 100-frame flush, or at close.
    Write(VRecordStream::Oversteps, record.bytes.data(), record.bytes.size());
}

void VRecordSegment::Finalize()
{
    // A second call does nothing, because open_ is already false.
    if (!open_)
        return;
    // The records first, then the marker: a marker on the disk says that
    // every record before it was handed to the files.
    for (std::size_t id = 0; id < streams_.size(); ++id)
        CloseStream(id);
    // Opening and then closing the zero-size stream creates the empty marker file. If fopen fails,
    // the failure is logged and no marker exists.
    OpenStream(VRecordStream::FlagFinalized);
    CloseStream(Id(VRecordStream::FlagFinalized));
    open_ = false;
}

// ---------------------------------------------------------------- VRideRecorder

VRideRecorder::~VRideRecorder()
{
    try {
        // A destructor must not throw, so a failure while finalizing is only logged.
        FinalizeAll();
    } catch (const std::exception& e) {
        RecorderLog(L"Ошибка при закрытии записи поездки: " + StringToWString(e.what()), VLOG_ERROR);
    }
}

VTime VRideRecorder::AddSegment(const VAprinfo& aprinfo, const VRecordingStart& start)
{
    // The folders of an earlier ride of this process that are still there
    // (their save failed; they wait for the next start's recovery) are
    // passed over, never moved aside; the recorder's own indices only grow.
    // A folder of the name that is there and cannot be moved aside is passed
    // over too: its streams are an earlier recording, which the new
    // segment's would overwrite.
    uint64_t index = segments_.empty() ? 0 : segments_.back()->GetIndex() + 1;
    // stayed counts only folders that exist and cannot be moved aside. Folders skipped because
    // this process holds their lock do not count. Example: last index 3, folder 4 held, folder 5
    // stuck, folder 6 free gives index 6 with stayed 1. After 100 stuck folders the call throws.
    for (int stayed = 0;; ++index) {
        const std::wstring folder = GetSegmentFolder(index);
        if (HoldsSegmentFolderLock(folder))
            continue;
        if (MoveAsideOldFolder(folder))
            break;
        if (++stayed == kMaxFoldersStaying)
            throw fs::filesystem_error("move aside", fs::path(WStringToString(folder)),
                                       std::make_error_code(std::errc::file_exists));
    }
    VTime startTime = VTime::Zero();
    // The constructor may throw; the segment is then not added and the index is not used.
    segments_.push_back(std::make_unique<VRecordSegment>(index, GetSegmentFolder(index), aprinfo, start, startTime));
    return startTime;
}

std::wstring VRideRecorder::GetLastSegmentFolder() const
{
    // Empty when no segment was ever added.
    return segments_.empty() ? std::wstring() : segments_.back()->GetFolder();
}

VTime VRideRecorder::GetStartTime(std::size_t index) const
{
    // index is a position in segments_, not a segment's own folder index.
    if (index >= segments_.size())
        throw std::out_of_range("VRideRecorder::GetStartTime");
    return segments_[index]->GetStartTime();
}

void VRideRecorder::WriteFrame(const VMvParameter& frame)
{
    lastFrameNumber_ = frame.frameNumber;
    // A frame whose curveSide is 0 closes every open segment except the last, after that segment
    // has recorded it. Otherwise every open segment records the frame, so segments overlap.
    // Example: segments 0 and 1 open and curveSide 0: both get the frame, then 0 is finalized.
    closeOlder_ = frame.curveSide == 0;
    for (std::size_t j = 0; j < segments_.size(); ++j) {
        VRecordSegment& segment = *segments_[j];
        if (!segment.IsOpen())
            continue;
        segment.WriteFrame(frame);
        if (closeOlder_ && j + 1 < segments_.size()) {
            RecorderLog(L"Закрытие участка номер " + std::to_wstring(j) + L" в кадре номер " +
                    std::to_wstring(lastFrameNumber_),
                VLOG_ERROR);
            segment.Finalize();
        }
    }
}

void VRideRecorder::WriteOverstep(const VBasicOverstep& overstep)
{
    for (auto& segment : segments_) {
        if (!segment->IsOpen())
            continue;
        // A failure in one segment is logged, and the deviation still goes to the other segments.
        try {
            segment->WriteOverstep(overstep);
        } catch (const std::exception& e) {
            RecorderLog(L"Отступление не записано: " + StringToWString(e.what()), VLOG_ERROR);
        }
    }
}

void VRideRecorder::WriteRideId(const VHostInfo& ids)
{
    // Rewrites the id file only in open segments; finalized folders keep the ids they had.
    for (auto& segment : segments_)
        if (segment->IsOpen())
            WriteRideIdFile(segment->GetFolder(), ids, segment->GetIndex());
}

void VRideRecorder::FinalizeAll()
{
    // Closed segments are skipped, so calling this again, as the destructor does, adds nothing.
    for (auto& segment : segments_)
        if (segment->IsOpen())
            segment->Finalize();
}
