/*
 * Sizes a picture's record in a data block and loads its image bytes from a file, setting the
 * other fields only once the whole file has been read.
 */
#include "baselib/picture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "baselib/encoding.h"

uint64_t VPicture::GetBlockSize() const
{
    return 16 + (8 + WStringToUtf8(name).size()) + 20 + (8 + image.size());
}

bool VPicture::LoadFromFile(const std::wstring& path, const std::wstring& pictureName, int32_t frame, int32_t pictureNumber,
                            const VTime& takenAt, int32_t pictureChannel)
{
    const std::string narrow = WStringToString(path);
    // The error_code form makes a path that cannot be examined return false instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(narrow, ec))
        return false;
    std::ifstream in(narrow, std::ios::binary);
    if (!in)
        return false;
    VByteBuffer bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    // The bytes go into a separate buffer and are swapped in only after a read with no hard error.
    image.swap(bytes);
    name = pictureName;
    frameIndex = frame;
    number = pictureNumber;
    time = takenAt;
    channel = pictureChannel;
    return true;
}
