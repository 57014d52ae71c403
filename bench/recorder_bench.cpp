// The recording of a ride and the assembly of its data file on one core: the
// frames of a generated 100 km ride (400 000 frames at 0.25 m, with RFID
// codes, fault flags, side-track stretches and 2 000 deviations) through
// VRideRecorder::WriteFrame and WriteOverstep into a segment of the
// program's temporary folder, then WriteFile of that segment. Prints the
// recorder's frames per second by processor time (and by the wall clock),
// its allocations per frame, the peak memory after 10 km and after 100 km,
// the same stream writes timed alone, and the assembly's seconds beside
// writing the same bytes with plain writes and beside reading the recorded
// streams back alone. Everything lives under a folder of its own, removed at
// the end.
//
//   build/bench/bench/recorder_bench [km]

#include <fcntl.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "baselib/encoding.h"
#include "bench/allocationcount.h"
#include "bench/resourceusage.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/rideassembly.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/testing/storeddeviations.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The processor time in the system's calls (the stream files' writes).
double SystemSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
}

// The same number of bytes written with plain writes of 1 MB and synced.
double PlainWrite(const std::string& path, uint64_t bytes)
{
    std::vector<char> chunk(1 << 20, 'x');
    const auto t0 = Clock::now();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (uint64_t done = 0; done < bytes;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), bytes - done));
        if (write(fd, chunk.data(), n) != static_cast<ssize_t>(n))
            break;
        done += n;
    }
    fsync(fd);
    close(fd);
    const double seconds = Since(t0);
    unlink(path.c_str());
    return seconds;
}

// The stream files' writes alone, as the recorder hands them over: for each
// 100 frames one write per per-frame stream of its 100 records, into files of
// their own, unbuffered. Processor seconds for `frames` frames.
double StreamWritesAlone(const std::string& folder, uint64_t frames)
{
    std::vector<int> files;
    std::vector<std::size_t> bytes;
    for (const VRecordStreamInfo& info : kRecordStreams) {
        if (!info.perFrame)
            continue;
        const std::string path = folder + "/" + std::to_string(files.size()) + ".tmp";
        files.push_back(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        bytes.push_back(static_cast<std::size_t>(info.recordSize) * 100);
    }
    std::vector<char> records(8 * 100, 0);
    const double c0 = ProcessorSeconds();
    for (uint64_t frame = 0; frame < frames; frame += 100)
        for (std::size_t k = 0; k < files.size(); ++k)
            if (write(files[k], records.data(), bytes[k]) != static_cast<ssize_t>(bytes[k]))
                return -1;
    const double seconds = ProcessorSeconds() - c0;
    for (const int fd : files)
        close(fd);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return seconds;
}

// The processor time of one bare system call (the parent's id): on a
// virtual machine the entry into the system and the way back cost more than
// many a call's own work.
double BareSystemCallSeconds()
{
    constexpr int kCalls = 200000;
    const double c0 = ProcessorSeconds();
    for (int i = 0; i < kCalls; ++i)
        syscall(SYS_getppid);
    return (ProcessorSeconds() - c0) / kCalls;
}

// The segment's files read back alone with plain reads of 1 MB, as any
// assembly of them must: the bytes and the seconds.
std::pair<uint64_t, double> ReadSegmentAlone(const std::string& folder)
{
    std::vector<char> chunk(1 << 20);
    uint64_t bytes = 0;
    const auto t0 = Clock::now();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        const int fd = open(entry.path().c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        for (ssize_t n; (n = read(fd, chunk.data(), chunk.size())) > 0;)
            bytes += static_cast<uint64_t>(n);
        close(fd);
    }
    return {bytes, Since(t0)};
}

}  // namespace

