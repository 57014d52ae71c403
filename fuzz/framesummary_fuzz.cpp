// The summary of a raw-frame file on any bytes: it counts the whole 512-byte
// frames and ignores a shorter tail, its first and last frames with a valid
// coordinate lie inside the file in order, and scanning the same file twice
// gives the same summary.
#include <cstdint>
#include <cstring>
#include <string>

#include "baselib/encoding.h"
#include "calclib/intake/framefilesummary.h"
#include "fuzz_support.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    const std::string path = fuzz_support::ScratchPath("frames.inm");
    fuzz_support::WriteFile(path, data, size);
    VFrameFileSummary first;
    Require(first.ScanFile(Utf8ToWString(path)), "an existing file is scanned");
    const int64_t frames = static_cast<int64_t>(size / VFrameFileSummary::kFrameSize);
    Require(first.frameCount == size / VFrameFileSummary::kFrameSize, "whole frames counted");
    Require(first.firstIndex >= -1 && first.firstIndex < frames, "first frame inside the file");
    Require(first.lastIndex >= -1 && first.lastIndex < frames, "last frame inside the file");
    Require((first.firstIndex < 0) == (first.lastIndex < 0), "first and last found together");
    Require(first.firstIndex <= first.lastIndex, "first before last");

    VFrameFileSummary second;
    Require(second.ScanFile(Utf8ToWString(path)), "scanned again");
    Require(second.frameCount == first.frameCount && second.firstIndex == first.firstIndex &&
                second.lastIndex == first.lastIndex && second.version == first.version &&
                std::memcmp(&second.firstCoord, &first.firstCoord, sizeof(double)) == 0 &&
                std::memcmp(&second.lastCoord, &first.lastCoord, sizeof(double)) == 0 &&
                second.endTime == first.endTime,
            "the same summary twice");
    return 0;
}
