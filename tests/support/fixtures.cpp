/*
 * Builds the test files in memory, byte by byte. Each header starts as 128 zero bytes, and the
 * put_ functions then fill in fields at fixed offsets, so whatever a builder does not set stays
 * zero. Records are a header plus a counting body, and capture files are records joined without
 * gaps. Only write_file touches the disk.
 */
#include "tests/support/fixtures.hpp"

#include <algorithm>
#include <fstream>

namespace fixture {

bool write_file(const std::filesystem::path& path, const Bytes& bytes) {
    // Replaces a file that is already there. If the path cannot be opened the stream has failed
    // from the start, the write does nothing and the result is false.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void put_word(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    // The low byte goes first, so 0xC184 is stored as 84 C1. at() throws when the offset lies
    // outside the buffer.
    bytes.at(offset) = static_cast<std::uint8_t>(value & 0xFF);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void put_dword(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    put_word(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    put_word(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

void put_text(Bytes& bytes, std::size_t offset, const std::string& text) {
    // Copies no closing zero and does not make the buffer grow: the text must fit between the
    // offset and the end.
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

Bytes picture_header(std::uint16_t signature, std::uint16_t mode, std::uint32_t record_size) {
    Bytes header(128, 0);
    put_word(header, 0x01, signature);
    put_word(header, 0x03, mode);
    put_dword(header, 0x7C, record_size);
    return header;
}

Bytes picture_record(std::uint16_t signature, std::uint16_t mode, std::uint32_t record_size,
                     std::uint8_t body_seed) {
    Bytes record = picture_header(signature, mode, record_size);
    // The header is never cut: a record_size of 100 still gives 128 bytes, while the size field
    // says 100.
    record.resize(std::max<std::size_t>(record_size, record.size()));
    std::uint8_t value = body_seed;
    for (std::size_t i = 128; i < record.size(); ++i) {
        // The value wraps from 255 to 0, so the body repeats every 256 bytes.
        record[i] = value++;
    }
    return record;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

Bytes capture_file(std::initializer_list<Bytes> records) {
    return concat(records);
}

Bytes pcx_header(const PcxFields& fields) {
    Bytes header(128, 0);
    header[0x00] = 0x0A;
    header[0x01] = 5;
    header[0x02] = 1;
    header[0x03] = fields.bits_per_pixel;
    // These are the last column and row, not the size. The window's first corner stays at zero, so
    // an x_max of 319 means 320 columns.
    put_word(header, 0x08, fields.x_max);
    put_word(header, 0x0A, fields.y_max);
    put_word(header, 0x0C, fields.device_width);
    put_word(header, 0x0E, fields.device_height);
    header[0x41] = fields.planes;
    put_word(header, 0x46, fields.screen_width);
    put_word(header, 0x48, fields.screen_height);
    return header;
}

Bytes bmp_header(std::int32_t width, std::int32_t height, std::uint16_t bits, bool core) {
    Bytes header(128, 0);
    put_text(header, 0, "BM");
    put_dword(header, 0x02, 128);
    put_dword(header, 0x0A, 54);
    // The core form keeps width and height as 16-bit words, which moves the fields after them
    // forward. The other form has 32 bits for each, so a negative height survives as two's
    // complement.
    if (core) {
        put_dword(header, 0x0E, 12);
        put_word(header, 0x12, static_cast<std::uint16_t>(width));
        put_word(header, 0x14, static_cast<std::uint16_t>(height));
        put_word(header, 0x16, 1);
        put_word(header, 0x18, bits);
    } else {
        put_dword(header, 0x0E, 40);
        put_dword(header, 0x12, static_cast<std::uint32_t>(width));
        put_dword(header, 0x16, static_cast<std::uint32_t>(height));
        put_word(header, 0x1A, 1);
        put_word(header, 0x1C, bits);
    }
    return header;
}

Bytes tiff_header(bool big_endian) {
    Bytes header(128, 0);
    put_text(header, 0, big_endian ? "MM" : "II");
    // The number 42 is a 16-bit word in the file's own byte order: 2A 00 after II, 00 2A after MM.
    header[big_endian ? 3 : 2] = 42;
    return header;
}

Bytes pc_vistaloom_header(std::uint8_t mode) {
    Bytes header(128, 0);
    put_text(header, 0, "EP_CAP");
    header[0x06] = 1;
    header[0x07] = mode;
    return header;
}

Bytes halvex_file(const std::vector<HalvexEntry>& entries, std::uint16_t directory_count) {
    constexpr std::size_t DIRECTORY = 0xA0;
    constexpr std::size_t ENTRY_BYTES = 32;
    constexpr std::size_t DESCRIPTOR_BYTES = 18;
    // The directory has room for at least 20 entries, so with up to 20 the descriptors start at
    // 160 + 20 x 32 = 800. Entry 1 is then at 192 and points to its descriptor at 818.
    const std::size_t descriptors =
        DIRECTORY + std::max<std::size_t>(entries.size(), 20) * ENTRY_BYTES;
    Bytes file(descriptors + entries.size() * DESCRIPTOR_BYTES, 0);
    put_text(file, 0, "+Q+Z");
    put_word(file, 0x0A, 0x0200);
    // Taken as given, not from the number of entries, so a test can make the two disagree.
    put_word(file, 0x16, directory_count);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t entry = DIRECTORY + i * ENTRY_BYTES;
        const std::size_t descriptor = descriptors + i * DESCRIPTOR_BYTES;
        put_word(file, entry, entries[i].tag);
        put_dword(file, entry + 0x14, static_cast<std::uint32_t>(descriptor));
        put_word(file, descriptor + 0x10, entries[i].video_mode);
    }
    return file;
}

}  // namespace fixture
