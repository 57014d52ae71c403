#pragma once

#include <vector>

// An owned buffer of bytes and its length. Copying it copies the bytes.
using VByteBuffer = std::vector<unsigned char>;
