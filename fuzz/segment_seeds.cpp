// Writes the seed corpus of the segment-folder target with the ride
// recorder itself: a few frames recorded rising, falling, with deviations,
// RFID codes and side tracks, a recording cut short, and a damaged one;
// and the recovery target's, some with a save mark.
//   segment_seeds <corpus folder>      (normally fuzz/corpus of the sources)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "baselib/encoding.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/testing/storeddeviations.h"
#include "segmentfolder_input.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Segment 0 of `frames` frames, as the target's input; `cut` drops the last
// bytes of every other stream as a crash leaves them.
std::string Recorded(int frames, bool falling, bool cut, uint8_t flags)
{
    testing_support::RemoveSegmentFolders();
    VAprinfo way = testing_support::MakeWay(1, 1);
    way.dirCode = L"27001";
    way.wayName = L"1";
    VRecordingStart start;
    start.rideStart.Assign(1700000000);
    start.chief = L"Петров";
    start.rideId.guid = L"guid";
    start.rideId.fragment = L"fragment";
    {
        VRideRecorder recorder;
        recorder.AddSegment(way, start);
        for (int i = 0; i < frames; ++i) {
            const int k = falling ? frames - 1 - i : i;
            VMvParameter f = testing_support::MakeRecorderFrame(i, 10.0 + k, 0);
            f.width.value = 1520.0f + static_cast<float>(k);
            f.level.value = static_cast<float>(k % 3);
            f.zazorLeft.value = k == 1 ? 7.0f : -1.0f;
            f.sideway = k == 2;
            f.rfidTag = k == 1 ? 42 : 0;
            f.marks[1] = k == 0;
            f.rideTime = 1700000000u + static_cast<uint32_t>(i);
            recorder.WriteFrame(f);
        }
        for (const auto& d : testing_support::GeneratedDeviations(2, 3))
            recorder.WriteOverstep(*d);
        if (!cut)
            recorder.FinalizeAll();
    }
    const auto names = segmentfolder_input::FileNames();
    const std::wstring folder = GetSegmentFolder(0);
    std::string out(1, static_cast<char>(flags));
    for (size_t i = 0; i < names.size(); ++i) {
        const fs::path path(WStringToUtf8(folder) + "/" + WStringToUtf8(names[i]) + ".tmp");
        if (!fs::exists(path))
            continue;
        std::string bytes = Slurp(path);
        if (cut && i % 2 == 1 && !bytes.empty())
            bytes.resize(bytes.size() - 1);
        segmentfolder_input::AppendEntry(out, static_cast<uint8_t>(i), bytes);
    }
    testing_support::RemoveSegmentFolders();
    return out;
}

// The save mark's file as the save writes it, as one more entry.
std::string MarkEntry(const VSegmentSaveMark& mark)
{
    const std::wstring folder = GetSegmentFolder(5);
    fs::create_directories(WStringToUtf8(folder));
    WriteSegmentSaveMark(folder, mark);
    const std::string bytes = Slurp(WStringToUtf8(GetSegmentFileName(folder, L"saving").GetPath()));
    testing_support::RemoveSegmentFolders();
    const auto names = segmentfolder_input::FileNames();
    std::string out;
    segmentfolder_input::AppendEntry(out, static_cast<uint8_t>(names.size() - 1), bytes);
    return out;
}

void Put(const fs::path& root, const std::string& target, const std::string& name, const std::string& bytes)
{
    fs::create_directories(root / target);
    std::ofstream out(root / target / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Put(const fs::path& root, const std::string& name, const std::string& bytes)
{
    Put(root, "segmentfolder", name, bytes);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: segment_seeds <corpus folder>\n");
        return 2;
    }
    testing_support::ScopedOptions options;
    testing_support::SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    const fs::path root(argv[1]);
    Put(root, "rising", Recorded(4, false, false, 0));
    Put(root, "falling", Recorded(4, true, false, 2));
    Put(root, "cut_short", Recorded(5, false, true, 1));
    std::string damaged = Recorded(3, false, false, 0);
    damaged.resize(damaged.size() / 2);
    Put(root, "damaged", damaged);

    // The recovery's: a dead process's recording, with the mark of a save
    // that had begun, of one written whole (its file named relative, so
    // that no replay finds it), and a damaged mark naming another file.
    const std::string recorded = Recorded(4, false, false, 0);
    const std::wstring planned = L"ride.vzt";
    const std::wstring temporary = planned + L".mv.999999999.0.tmp";
    Put(root, "segmentrecovery", "recorded", recorded);
    Put(root, "segmentrecovery", "cut_short", Recorded(5, false, true, 2));
    Put(root, "segmentrecovery", "save_begun", recorded + MarkEntry({temporary, planned, false}));
    Put(root, "segmentrecovery", "written_whole", recorded + MarkEntry({temporary, planned, true}));
    Put(root, "segmentrecovery", "mark_names_another_file", recorded + MarkEntry({L"other.vzt", planned, false}));
    return 0;
}
