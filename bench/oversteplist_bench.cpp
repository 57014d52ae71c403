// The deviation list of a data file at 10 000 and 100 000 generated
// deviations (several types, three speed sets, comments, every tenth a
// repeat): saved into a data file, the file reopened and the list loaded;
// and the same deviations through the 2048-byte record both ways. Prints
// deviations per second per step and size, and the time per deviation at
// 100 000 against 10 000 (linear in the count: at most 1.5).
//   build/bench/bench/oversteplist_bench [folder]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "calclib/oversteps/oversteplist.h"
#include "calclib/oversteps/testing/storeddeviations.h"
#include "vztlib/datafile.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Seconds elapsed on the steady clock since from.
double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Each field starts huge, so the first run's std::min replaces it; afterwards it keeps the fastest
// run of that step.
struct Times {
    double save = 1e300;
    double load = 1e300;
    double toRecord = 1e300;
    double fromRecord = 1e300;
};

// Builds the list once before any timing, so the cost of Add is never measured. Each run then
// saves, reopens and loads, writes records and reads them back, and the best time of each step is
// returned.
Times Measure(const std::vector<VOverstepAnalysisPtr>& deviations, const fs::path& folder, int runs)
{
    Times best;
    const std::wstring path = Utf8ToWString((folder / "list.vzt").string());
    VOverstepList list;
    for (const auto& o : deviations)
        list.Add(o);
    // Sized once and reused on every run, so the ToRecord timing does not include growing the
    // vector.
    std::vector<VOverstepRecord> records(deviations.size());
    size_t loadedCount = 0;
    size_t readBack = 0;
    for (int run = 0; run < runs; ++run) {
        // Each save starts with no file on disk, opened in Create mode.
        fs::remove(folder / "list.vzt");
        auto t = Clock::now();
        {
            VBaseDataFile file;
            file.Open(path, VBaseDataFile::Create);
            if (!list.Save(file, 210))
                std::fprintf(stderr, "save failed\n");
            // Closed inside the timed span, so the time for the file to finish writing counts as
            // save time.
            file.Close();
        }
        best.save = std::min(best.save, Seconds(t));

        t = Clock::now();
        {
            VBaseDataFile file;
            file.Open(path, VBaseDataFile::ReadOnly);
            VOverstepList loaded;
            // Given the same 210 as Save.
            if (!loaded.Load(file, 210, 0))
                std::fprintf(stderr, "load failed\n");
            // Only the last run's count is printed; the list resolves repeats, so it can be below
            // the number of deviations.
            loadedCount = loaded.GetOversteps().size();
        }
        best.load = std::min(best.load, Seconds(t));

        t = Clock::now();
        for (size_t i = 0; i < deviations.size(); ++i)
            deviations[i]->ToRecord(records[i]);
        best.toRecord = std::min(best.toRecord, Seconds(t));

        t = Clock::now();
        // Reset on each run so the printed count covers a single pass.
        readBack = 0;
        for (const auto& r : records) {
            // A fresh object for each record, so no state carries over from the record before.
            VOverstepAnalysis o;
            readBack += o.FromRecord(r.bytes.data()) ? 1 : 0;
        }
        best.fromRecord = std::min(best.fromRecord, Seconds(t));
    }
    std::printf("%zu deviations: %zu loaded (repeats resolved), %zu records read back\n", deviations.size(),
                loadedCount, readBack);
    return best;
}

void PrintRates(size_t n, const Times& t)
{
    // Deviations per second; for example, 10 000 in 0.02 s gives 500 000/s.
    auto rate = [n](double s) { return static_cast<double>(n) / s; };
    std::printf("  %7zu  save %9.0f/s  reopen+load %9.0f/s  ToRecord %9.0f/s  FromRecord %9.0f/s\n", n, rate(t.save),
                rate(t.load), rate(t.toRecord), rate(t.fromRecord));
}

}  // namespace

int main(int argc, char** argv)
{
    fs::path folder;
    if (argc > 1) {
        folder = argv[1];
    } else {
        // mkdtemp replaces the XXXXXX in place in the string's buffer and creates the folder; if
        // it fails, the program returns 1.
        std::string pattern = (fs::temp_directory_path() / "mv-oversteplist-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return 1;
        folder = pattern;
    }
    const size_t small = 10000;
    const size_t large = 100000;
    const auto deviations = testing_support::GeneratedDeviations(large, 20240517);
    // The small set is the first 10 000 of the large one, so both sizes measure the same kind of
    // deviations.
    const std::vector<VOverstepAnalysisPtr> first(deviations.begin(), deviations.begin() + small);

    const Times a = Measure(first, folder, 5);
    const Times b = Measure(deviations, folder, 3);
    std::printf("deviations per second (best of several runs, one core):\n");
    PrintRates(small, a);
    PrintRates(large, b);
    // Time per deviation at the large size over the time per deviation at the small size. For
    // example, 0.1 s for 10 000 (10 µs each) against 1.2 s for 100 000 (12 µs each) gives 1.2.
    auto ratio = [&](double ta, double tb) { return (tb / large) / (ta / small); };
    std::printf("time per deviation, %zu against %zu (target at most 1.5):\n", large, small);
    std::printf("  save %.2f  reopen+load %.2f  ToRecord %.2f  FromRecord %.2f\n", ratio(a.save, b.save),
                ratio(a.load, b.load), ratio(a.toRecord, b.toRecord), ratio(a.fromRecord, b.fromRecord));
    // Removes only a folder this program created; a folder given on the command line is kept, with
    // list.vzt left inside it.
    if (argc <= 1)
        fs::remove_all(folder);
    return 0;
}
