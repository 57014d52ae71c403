// The assembly of a segment folder, as the recovery at start-up runs it on
// what a crash left, on stream, descriptor, identity, a-priori and zero-line
// files of any sizes and bytes: nothing escapes as an exception, nothing is
// read past a file (the sanitizers watch the mapped views), and a data file
// that is written opens with as many points as the assembly counted.
//
// Input: segmentfolder_input.h.

#include <cstdint>
#include <filesystem>
#include <string>

#include "baselib/encoding.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/rideassembly.h"
#include "calclib/dataset/segmentfiles.h"
#include "fuzz_support.h"
#include "segmentfolder_input.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    if (size < 1)
        return 0;
    static const std::vector<std::wstring> names = segmentfolder_input::FileNames();
    const std::string folder = fuzz_support::ScratchPath("segment");
    const std::string rides = fuzz_support::ScratchPath("rides");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::remove_all(rides, ec);
    std::filesystem::create_directories(folder + "/graph");
    size_t at = 1;
    while (at + 3 <= size) {
        const std::wstring& name = names[data[at] % names.size()];
        const size_t length = std::min<size_t>(data[at + 1] | (size_t{data[at + 2]} << 8), size - at - 3);
        fuzz_support::WriteFile(folder + "/" + WStringToUtf8(name) + ".tmp", data + at + 3, length);
        at += 3 + length;
    }

    const std::wstring wfolder = Utf8ToWString(folder);
    const VRideDescriptor descriptor = ReadRideDescriptor(wfolder);
    const VHostInfo ids = ReadRideIdFile(wfolder);
    (void)descriptor;
    (void)ids;

    VRideFileContext context;
    context.recovered = (data[0] & 1) != 0;
    context.writeZeros = (data[0] >> 1) & 1;
    const VRideFileResult r = WriteSegmentFolderFile(wfolder, Utf8ToWString(rides), Utf8ToWString(rides + "/fb"), context);
    if (r.written) {
        VDataSet back;
        Require(back.Open(r.dataFile, VDataSet::OpenedForReading), "a written file opens");
        Require(back.GetPointCount() == r.frameCount, "the file holds the points counted");
    }
    return 0;
}
