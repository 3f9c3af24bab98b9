// Writes the files of the viewer benchmark into a folder: TEN.CAP with ten
// 640x480 256-colour pictures, and the same ten pictures as 8-bit PCX files
// 01.pcx to 10.pcx, for a PNG converter to turn into PNGs.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/fixtures.hpp"
#include "fixtures/picture_encoder.hpp"
#include "fixtures/strip_encoder.hpp"

namespace {

using fixture::Bytes;

constexpr int PICTURES = 10;

// One plane of 8 bits a pixel, run-length coded, with the 256-colour
// palette (8-bit values) at the end.
Bytes pcx_file(const fixture::Image& image, const Bytes& palette_block) {
    fixture::PcxFields fields;
    fields.bits_per_pixel = 8;
    fields.planes = 1;
    fields.x_max = static_cast<std::uint16_t>(image.width - 1);
    fields.y_max = static_cast<std::uint16_t>(image.height - 1);
    Bytes file = fixture::pcx_header(fields);
    fixture::put_word(file, 0x42, static_cast<std::uint16_t>(image.width));  // bytes per line
    fixture::put_word(file, 0x44, 1);                                        // colour palette
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* line = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width;) {
            int run = 1;
            while (x + run < image.width && run < 63 && line[x + run] == line[x]) {
                ++run;
            }
            if (run > 1 || line[x] >= 0xC0) {
                file.push_back(static_cast<std::uint8_t>(0xC0 | run));
            }
            file.push_back(line[x]);
            x += run;
        }
    }
    file.push_back(0x0C);
    for (std::size_t i = 0; i < 256; ++i) {
        for (std::size_t component = 0; component < 3; ++component) {
            const std::uint8_t six_bit = palette_block[component * 256 + i];
            file.push_back(static_cast<std::uint8_t>((six_bit * 255 + 31) / 63));
        }
    }
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_viewer_bench_files FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const Bytes palette = fixture::sample_palette_block();
    Bytes capture;
    bool written = true;
    for (int k = 0; k < PICTURES; ++k) {
        const fixture::Image image =
            fixture::sample_image(640, 480, 256, static_cast<std::uint32_t>(100 + k));
        const Bytes record = fixture::record_640x480x256(palette, fixture::encode_strips(image));
        capture.insert(capture.end(), record.begin(), record.end());
        char name[16];
        std::snprintf(name, sizeof name, "%02d.pcx", k + 1);
        written = written && fixture::write_file(folder / name, pcx_file(image, palette));
    }
    written = written && fixture::write_file(folder / "TEN.CAP", capture);
    if (!written) {
        std::fprintf(stderr, "make_viewer_bench_files: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
