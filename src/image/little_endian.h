// Little-endian field access for D88 images, independent of the host's byte order.
#pragma once

#include <cstdint>

namespace dorvak {

// Two bytes, least significant first, as a value 0..65535.
inline int ReadLe16(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8);
}

// Four bytes, least significant first, as an unsigned 32-bit value.
inline uint32_t ReadLe32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace dorvak
