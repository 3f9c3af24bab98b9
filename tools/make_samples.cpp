// Writes a folder of sample files to try the programs on: a capture file
// with one picture of each kind the display path shows, and the first bytes
// of the other picture formats the type report knows. With --warm-up FILE,
// only the capture the web page runs once as its module loads, before the
// first file it is given: one picture of each of those kinds again, in
// plain blocks of colour, a few kilobytes in all.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/picture_kinds.hpp"
#include "fixtures/fixtures.hpp"
#include "fixtures/picture_encoder.hpp"
#include "fixtures/strip_encoder.hpp"

namespace {

// The pictures of the samples are fixture::sample_image's, with long runs,
// short runs and noise; those of the warm-up, blocks of colour 40 pixels
// wide and 30 high (the same arguments, the seed left unused).
fixture::Image plain_image(int width, int height, int colours, std::uint32_t /*seed*/) {
    fixture::Image image{width, height, fixture::Bytes(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.pixels[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(((x / 40) * 5 + y / 30) % colours);
        }
    }
    return image;
}

using ImageMaker = fixture::Image (*)(int width, int height, int colours, std::uint32_t seed);

// A 16-colour picture of `mode`. Modes 1 and 3 take their colours from the
// palette registers (intensity-red-green-blue, and the 64-colour form);
// mode 7 from the colour table, a ramp from dark blue to yellow.
fixture::Bytes planar_sample(ImageMaker make, std::uint16_t mode, std::uint32_t seed) {
    const fixture::Image image = make(640, fixture::lines_of_mode(mode), 16, seed);
    fixture::PlanarRecordFields fields;
    fields.mode = mode;
    for (std::uint8_t i = 0; i < 16; ++i) {
        const auto bright = static_cast<std::uint8_t>((i & 0x08) != 0 ? 0x38 : 0x00);
        fields.palette_registers[i] =
            mode == 3 ? static_cast<std::uint8_t>(bright | (i & 0x07)) : i;
        fields.colour_table[3 * i] = static_cast<std::uint8_t>(i * 4);
        fields.colour_table[3 * i + 1] = static_cast<std::uint8_t>(i * 4);
        fields.colour_table[3 * i + 2] = static_cast<std::uint8_t>(63 - i * 4);
    }
    fields.colour_table_present = mode == 7 ? 1 : 0;
    return fixture::planar_record(fields,
                                  fixture::encode_plane_runs(fixture::stored_planes(mode, image)));
}

// 320x200 with 256 colours: a palette of red, green and blue ramps.
fixture::Bytes sample_320x200x256(ImageMaker make) {
    const fixture::Image image = make(320, 200, 256, 4);
    fixture::Bytes palette(core::PALETTE_BLOCK_BYTES);
    for (std::size_t i = 0; i < 256; ++i) {
        palette[i] = static_cast<std::uint8_t>(i & 0x3F);
        palette[256 + i] = static_cast<std::uint8_t>((i >> 2) & 0x3F);
        palette[512 + i] = static_cast<std::uint8_t>(63 - (i & 0x3F));
    }
    return fixture::record_320x200x256(palette, fixture::encode_plane_runs(image.pixels));
}

// 640x480 with 256 colours, in strips.
fixture::Bytes sample_640x480x256(ImageMaker make) {
    const fixture::Image image = make(640, 480, 256, 5);
    return fixture::record_640x480x256(fixture::sample_palette_block(),
                                       fixture::encode_strips(image));
}

// One picture of each kind the display path shows.
fixture::Bytes capture_of_each_kind(ImageMaker make) {
    return fixture::capture_file({
        planar_sample(make, 1, 1),
        planar_sample(make, 3, 2),
        planar_sample(make, 7, 3),
        sample_320x200x256(make),
        sample_640x480x256(make),
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--warm-up") == 0) {
        if (!fixture::write_file(argv[2], capture_of_each_kind(plain_image))) {
            std::fprintf(stderr, "make_samples: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples FOLDER | make_samples --warm-up FILE\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "make_samples: cannot create %s: %s\n", argv[1],
                     error.message().c_str());
        return 1;
    }
    const fixture::Bytes film = capture_of_each_kind(fixture::sample_image);
    fixture::PcxFields pcx;
    pcx.bits_per_pixel = 1;
    pcx.planes = 4;
    pcx.x_max = 639;
    pcx.y_max = 479;
    const bool written =
        fixture::write_file(folder / "FILM.CAP", film) &&
        fixture::write_file(folder / "PHOTO.PCX", fixture::pcx_header(pcx)) &&
        fixture::write_file(folder / "PHOTO.BMP", fixture::bmp_header(320, 200, 8)) &&
        fixture::write_file(folder / "SCAN.TIF", fixture::tiff_header());
    if (!written) {
        std::fprintf(stderr, "make_samples: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
