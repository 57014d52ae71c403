// What a ride leaves as documents, on one core: the position analyser's
// per-frame look-ups and ride events over a generated 100 km way (stations,
// bridges, curves, speed changes, welded rail, RFID tags and marks), and the
// messages of such a ride (2 000 a-priori events, 1 000 marks, 10 000
// deviations of every group with 300 restricting, 100 kilometres) through
// the ride's HTML pages and notifications into a temporary folder.
// Prints frames per second of the analyser steps with their allocations per
// frame (in all and on frames where nothing was announced), messages per
// second of the outputs and the longest single write.
//   build/bench/bench/rideoutputs_bench [km]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "allocationcount.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/aprinfogenerator.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/ridecontrol/positionanalyser.h"
#include "calclib/ridecontrol/ridemessages.h"
#include "platform/locale.h"
#include "reportlib/ridehtmloutputs.h"
#include "reportlib/testing/rideoutputsway.h"

namespace {

using Clock = std::chrono::steady_clock;

// Converts a steady-clock span to seconds as a double, so the rates below divide without integer
// truncation.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One precomputed frame position: the absolute coordinate and the way coordinate that GetRealCoord
// gives for it. The lookup is made before timing starts, so it does not count against the
// analyser.
struct FramePlace {
    double x = 0;
    VWayCoord wayCoord;
};

void BenchAnalyser(int km)
{
    const VAprinfo way = testing_support::MakeGeneratedAprinfo(km);
    // The frames run from the first kilometre record's base to the last record's end.
    const double begin = way.kmList.records.front().base;
    const double end = way.kmList.records.back().end;
    std::vector<FramePlace> places;
    // A step of 0.25 means 400 steps make the 100 m that the mark comments below count on. The
    // default 100 km gives about 400 000 frames.
    for (double x = begin; x < end; x += 0.25)
        places.push_back({x, way.GetRealCoord(x)});

    VPositionAnalyser analyser;
    // A single frame object is moved into the analyser and taken back by HandOverFrame on each
    // iteration. The loop reuses it rather than building a new frame every step.
    auto frame = std::make_shared<VMvParameter>();
    uint64_t messages = 0;
    uint64_t quietFrames = 0;
    uint64_t quietAllocations = 0;
    // This total covers every frame. The per-frame snapshot below is used only for frames that
    // turn out quiet.
    const uint64_t allocationsBefore = AllocationCount();
    const std::clock_t cpuStart = std::clock();
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < places.size(); ++i) {
        const uint64_t frameAllocations = AllocationCount();
        VMvParameter& f = *frame;
        f.absCoord = f.boundAbsCoord = f.correctedAbsCoord = places[i].x;
        f.wayPassed = places[i].x - begin;
        f.wayCoord = places[i].wayCoord;
        f.frameNumber = static_cast<int32_t>(i + 1);
        f.dpp = static_cast<uint32_t>(i);
        f.speed = 80;
        // The frame object is reused, so marks are cleared each time; otherwise a mark would stay
        // set on every later frame.
        f.marks.Clear();
        // A picket mark every 100 m, a kilometre post every km, a switch
        // mark every 2 km, an RFID tag every 500 m.
        if (i % 400 == 0)
            f.marks[5] = true;
        if (i % 4000 == 0)
            f.marks[6] = true;
        // This fires every 8 000 frames (2 km), offset by 17. The offset keeps the switch mark off
        // the frames whose index is a multiple of 400, which carry the picket and kilometre marks.
        if (i % 8000 == 17)
            f.marks[7] = true;
        // A tag is set on the first 4 frames of each 2 000 (500 m), with 0x1000 plus the 500 m
        // block index. For example, i = 4001 gives 0x1002; every other frame gets 0.
        f.rfidTag = i % 2000 < 4 ? static_cast<uint32_t>(0x1000 + i / 2000) : 0;

        // The analyser steps run in this order each frame. After HandOverFrame, frame again holds
        // the object for the next iteration.
        analyser.KeepPreviousFrame();
        analyser.SetFrame(std::move(frame));
        analyser.ComputeDirections();
        analyser.UpdatePositionTexts(way);
        analyser.MakeEvents(way, true);
        frame = analyser.HandOverFrame();
        bool quiet = true;
        // Drains the analyser's queue and counts each message. A frame that produced any message
        // is left out of the quiet-frame allocation average.
        for (; !analyser.Messages().Empty(); analyser.Messages().Pop()) {
            ++messages;
            quiet = false;
        }
        if (quiet) {
            ++quietFrames;
            quietAllocations += AllocationCount() - frameAllocations;
        }
    }
    const double seconds = Seconds(Clock::now() - start);
    // Processor time from std::clock is printed next to the wall-clock rate, so time the process
    // spent not running shows as a gap between the two figures.
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const uint64_t allocations = AllocationCount() - allocationsBefore;
    std::printf("analyser: %d km, %zu frames in %.3f s: %.0f frames/s by the wall clock, %.0f by processor time; "
                "%llu messages; allocations %.2f per frame, %.2f per frame on the %llu frames without a message\n",
                km, places.size(), seconds, places.size() / seconds, places.size() / cpu,
                static_cast<unsigned long long>(messages),
                static_cast<double>(allocations) / places.size(),
                quietFrames ? static_cast<double>(quietAllocations) / quietFrames : 0.0,
                static_cast<unsigned long long>(quietFrames));
    std::fflush(stdout);
}

