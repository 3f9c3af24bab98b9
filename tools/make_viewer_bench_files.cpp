// Writes the files of the viewer benchmark into a folder: TEN.CAP with ten
// 640x480 256-colour pictures, and the same ten pictures as 8-bit PCX files
// 01.pcx to 10.pcx, for a PNG converter to turn into PNGs. With --long, the
// two long captures of the memory measurement instead: SMALL.CAP, 6,000
// records of 128 bytes (headers without picture data), and LONG.CAP, 2,000
// real pictures of the four kinds a VGA shows. With --kinds N, one capture
// of N pictures of each kind the ATI card shows (K640X200.CAP, K640X350.CAP,
// K640X480.CAP, K320X256.CAP, K640X256.CAP), for the throughput figures.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/picture_kinds.hpp"
#include "fixtures/fixtures.hpp"
#include "fixtures/picture_encoder.hpp"
#include "fixtures/strip_encoder.hpp"

namespace {

using fixture::Bytes;

constexpr int PICTURES = 10;
constexpr int SMALL_RECORDS = 6000;
constexpr int LONG_PICTURES = 2000;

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

// One record of each kind, in the order of the --kinds captures' names.
std::vector<std::pair<std::string, Bytes>> one_record_of_each_kind() {
    std::vector<std::pair<std::string, Bytes>> kinds;
    for (const auto& [name, mode] : {std::pair{"K640X200", core::KIND_640X200X16},
                                     std::pair{"K640X350", core::KIND_640X350X16},
                                     std::pair{"K640X480", core::KIND_640X480}}) {
        const fixture::Image image =
            fixture::sample_image(640, fixture::lines_of_mode(mode), 16, mode);
        fixture::PlanarRecordFields fields;
        fields.mode = mode;
        kinds.emplace_back(
            name, fixture::planar_record(
                      fields, fixture::encode_plane_runs(fixture::stored_planes(mode, image))));
    }
    const fixture::Image image_320 = fixture::sample_image(320, 200, 256, 4);
    kinds.emplace_back("K320X256",
                       fixture::record_320x200x256(fixture::sample_palette_block(),
                                                   fixture::encode_plane_runs(image_320.pixels)));
    const fixture::Image image_640 = fixture::sample_image(640, 480, 256, 100);
    kinds.emplace_back("K640X256", fixture::record_640x480x256(fixture::sample_palette_block(),
                                                               fixture::encode_strips(image_640)));
    return kinds;
}

bool write_kind_captures(const std::filesystem::path& folder, int pictures) {
    bool written = true;
    for (const auto& [name, record] : one_record_of_each_kind()) {
        Bytes capture;
        capture.reserve(record.size() * static_cast<std::size_t>(pictures));
        for (int k = 0; k < pictures; ++k) {
            capture.insert(capture.end(), record.begin(), record.end());
        }
        written = written && fixture::write_file(folder / (name + ".CAP"), capture);
    }
    return written;
}

bool write_long_captures(const std::filesystem::path& folder) {
    Bytes small;
    for (int k = 0; k < SMALL_RECORDS; ++k) {
        const Bytes record =
            fixture::picture_record(core::SIGNATURE_MODE_WORD, core::KIND_640X480, 128);
        small.insert(small.end(), record.begin(), record.end());
    }
    // One picture of each kind, repeated: the pictures differ little, the
    // run is long.
    std::vector<Bytes> kinds;
    for (const std::uint16_t mode :
         {core::KIND_640X200X16, core::KIND_640X350X16, core::KIND_640X480}) {
        const fixture::Image image =
            fixture::sample_image(640, fixture::lines_of_mode(mode), 16, mode);
        fixture::PlanarRecordFields fields;
        fields.mode = mode;
        kinds.push_back(fixture::planar_record(
            fields, fixture::encode_plane_runs(fixture::stored_planes(mode, image))));
    }
    const fixture::Image image_256 = fixture::sample_image(320, 200, 256, 4);
    kinds.push_back(fixture::record_320x200x256(fixture::sample_palette_block(),
                                                fixture::encode_plane_runs(image_256.pixels)));
    Bytes long_capture;
    for (int k = 0; k < LONG_PICTURES; ++k) {
        const Bytes& record = kinds[static_cast<std::size_t>(k) % kinds.size()];
        long_capture.insert(long_capture.end(), record.begin(), record.end());
    }
    return fixture::write_file(folder / "SMALL.CAP", small) &&
           fixture::write_file(folder / "LONG.CAP", long_capture);
}

}  // namespace

int main(int argc, char** argv) {
    const bool long_captures = argc == 3 && std::string(argv[1]) == "--long";
    const bool kind_captures = argc == 4 && std::string(argv[1]) == "--kinds";
    if (argc != 2 && !long_captures && !kind_captures) {
        std::fprintf(stderr, "usage: make_viewer_bench_files [--long | --kinds N] FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[argc - 1];
    std::filesystem::create_directories(folder);
    if (kind_captures) {
        if (!write_kind_captures(folder, std::stoi(argv[2]))) {
            std::fprintf(stderr, "make_viewer_bench_files: cannot write into %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (long_captures) {
        if (!write_long_captures(folder)) {
            std::fprintf(stderr, "make_viewer_bench_files: cannot write into %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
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
