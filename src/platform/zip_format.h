// What the zip reader and writer share: the records of the zip format (signatures, sizes, little-
// endian fields), the checksum of a whole entry, and the error maker. The reading is
// zip_reader.cpp's, the writing zip_writer.cpp's; what callers use is zip_archive.h.
#pragma once

#include "platform/zip_archive.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace sorvik::platform::zipio::detail {

inline ZipError make(ZipFailure failure, const QString& message) { return ZipError{failure, message}; }

// The checksum a zip entry carries, of `size` bytes at once: crc32_z takes any length, where
// crc32 would need steps below 4 GiB.
inline std::uint32_t crc_of(const char* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data), size));
}

inline constexpr std::uint32_t kLocalSig = 0x04034b50;
inline constexpr std::uint32_t kCentralSig = 0x02014b50;
inline constexpr std::uint32_t kEndSig = 0x06054b50;
inline constexpr std::uint32_t kZip64LocatorSig = 0x07064b50;
inline constexpr std::uint32_t kDescriptorSig = 0x08074b50;
inline constexpr std::size_t kLocalSize = 30;
inline constexpr std::size_t kCentralSize = 46;
inline constexpr std::size_t kEndSize = 22;

inline std::uint16_t get16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}
inline std::uint32_t get32(const char* p) { return get16(p) | (static_cast<std::uint32_t>(get16(p + 2)) << 16); }
inline void put16(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>((v >> 8) & 0xff));
}
inline void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}
inline void set32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace sorvik::platform::zipio::detail