// Builds 13 100 messages: 2 000 notices, 1 000 marks, 10 000 deviations and 100 kilometres.
std::vector<VMvMessageData> MakeRideMessages()
{
    using testing_support::DeviationSpec;
    std::vector<VMvMessageData> messages;
    const VAprinfo way = testing_support::MakeOutputsWay();
    for (int i = 0; i < 2000; ++i)
        messages.emplace_back(kMessageNotice, L"Мост (" + std::to_wstring(i % 90 + 10) + L" м)",
                              VWayCoord(10 + i / 500, static_cast<float>(i % 500) * 2));
    for (int i = 0; i < 1000; ++i)
        messages.emplace_back(kMessageMark, L"Пикет", VWayCoord(10 + i / 250, static_cast<float>(i % 250) * 4));
    const int groups[] = {0, 1, 2, 3, 4, 5, 6, 8};
    const uint32_t types[] = {10035, 1, 21, 10, 12, 93, 94, 29};
    for (int i = 0; i < 10000; ++i) {
        // Cycles through the eight listed groups, which skip 7.
        const size_t g = static_cast<size_t>(i) % std::size(groups);
        // 300 restricting: every 33rd, half geometry and half rail gaps and wear.
        const bool restricting = i % 33 == 0 && i / 33 < 300;
        const int group = restricting ? (i % 2 ? 1 : 2) : groups[g];
        const uint32_t type = restricting ? (group == 1 ? 1u : (i % 4 == 0 ? 21u : 4u)) : types[g];
        // Positions repeat over 0 to 3 999. The last argument is 4 for restricting deviations and
        // 2 for the rest.
        DeviationSpec spec(static_cast<double>(i % 4000), type, group, restricting ? 4 : 2);
        spec.restricts = restricting;
        spec.value = 12 + i % 7;
        spec.comments = {L"м"};
        VMvMessageData m(kMessageDeviation, std::wstring(), VWayCoord());
        m.deviation = testing_support::MakeDeviation(spec);
        messages.push_back(std::move(m));
    }
    // Kilometres 10 to 109, each 1 000 long from base 1 000·k. Each holds ten deviations 90 apart,
    // type 1 when i is 0, 3, 6 or 9 and type 2 otherwise.
    for (int k = 0; k < 100; ++k) {
        VMVKmPlace place;
        place.km.km = 10 + k;
        place.km.base = 1000.0 * k;
        place.km.end = 1000.0 * (k + 1);
        place.km.len = 1000;
        place.instruction = 2;
        place.maxSpeeds = VSpeeds(120, 80);
        auto data = std::make_shared<VMVKmData>(place);
        for (int i = 0; i < 10; ++i) {
            DeviationSpec spec(1000.0 * k + i * 90, i % 3 == 0 ? 1u : 2u, 1, 2 + i % 3);
            data->AddOverstep(testing_support::MakeDeviation(spec));
        }
        VMvMessageData m(kMessageKilometre, std::wstring(), VWayCoord());
        m.kilometre = data;
        messages.push_back(std::move(m));
    }
    // Interleaved as a ride makes them.
    std::vector<VMvMessageData> ride;
    ride.reserve(messages.size());
    // The first pass takes indices 0, 97, 194, …, the next 1, 98, …, and so on. Every message is
    // taken exactly once, with the kinds mixed, so the count matches the reserve.
    const size_t stride = 97;
    for (size_t start = 0; start < stride; ++start)
        for (size_t i = start; i < messages.size(); i += stride)
            ride.push_back(messages[i]);
    return ride;
}

void BenchOutputs()
{
    const std::vector<VMvMessageData> messages = MakeRideMessages();
    // The clock's tick count makes the folder name unique for each run.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("rideoutputs_bench_" + std::to_string(Clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    const std::wstring wfolder = Utf8ToWString(folder.string());
    const VAprinfo way = testing_support::MakeOutputsWay();
    // Holds the longest single Record call; the start and close of the part are not included in
    // it.
    Clock::duration longest{};
    const Clock::time_point start = Clock::now();
    {
        VNotificationSettings settings;
        settings.carNumber = L"ЗАЛ-7";
        settings.chief = L"Петров";
        VRideHtmlOutputs outputs(settings);
        outputs.StartPart(wfolder, L"ride", way);
        outputs.SetFrameTime(VTime());
        for (const VMvMessageData& m : messages) {
            const Clock::time_point before = Clock::now();
            outputs.Record(m, wfolder, L"ride");
            longest = std::max(longest, Clock::now() - before);
        }
        outputs.ClosePart(wfolder, L"ride");
        outputs.WriteNotifications();
    }
    const double seconds = Seconds(Clock::now() - start);
    size_t notices = 0;
    size_t pages = 0;
    std::error_code error;
    // The error_code overload keeps a failing walk from throwing. Entries directly in the folder
    // count as pages, and deeper entries count as notice files.
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, error))
        ++(e.path().parent_path() == folder ? pages : notices);
    std::printf("outputs: %zu messages in %.3f s: %.0f messages/s; longest single write %.3f ms; %zu pages, %zu "
                "notice files\n",
                messages.size(), seconds, messages.size() / seconds,
                std::chrono::duration<double, std::milli>(longest).count(), pages, notices);
    std::fflush(stdout);
    // Shows at most the first three log records. With the level set to errors, these are errors
    // raised during the outputs run.
    const size_t logged = VLog::Instance().GetCount();
    for (size_t i = 0; i < logged && i < 3; ++i)
        std::printf("log: %s\n", WStringToUtf8(VLog::Instance().GetRecord(i).GetText()).c_str());
    std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv)
{
    // Defaults to 100 km. A value below 1, or text that atoi reads as 0, becomes 1.
    const int km = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    // As the program starts: texts of the file names reach the file system
    // in UTF-8.
    platform::SetupProcessLocale();
    // Only errors are logged, so log writes stay out of the timings and the records printed at the
    // end are errors.
    VLog::Instance().SetLevel(VLOG_ERROR);
    BenchAnalyser(km);
    BenchOutputs();
    return 0;
}
