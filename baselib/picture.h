#pragma once

#include <cstdint>
#include <string>

#include "baselib/bytebuffer.h"
#include "baselib/vtime.h"

// One image that belongs to a measurement frame: the frame, the channel that
// produced it, when it was taken, the producer's number, the image file's
// bytes and a name. Copying a picture copies its bytes.
struct VPicture {
    int32_t frameIndex = -1;
    int32_t channel = 0;
    VTime time = VTime::Zero();
    int32_t number = 0;
    VByteBuffer image;
    std::wstring name;

    const std::wstring& GetName() const { return name; }
    // Bytes of the picture's record in a data block: 16 + the name field
    // (8 + its UTF-8 length) + the time field (20) + the image field (8 + its length).
    uint64_t GetBlockSize() const;
    // Reads the whole file as the image; false, and nothing changed, when
    // the file cannot be read.
    bool LoadFromFile(const std::wstring& path, const std::wstring& pictureName, int32_t frame, int32_t pictureNumber,
                      const VTime& takenAt, int32_t pictureChannel);

    bool operator==(const VPicture&) const = default;
};
