/*
 * Writes a picture record into a data block at a running position and reads it back. The record is
 * a 16-byte head (tag, frame index, number, channel) followed by the name, time and image through
 * the field helpers, so the writer and reader must keep the same order.
 */
#include "vztlib/pictureio.h"

#include "vztlib/bytes.h"
#include "vztlib/datablock.h"

bool WritePictureToBlock(const VPicture& picture, VDataBlock& block, uint64_t& position)
{
    // The whole record's size is checked first, so a block that is too short fails before any byte
    // is written.
    if (block.Remaining(position) < picture.GetBlockSize())
        return false;
    unsigned char head[16];
    vzt_bytes::StoreU32(head, data_field_tag::Picture);
    vzt_bytes::StoreI32(head + 4, picture.frameIndex);
    vzt_bytes::StoreI32(head + 8, picture.number);
    vzt_bytes::StoreI32(head + 12, picture.channel);
    return block.Write(head, sizeof(head), position) && WriteStringToBlock(picture.name, block, position) &&
           WriteTimeToBlock(picture.time, block, position) && WriteBlobToBlock(picture.image, block, position);
}

bool ReadPictureFromBlock(VPicture& picture, const VDataBlock& block, uint64_t& position)
{
    unsigned char head[16];
    // The reader works on a copy of the position and on a separate VPicture, so any failure leaves
    // the caller's picture and position untouched.
    uint64_t pos = position;
    if (!block.Read(head, sizeof(head), pos) || vzt_bytes::LoadU32(head) != data_field_tag::Picture)
        return false;
    VPicture read;
    read.frameIndex = vzt_bytes::LoadI32(head + 4);
    read.number = vzt_bytes::LoadI32(head + 8);
    read.channel = vzt_bytes::LoadI32(head + 12);
    if (!ReadStringFromBlock(read.name, block, pos) || !ReadTimeFromBlock(read.time, block, pos) ||
        !ReadBlobFromBlock(read.image, block, pos))
        return false;
    picture = std::move(read);
    position = pos;
    return true;
}
