// Saving and loading a ride's data set through its load and save protocol:
// the generated 100 km ride (400 000 points every 0.25 m) with every stored
// container kind (some forty float parameters with corrupt marks, unsigned
// and double parameters, the index and gap lists, 2 000 recorded deviations,
// curves, side tracks, control areas, straight marks) is saved into a new
// data file by VDataSet::Save, and beside it the same number of bytes is
// written with plain write() and one fsync; then, twice, the file is opened,
// every stored code is loaded and everything is released with Unload (266).
// Prints the save in MB/s and against the plain writes (each the best of
// three), the load in MB/s,
// and after each cycle the peak memory and the resident memory left.
// The ride is made and saved in a child process, so that the loading
// process's peak memory is the loading's own.
// Usage: datasetio_bench [folder] (default: the current folder).
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/childwait.h"
#include "bench/resourceusage.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/paramtypes.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSaveRounds = 3;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

double Megabytes(uint64_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// The memory the program holds from the allocator (what it freed and the
// allocator keeps for later does not count).
long ResidentKilobytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

// The same number of bytes with plain write() in 1 MB pieces and one fsync.
double PlainWriteSeconds(const fs::path& path, uint64_t bytes)
{
    std::vector<char> piece(1 << 20, '\x5a');
    const auto start = Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return 0;
    for (uint64_t left = bytes; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
        if (::write(fd, piece.data(), n) != static_cast<ssize_t>(n))
            break;
        left -= n;
    }
    ::fsync(fd);
    ::close(fd);
    const double seconds = Seconds(start, Clock::now());
    fs::remove(path);
    return seconds;
}

// In the child: the ride made and saved three times (the best of each
// figure taken, as a shared machine's load varies), the last file kept;
// prints the save's figures.
int MakeAndSave(const fs::path& file, const fs::path& plain)
{
    using namespace testing_support;
    double best = 1e300, bestProcessor = 1e300, bestPlain = 1e300, made = 0;
    uint64_t bytes = 0;
    for (int round = 0; round < kSaveRounds; ++round) {
        fs::remove(file);
        const auto start = Clock::now();
        auto ride = MakeGeneratedDataSet(VGeneratedRide{100, 100, false});
        AddStoredKinds(*ride, VStoredKinds{2000});
        made = Seconds(start, Clock::now());
        const double cpu0 = ThreadProcessorSeconds();
        const auto saving = Clock::now();
        const bool saved = SaveGeneratedDataFile(*ride, Utf8ToWString(file.string()));
        best = std::min(best, Seconds(saving, Clock::now()));
        bestProcessor = std::min(bestProcessor, ThreadProcessorSeconds() - cpu0);
        if (!saved) {
            std::printf("save failed: %s\n", WStringToUtf8(ride->GetLastMessage()).c_str());
            std::fflush(stdout);
            return 1;
        }
        bytes = fs::file_size(file);
        bestPlain = std::min(bestPlain, PlainWriteSeconds(plain, bytes));
    }
    std::printf("ride:   made in memory in %.3f s\n", made);
    std::printf("save:   %.1f MB in %.3f s (%.3f s processor): %.1f MB/s\n", Megabytes(bytes), best, bestProcessor,
                Megabytes(bytes) / best);
    std::printf("plain:  the same bytes written in %.3f s: %.1f MB/s; the save takes %.2f times as long\n", bestPlain,
                Megabytes(bytes) / bestPlain, best / bestPlain);
    std::printf("maker:  peak memory %.0f MB (the ride made in memory and saved)\n", PeakKilobytes() / 1024.0);
    std::fflush(stdout);
    return 0;
}

// One cycle: open, load every stored code, release everything.
void LoadCycle(int cycle, const fs::path& file)
{
    const uint64_t bytes = fs::file_size(file);
    const long idle = ResidentKilobytes();
    VDataSet ds;
    const auto start = Clock::now();
    ds.Open(VFileName(Utf8ToWString(file.string())), 1);
    int loaded = 0;
    for (int32_t code = 1; code < kAllParameterCodes; ++code)
        if (ds.Load(code))
            ++loaded;
    const double seconds = Seconds(start, Clock::now());
    const long peak = PeakKilobytes();
    const long before = ResidentKilobytes();
    const size_t released = ds.Unload(kAllParameterCodes).size();
    const long after = ResidentKilobytes();
    std::printf("load %d: %d codes loaded from %.1f MB in %.3f s: %.1f MB/s; peak memory %.0f MB; memory in use "
                "%.0f MB before, %.0f MB loaded, %.0f MB after Unload (%zu codes released)\n",
                cycle, loaded, Megabytes(bytes), seconds, Megabytes(bytes) / seconds, peak / 1024.0, idle / 1024.0,
                before / 1024.0, after / 1024.0, released);
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path folder = fs::path(argc > 1 ? argv[1] : ".") / "datasetio_bench.tmp";
    fs::create_directories(folder);
    const fs::path file = folder / "ride.vzt";
    fs::remove(file);
    VSingleton<VDetectOptions>::Instance().GetOption(L"INSTRUCTION").SetValue(L"ЦДИ-436/р");
    VSingleton<VDetectOptions>::SetInitialized();
    VSingleton<VCalcOptions>::SetInitialized();

    std::fflush(stdout);
    // Forked before any thread of this program starts.
    const pid_t child = fork();
    if (child == 0)
        _exit(MakeAndSave(file, folder / "plain.bin"));
    const testing_support::VChildEnd end = testing_support::WaitForChild(child, std::chrono::minutes(30), "the writer");
    if (!end.failure.empty()) {
        std::fprintf(stderr, "%s\n", end.failure.c_str());
        fs::remove_all(folder);
        return 1;
    }
    for (int cycle = 1; cycle <= 2; ++cycle)
        LoadCycle(cycle, file);
    fs::remove_all(folder);
    return 0;
}
