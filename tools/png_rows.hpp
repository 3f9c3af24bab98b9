// The filtered rows a PNG file holds, for the floors of reelview --png
// (tools/deflate_floor.cpp, tools/startup_floor.cpp): its IDAT chunks joined
// and inflated, as many bytes as its header gives, each line's filter byte
// and samples. Palette and grey files, as reelview writes them.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "viewer/png_compression.hpp"

namespace floors {

using Bytes = std::vector<std::uint8_t>;

// zlib's level, libpng's default: the floor's.
constexpr int LEVEL = 6;
// The level of libdeflate, which compresses the image data of reelview's
// files.
constexpr int LIBDEFLATE_LEVEL = viewer::COMPRESSION_LEVEL;

inline std::uint32_t big_endian(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 |
           static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

inline bool whole_file(const char* name, Bytes& file) {
    std::FILE* in = std::fopen(name, "rb");
    if (in == nullptr) {
        return false;
    }
    std::uint8_t block[65536];
    for (std::size_t got = 0; (got = std::fread(block, 1, sizeof block, in)) != 0;) {
        file.insert(file.end(), block, block + got);
    }
    std::fclose(in);
    return true;
}

inline bool rows_of(const char* name, Bytes& rows) {
    Bytes file;
    if (!whole_file(name, file) || file.size() < 8 + 25) {
        return false;
    }
    // IHDR, the first chunk: width, height, bit depth.
    const std::uint64_t width = big_endian(file, 16);
    const std::uint64_t height = big_endian(file, 20);
    const std::uint64_t line = 1 + (width * file[24] + 7) / 8;
    if (height * line > 64U * 1024 * 1024) {
        return false;
    }
    Bytes stream;
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = big_endian(file, at);
        if (at + 12 + length > file.size()) {
            return false;
        }
        if (std::equal(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       file.begin() + static_cast<std::ptrdiff_t>(at + 8), "IDAT")) {
            stream.insert(stream.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        }
        at += 12 + length;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return false;
    }
    rows.resize(height * line);
    z.next_in = stream.data();
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = rows.data();
    z.avail_out = static_cast<uInt>(rows.size());
    const int status = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return status == Z_STREAM_END && z.total_out == rows.size();
}

}  // namespace floors
