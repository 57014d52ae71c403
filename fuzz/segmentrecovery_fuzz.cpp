// The recovery at start-up of a recording a dead process left, its save
// mark included, on files of any sizes and bytes: nothing escapes as an
// exception, the folder is never left for the next start to try again (it
// is recovered and removed, removed as saved or empty, or set aside), and a
// file recovered opens with as many points as the recovery counted. HOME is
// the scratch folder, and so is the working folder, where the relative names
// of a mark lie: a mark can name no file to remove or move but one under the
// segment's own temporary name, and the file "other.vzt" there, which one
// seed's damaged mark names, is never touched.
//
// Input: segmentfolder_input.h.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "baselib/encoding.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/riderecovery.h"
#include "calclib/dataset/segmentfiles.h"
#include "fuzz_support.h"
#include "segmentfolder_input.h"

using fuzz_support::Require;

namespace segmentrecovery_fuzz {

// The process identifier of the dead recorder: none that runs.
constexpr long kDeadProcess = 999999999;

// A file of another program in the working folder, and its bytes.
constexpr const char* kOtherFile = "other.vzt";
constexpr const char* kOtherBytes = "another program's file";

}  // namespace segmentrecovery_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool home = [] {
        setenv("HOME", fuzz_support::ScratchFolder().c_str(), 1);
        unsetenv("USERPROFILE");
        if (chdir(fuzz_support::ScratchFolder().c_str()) != 0)
            fuzz_support::Fail("no working folder");
        return true;
    }();
    (void)home;
    fuzz_support::KeepLogSmall();
    if (size < 1)
        return 0;
    static const std::vector<std::wstring> names = segmentfolder_input::FileNames();
    namespace fs = std::filesystem;
    const fs::path temp = fs::path(WStringToUtf8(GetSegmentFolder(0))).parent_path();
    const fs::path folder = temp / WStringToUtf8(GetSegmentFolderName(segmentrecovery_fuzz::kDeadProcess, 0));
    const std::string rides = fuzz_support::ScratchPath("rides");
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::remove_all(rides, ec);
    fs::remove_all(WStringToUtf8(GetUnrecoverableFolder()), ec);
    fs::create_directories(folder / "graph");
    size_t at = 1;
    while (at + 3 <= size) {
        const std::wstring& name = names[data[at] % names.size()];
        const size_t length = std::min<size_t>(data[at + 1] | (size_t{data[at + 2]} << 8), size - at - 3);
        fuzz_support::WriteFile(folder.string() + "/" + WStringToUtf8(name) + ".tmp", data + at + 3, length);
        at += 3 + length;
    }

    const std::string other = fuzz_support::ScratchPath(segmentrecovery_fuzz::kOtherFile);
    fuzz_support::WriteFile(other, reinterpret_cast<const uint8_t*>(segmentrecovery_fuzz::kOtherBytes),
                            std::char_traits<char>::length(segmentrecovery_fuzz::kOtherBytes));

    VRideFileContext context;
    context.writeZeros = (data[0] >> 1) & 1;
    const auto recovered =
        RecoverOrphanedSegments(Utf8ToWString(rides), Utf8ToWString(rides + "/fb"), context);
    Require(!fs::exists(folder, ec), "the folder is not left for the next start");
    Require(fs::exists(other, ec) && fuzz_support::ReadFile(other) == segmentrecovery_fuzz::kOtherBytes,
            "a file the save mark names that is not its save's is left alone");
    for (const VRecoveredSegment& r : recovered) {
        if (!r.written)
            continue;
        VDataSet back;
        Require(back.Open(r.dataFile, VDataSet::OpenedForReading), "a recovered file opens");
        Require(back.GetPointCount() == r.frameCount, "the file holds the points counted");
    }
    return 0;
}
