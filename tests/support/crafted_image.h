// Image files made byte by byte, whose headers say what a test wants whatever the body holds: a PNG or a
// JPEG that claims an absurd size in a few hundred bytes, a side of zero, a header cut short.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace testing_support {

inline void putBe32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xff));
}

inline void putBe16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>((v >> 8) & 0xff));
    out.push_back(static_cast<char>(v & 0xff));
}

inline uint32_t crc32Of(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void putChunk(std::string& out, const char* type, const std::string& data) {
    putBe32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    putBe32(out, crc32Of(body));
}

// A whole PNG file (IHDR, one IDAT, IEND, every CRC right) claiming `width` x `height` RGBA pixels; its
// data is one stored deflate block of a few hundred zero bytes, far too little for such a picture.
inline std::string pngClaiming(uint32_t width, uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    putBe32(ihdr, width);
    putBe32(ihdr, height);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    putChunk(png, "IHDR", ihdr);
    const uint32_t n = 400;
    std::string zlib("\x78\x01\x01", 3);  // a zlib header, then the last block, stored
    zlib.push_back(static_cast<char>(n & 0xff));
    zlib.push_back(static_cast<char>(n >> 8));
    zlib.push_back(static_cast<char>(~n & 0xff));
    zlib.push_back(static_cast<char>((~n >> 8) & 0xff));
    zlib += std::string(n, '\0');
    putBe32(zlib, (n << 16) | 1);  // Adler-32 of n zero bytes
    putChunk(png, "IDAT", zlib);
    putChunk(png, "IEND", "");
    return png;
}

// A JPEG whose frame header (baseline, three components) claims `width` x `height`, behind a JFIF and an
// Exif segment and a few fill bytes, as cameras and editors write them; then a scan of nothing and the end
// marker.
inline std::string jpegClaiming(uint32_t width, uint32_t height) {
    std::string jpg("\xff\xd8", 2);
    jpg += std::string("\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    std::string exif = "Exif";
    exif += std::string(2 + 40, '\0');
    jpg += std::string("\xff\xe1", 2);
    putBe16(jpg, static_cast<uint32_t>(exif.size() + 2));
    jpg += exif;
    jpg += std::string("\xff\xff\xff", 3);  // fill bytes before a marker are allowed
    jpg += std::string("\xff\xc0\x00\x11\x08", 5);
    putBe16(jpg, height);
    putBe16(jpg, width);
    jpg += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    jpg += std::string("\xff\xda\x00\x0c\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00", 14);
    jpg += std::string(64, '\0');
    jpg += std::string("\xff\xd9", 2);
    return jpg;
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace testing_support
