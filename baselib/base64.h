#pragma once

#include <cstddef>
#include <string>

// Standard Base64 in one line with "=" padding.
std::string EncodeBase64(const unsigned char* data, size_t size);
