// Builders of the files the tests feed the programs: picture record headers,
// records, capture files, and the first bytes of the other picture formats.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<std::uint8_t>;

// Writes `bytes` as the whole file at `path`; false when that failed.
bool write_file(const std::filesystem::path& path, const Bytes& bytes);

void put_word(Bytes& bytes, std::size_t offset, std::uint16_t value);
void put_dword(Bytes& bytes, std::size_t offset, std::uint32_t value);
void put_text(Bytes& bytes, std::size_t offset, const std::string& text);

// A 128-byte PictureHeader.
Bytes picture_header(std::uint16_t signature, std::uint16_t mode, std::uint32_t record_size);
// A whole record of `record_size` bytes (at least the header): the header,
// then body bytes counting up from `body_seed`.
Bytes picture_record(std::uint16_t signature, std::uint16_t mode, std::uint32_t record_size,
                     std::uint8_t body_seed = 0);
// Records laid end to end.
Bytes capture_file(std::initializer_list<Bytes> records);
Bytes concat(std::initializer_list<Bytes> parts);

// A 128-byte PCX header.
struct PcxFields {
    std::uint8_t bits_per_pixel = 8;
    std::uint8_t planes = 1;
    std::uint16_t x_max = 0;
    std::uint16_t y_max = 0;
    std::uint16_t device_width = 0;
    std::uint16_t device_height = 0;
    std::uint16_t screen_width = 0;
    std::uint16_t screen_height = 0;
};
Bytes pcx_header(const PcxFields& fields);
// A BMP file header with a 40-byte info header (`core` false) or a 12-byte
// core header (`core` true).
Bytes bmp_header(std::int32_t width, std::int32_t height, std::uint16_t bits, bool core = false);
Bytes tiff_header(bool big_endian = false);
Bytes pc_vistaloom_header(std::uint8_t mode);

// A Halvex file: the header with its directory count, the directory at 0xA0
// with entries of the given tags, and behind it one picture descriptor per
// entry with the given video mode.
struct HalvexEntry {
    std::uint16_t tag;
    std::uint16_t video_mode;
};
Bytes halvex_file(const std::vector<HalvexEntry>& entries, std::uint16_t directory_count);

}  // namespace fixture
