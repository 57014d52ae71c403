/*
 * Reads and writes little-endian integers byte by byte through untyped pointers, so results depend
 * neither on the host's byte order nor on the pointer's alignment. 64-bit values are built from
 * two 32-bit halves, low half first. Signed loads and stores reinterpret the unsigned bit pattern.
 */
#pragma once

#include <cstdint>
#include <cstring>

// Little-endian fields of the data file's binary layouts.
namespace vzt_bytes {

inline uint16_t LoadU16(const void* p)
{
    const auto* b = static_cast<const unsigned char*>(p);
    // Each byte is widened before the shift; bytes {0x34, 0x12} give 0x1234.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

inline uint32_t LoadU32(const void* p)
{
    const auto* b = static_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

// Two's-complement reinterpretation: bytes FF FF FF FF load as -1.
inline int32_t LoadI32(const void* p) { return static_cast<int32_t>(LoadU32(p)); }

inline uint64_t LoadU64(const void* p)
{
    const auto* b = static_cast<const unsigned char*>(p);
    return uint64_t(LoadU32(b)) | (uint64_t(LoadU32(b + 4)) << 32);
}

inline void StoreU16(void* p, uint16_t v)
{
    auto* b = static_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
}

inline void StoreU32(void* p, uint32_t v)
{
    auto* b = static_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
    b[2] = static_cast<unsigned char>(v >> 16);
    b[3] = static_cast<unsigned char>(v >> 24);
}

inline void StoreI32(void* p, int32_t v) { StoreU32(p, static_cast<uint32_t>(v)); }

inline void StoreU64(void* p, uint64_t v)
{
    auto* b = static_cast<unsigned char*>(p);
    StoreU32(b, static_cast<uint32_t>(v));
    StoreU32(b + 4, static_cast<uint32_t>(v >> 32));
}

}  // namespace vzt_bytes
