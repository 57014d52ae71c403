// The text dump of the received frames (DUMP_INM 1): 400 000 frames (or as
// many as the first argument says) of a generated ride, each turned into its
// line of inm.csv and written as the network receiver does (the lines of a
// read added, then written: 128 frames a read at full speed, one at the
// car's pace) into a file in the temporary folder; also the line alone,
// without the file. Prints the lines per second by processor time, the best
// of three runs. The receiver takes up to some 250 frames a second, so a
// line must cost far less than the frame's 4 ms.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/threads.h"
#include "calclib/acquisition/inmdump.h"
#include "calclib/intake/inmcsv.h"
#include "calclib/intake/testing/ridemaker.h"

namespace {

size_t kLines = 400000;  // lines a run
constexpr size_t kPool = 4096;

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class Work>
double BestLinesPerSecond(Work work)
{
    double best = 0.0;
    for (int run = 0; run < 3; ++run) {
        const double start = ProcessSeconds();
        work();
        const double seconds = ProcessSeconds() - start;
        if (seconds > 0.0 && static_cast<double>(kLines) / seconds > best)
            best = static_cast<double>(kLines) / seconds;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        kLines = std::strtoul(argv[1], nullptr, 10);
    const testing_support::VRideMaker maker;
    const std::vector<VMeasurementFrame> frames = maker.Frames(kPool);
    const int version = frames.front().GetVersion();

    size_t characters = 0;
    const double alone = BestLinesPerSecond([&] {
        for (size_t i = 0; i < kLines; ++i)
            characters += FormatInmCsvLine(frames[i % kPool], static_cast<uint32_t>(i)).size();
    });

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mv-inmdump-bench";
    std::filesystem::create_directories(folder);
    const threads::safe_value<std::wstring> where(Utf8ToWString(folder.string()));
    // As the network receiver at full speed: a read of 128 frames, their
    // lines added, then written; and a frame a read, as at the car's pace.
    auto dumpInReads = [&](size_t framesARead) {
        return BestLinesPerSecond([&] {
            VInmDump dump(1, 1000, where, L"bench: ");
            for (size_t i = 0; i < kLines; ++i) {
                dump.AddLine(frames[i % kPool]);
                if ((i + 1) % framesARead == 0)
                    dump.FlushLines(version);
            }
            dump.FlushLines(version);
        });
    };
    const double dumped = dumpInReads(128);
    const double dumpedOneByOne = dumpInReads(1);
    const auto bytes = std::filesystem::file_size(folder / "inm.csv");
    std::filesystem::remove_all(folder);

    std::printf("inm.csv line alone:       %9.0f lines/s (%zu characters a line)\n", alone,
                characters / (3 * kLines));
    std::printf("inm.csv lines into a file, written 128 at a time: %9.0f lines/s (%llu bytes a run)\n", dumped,
                static_cast<unsigned long long>(bytes));
    std::printf("inm.csv lines into a file, written one at a time: %9.0f lines/s\n", dumpedOneByOne);
    return 0;
}
