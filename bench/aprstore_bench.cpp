// The stored forms of the a-priori data of a made-up way of 30 km and of
// 300 km (every list filled at a realistic density): SaveToTree, the block
// written into a data file in a temporary folder, the block read back,
// LoadFromTree, and the a-priori file saved and loaded; records per second
// for each step, and the time per record at 300 km against 30 km (expected
// within 1.5x: every step is linear in the number of records).
//   build/bench/bench/aprstore_bench [folder]

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/aprinfogenerator.h"
#include "vztlib/datafile.h"
#include "vztlib/datatreefile.h"

namespace {

// One measured step: a label for the printout and a callable that returns false on failure, which
// Time turns into an exit with status 1.
struct Step {
    const char* name;
    std::function<bool()> run;
};

// Least time of the runs, in seconds.
double Time(const Step& step, int runs)
{
    // Starts far above any real time so the first run always replaces it; only the smallest time
    // over the runs is kept, so a run slowed by other load on the machine does not count.
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        if (!step.run()) {
            std::fprintf(stderr, "%s failed\n", step.name);
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// A generated way's length in kilometres and how many runs each step gets at that length.
struct Size {
    int kilometres;
    int runs;
};

}  // namespace

int main(int argc, char** argv)
{
    // Without an argument a template path ending in XXXXXX is built, and mkdtemp replaces those
    // six characters in place in the string's own buffer; a folder given as an argument is used as
    // it stands and is not created here.
    std::string folder = argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "aprstore-XXXXXX").string();
    if (argc <= 1 && mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    // Wide form of the folder, used for the data file and the a-priori file names.
    const std::wstring wfolder = Utf8ToWString(folder);

    // The order matters: index 0 (30 km) is the divisor and index 1 (300 km) the dividend of every
    // ratio at the end.
    const std::vector<Size> sizes = {{30, 20}, {300, 10}};
    // perRecord[s][i] holds the seconds per record of step i at size s.
    std::vector<std::vector<double>> perRecord(sizes.size());
    std::vector<const char*> names;
    for (size_t s = 0; s < sizes.size(); ++s) {
        const int km = sizes[s].kilometres;
        const VAprinfo source = testing_support::MakeGeneratedAprinfo(km);
        // Every step's time is divided by this count; for example, 0.05 s over 100 000 records
        // gives 0.5 us a record.
        const double records = static_cast<double>(testing_support::CountRecords(source));

        VDataTree tree;
        VDataTree readBack;
        VBaseDataFile file;
        const std::wstring dataFile = wfolder + L"/ride" + std::to_wstring(km) + L".vzt";
        // The file is opened once per size, so every timed run of the block write goes into the
        // same open file; it is closed only after all steps, before its size is read.
        file.Open(dataFile, VBaseDataFile::Create);
        const VFileName aprFile(wfolder + L"/aprInfo" + std::to_wstring(km) + L".tmp");
        // A non-const copy for SaveToDataFile, while source stays const and serves as the
        // reference for the size checks.
        VAprinfo copy = source;

        // The steps depend on their order: the block load reads what the block write put into
        // file, LoadFromTree reads readBack as the load left it, and the file load reads aprFile
        // as the save step wrote it. Time finishes all runs of one step before the next one
        // starts.
        const std::vector<Step> steps = {
            {"SaveToTree", [&] { return source.SaveToTree(tree); }},
            {"block write (SaveToDataFile)", [&] { return copy.SaveToDataFile(file, 10); }},
            {"block load (ReadDataTreeFromFile)", [&] { return ReadDataTreeFromFile(readBack, file, 10); }},
            {"LoadFromTree", [&] {
                 VAprinfo loaded(1);
                 loaded.Clear();
                 // A load only counts as successful if kmList has as many entries as in the
                 // source, so a load that reads nothing fails the benchmark.
                 return loaded.LoadFromTree(readBack) && loaded.kmList.Size() == source.kmList.Size();
             }},
            {"a-priori file save (SaveToFile)", [&] { return source.SaveToFile(aprFile); }},
            {"a-priori file load (LoadFromFile)", [&] {
                 VAprinfo loaded(1);
                 return loaded.LoadFromFile(aprFile) && loaded.gnssList.Size() == source.gnssList.Size();
             }},
        };
        // The key count comes from a fresh tree, so it does not depend on what the timed
        // SaveToTree runs left in tree.
        std::printf("way of %d km: %.0f records, %zu keys in the tree\n", km, records,
                    static_cast<size_t>([&] {
                        VDataTree t;
                        source.SaveToTree(t);
                        return t.GetCount();
                    }()));
        // Refilled for each size in the same order, so after the loop names lines up with both
        // rows of perRecord.
        names.clear();
        for (const Step& step : steps) {
            const double seconds = Time(step, sizes[s].runs);
            perRecord[s].push_back(seconds / records);
            names.push_back(step.name);
            std::printf("  %-36s %9.1f ms %12.0f records/s\n", step.name, seconds * 1e3, records / seconds);
        }
        // Closed before its size is read below.
        file.Close();
        std::printf("  data file %.0f KB, a-priori file %.0f KB\n",
                    static_cast<double>(std::filesystem::file_size(folder + "/ride" + std::to_string(km) + ".vzt")) / 1024,
                    static_cast<double>(std::filesystem::file_size(folder + "/aprInfo" + std::to_string(km) + ".tmp")) / 1024);
    }

    std::printf("time per record, 300 km against 30 km (target at most 1.5):\n");
    bool linear = true;
    for (size_t i = 0; i < names.size(); ++i) {
        // For example, 0.6 us a record at 300 km against 0.5 us at 30 km gives 1.2, which is
        // within the 1.5 target.
        const double ratio = perRecord[1][i] / perRecord[0][i];
        // One step above 1.5 is enough to make the whole result "NOT linear".
        linear = linear && ratio <= 1.5;
        std::printf("  %-36s %6.2f\n", names[i], ratio);
    }
    // Only a folder made by mkdtemp is removed; a folder given as an argument is left with its
    // files.
    if (argc <= 1)
        std::filesystem::remove_all(folder);
    std::printf("%s\n", linear ? "linear" : "NOT linear");
    return 0;
}
