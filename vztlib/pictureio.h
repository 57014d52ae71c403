#pragma once

#include <cstdint>

#include "baselib/picture.h"

class VDataBlock;

// One picture record at the running position of a block: its tag, frame
// index, number, channel, then the name, time and image fields.
bool WritePictureToBlock(const VPicture& picture, VDataBlock& block, uint64_t& position);
// False, and the picture unchanged, when the tag is not the picture's or a
// field does not read.
bool ReadPictureFromBlock(VPicture& picture, const VDataBlock& block, uint64_t& position);
