// Camera pictures of any bytes: the header reader reads nothing past them
// (the input is copied into a buffer of exactly its size, so a read beyond
// it is caught), throws nothing, and a size it reads comes from the bytes'
// own PNG or JPEG header.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "mv/core/picturesize.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(exact.get(), data, size);
    const std::optional<VPictureSize> read = ReadPictureSize(exact.get(), size);
    if (read && read->png)
        Require(size >= 24 && exact[1] == 'P', "a PNG size comes from a whole IHDR");
    if (read && !read->png)
        Require(size >= 4 && exact[0] == 0xFF && exact[1] == 0xD8, "a JPEG size comes from a JPEG");
    const std::string bytes(reinterpret_cast<const char*>(exact.get()), size);
    const std::optional<std::wstring> refusal = CheckPicture(bytes);
    Require(!refusal || !read || read->Pixels() > kMaxPicturePixels || read->width == 0 || read->height == 0,
            "a readable picture of an acceptable size is accepted");
    return 0;
}