int main(int argc, char** argv)
{
    const int km = argc > 1 ? std::atoi(argv[1]) : 100;
    char folder[] = "/tmp/recorder_bench_XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    setenv("HOME", folder, 1);
    unsetenv("USERPROFILE");
    testing_support::ScopedOptions options;
    testing_support::SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");

    VAprinfo way = testing_support::MakeWay(1, km);
    way.dirCode = L"27001";
    way.wayName = L"1";
    VRecordingStart start;
    start.rideStart.Assign(1700000000);
    start.rideId.guid = L"bench";
    const auto deviations = testing_support::GeneratedDeviations(2000, 11);

    const uint64_t frames = static_cast<uint64_t>(km) * 4000;
    const uint64_t deviationEvery = frames / deviations.size();
    VRideRecorder recorder;
    recorder.AddSegment(way, start);
    VMvParameter f = testing_support::MakeRecorderFrame(0, 0, 0);
    uint64_t frameAllocations = 0, allAllocations = 0;
    double processor = 0, wall = 0;
    long peakAt10 = 0;
    size_t nextDeviation = 0;
    uint64_t deviationAllocations = 0;
    double system = 0;
    const uint64_t perKm = 4000;
    for (uint64_t k = 0; k * perKm < frames; ++k) {
        const uint64_t a0 = AllocationCount();
        const double c0 = ProcessorSeconds();
        const double s0 = SystemSeconds();
        const auto t0 = Clock::now();
        for (uint64_t i = k * perKm; i < std::min(frames, (k + 1) * perKm); ++i) {
            f.frameNumber = static_cast<int32_t>(i);
            f.absCoord = f.correctedAbsCoord = 0.25 * static_cast<double>(i);
            f.wayPassed = f.absCoord;
            f.speed = 60.0f + static_cast<float>(i % 7);
            f.width.value = 1520.0f + static_cast<float>(i % 11);
            f.level.value = static_cast<float>(i % 13);
            f.rfidTag = i % 500 == 0 ? static_cast<uint32_t>(i / 500 + 1) : 0;
            f.width.corruptIn = f.width.corrupt = i % 1000 < 5;
            f.ppr.impulseLeft.corrupt = i % 777 < 3;
            f.sideway = i % 40000 < 800;
            f.dpp = static_cast<uint32_t>(i);
            recorder.WriteFrame(f);
            if (i % deviationEvery == 0 && nextDeviation < deviations.size()) {
                const uint64_t d0 = AllocationCount();
                recorder.WriteOverstep(*deviations[nextDeviation++]);
                deviationAllocations += AllocationCount() - d0;
            }
        }
        wall += Since(t0);
        processor += ProcessorSeconds() - c0;
        system += SystemSeconds() - s0;
        allAllocations += AllocationCount() - a0;
        if ((k + 1) * perKm == frames / 10)
            peakAt10 = PeakKilobytes();
    }
    frameAllocations = allAllocations - deviationAllocations;
    recorder.FinalizeAll();
    const long peakAtEnd = PeakKilobytes();
    const double n = static_cast<double>(frames);
    std::printf("%d km, %.0f frames at 0.25 m, %zu deviations\n", km, n, nextDeviation);
    std::printf("recorder: %.0f frames/s (processor time), %.0f frames/s (wall clock); of the processor time "
                "%.0f %% in the system's writes, %.2f us per frame in the recorder's own code\n",
                n / processor, n / wall, 100.0 * system / processor, 1e6 * (processor - system) / n);
    const std::string writesFolder = std::string(folder) + "/writes";
    std::filesystem::create_directory(writesFolder);
    const double writesAlone = StreamWritesAlone(writesFolder, frames);
    std::printf("the same writes alone (one a stream every 100 frames): %.2f us per frame, which by themselves "
                "allow at most %.0f frames/s (target 500000); the recorder's other work %.2f us per frame\n",
                1e6 * writesAlone / n, n / writesAlone, 1e6 * (processor - writesAlone) / n);
    const double bareCall = BareSystemCallSeconds();
    std::printf("a bare system call costs %.2f us here: the writes' 0.97 calls a frame spend %.2f us of their %.2f us "
                "entering and leaving the system\n",
                1e6 * bareCall, 1e6 * bareCall * 0.97, 1e6 * writesAlone / n);
    std::printf("allocations: %.3f per frame (frames alone), %.3f per frame with the deviations\n",
                static_cast<double>(frameAllocations) / n, static_cast<double>(allAllocations) / n);
    std::printf("peak memory: %ld kB after %d km, %ld kB after %d km\n", peakAt10, km / 10, peakAtEnd, km);

    const auto [streamBytes, streamSeconds] = ReadSegmentAlone(WStringToUtf8(GetSegmentFolder(0)));
    const std::wstring rides = Utf8ToWString(std::string(folder) + "/rides");
    VRideFileContext context;
    const double c0 = ProcessorSeconds();
    const auto t0 = Clock::now();
    const VRideFileResult r = WriteFile(0, rides, rides + L"/fallback", context);
    const double assemblyWall = Since(t0);
    const double assemblyCpu = ProcessorSeconds() - c0;
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(WStringToUtf8(r.dataFile.GetPath()), ec);
    const double plain = PlainWrite(std::string(folder) + "/plain.bin", size);
    std::printf("assembly: %s, %u frames, %.1f MB data file, %.2f s (wall clock), %.2f s (processor time)\n",
                r.written ? "written" : "FAILED", r.frameCount, static_cast<double>(size) / 1e6, assemblyWall,
                assemblyCpu);
    std::printf("plain writes of the same bytes with a sync: %.2f s; assembly / plain = %.2f (target 3)\n", plain,
                assemblyWall / plain);
    std::printf("the recorded streams it reads (%.1f MB) read alone with plain reads: %.2f s; assembly / (those reads "
                "+ the plain writes) = %.2f\n",
                static_cast<double>(streamBytes) / 1e6, streamSeconds, assemblyWall / (streamSeconds + plain));
    DeleteSegmentFiles(0);
    std::filesystem::remove_all(folder, ec);
    return r.written ? 0 : 1;
}
