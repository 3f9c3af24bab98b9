// Writes the seed corpus of every fuzz target, made by the fixture builders:
// make_fuzz_seeds FOLDER makes FOLDER/<target>/<seed>.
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

// One corpus file: the name becomes the file name in the target's folder, and the bytes are the
// whole input in the layout that target takes apart.
struct Seed {
    std::string name;
    Bytes bytes;
};

std::vector<Seed> type_report_seeds() {
    // PCX maxima are inclusive, so with minima of 0 these fields give 640x350, and one bit in each
    // of four planes gives 16 colours.
    fixture::PcxFields pcx;
    pcx.bits_per_pixel = 1;
    pcx.planes = 4;
    pcx.x_max = 639;
    pcx.y_max = 349;
    return {
        {"capture", fixture::capture_file({fixture::picture_record(0xC184, 3, 300),
                                           fixture::picture_record(0xC185, 0, 200),
                                           fixture::picture_record(0xC186, 0, 200)})},
        {"halvex", fixture::halvex_file({{0x0100, 0x0013}, {0x0200, 0x0411}}, 2)},
        {"pcx", fixture::pcx_header(pcx)},
        {"bmp", fixture::bmp_header(320, 200, 8)},
        {"bmp_core", fixture::bmp_header(640, 350, 4, true)},
        {"tiff", fixture::tiff_header(true)},
        {"pc_vistaloom", fixture::pc_vistaloom_header(4)},
    };
}

// Five bytes per record: signature choice, mode, 24-bit size.
std::vector<Seed> record_loop_seeds() {
    // With the size read low byte first, the first record of "three" is signature choice 0, mode 3
    // and 0x2C 0x01 0x00, or 300 bytes. "zero_size" puts a record of size 0 ahead of one of 128,
    // and "pcx_after" has choice 3 between two others, so that the loop has a record to meet after
    // it.
    return {
        {"three", {0, 3, 0x2C, 0x01, 0, 1, 0, 0, 2, 0, 2, 0, 0x10, 0x01, 0}},
        {"zero_size", {0, 7, 0, 0, 0, 1, 0, 0x80, 0, 0}},
        {"pcx_after", {0, 1, 0, 1, 0, 3, 0, 0x80, 0, 0, 1, 0, 0, 1, 0}},
    };
}

// The answers to the overwrite prompts, then records as above.
std::vector<Seed> split_records_seeds() {
    std::vector<Seed> seeds;
    for (const int answers : {0x00, 0x01, 0xFF}) {
        // The seed is a copy because it is changed here: the answer byte goes in front, which
        // moves the records up by one, and its decimal value joins the name, as in "three_255".
        // Three answers over three sequences make nine seeds.
        for (Seed seed : record_loop_seeds()) {
            seed.bytes.insert(seed.bytes.begin(), static_cast<std::uint8_t>(answers));
            seed.name += '_';
            seed.name += std::to_string(answers);
            seeds.push_back(seed);
        }
    }
    return seeds;
}

std::vector<Seed> split_names_seeds() {
    const auto text = [](const std::string& name) { return Bytes(name.begin(), name.end()); };
    // "long" has parts of 12 and 11 characters, beyond the 8 of a DOS base name. In "code_page"
    // the hex escapes end at the 't' and at the backslash, neither being a hex digit, so the bytes
    // are 82 74 82 5C 9A.
    return {
        {"relative", text("pics\\holiday")},    {"drive", text("c:\\pics\\old\\x")},
        {"dots", text("..\\pics\\.\\a.b")},     {"long", text("abcdefghijkl\\mnopqrstuvw\\xyz")},
        {"code_page", text("\x82t\x82\\\x9A")},
    };
}

// Four choice bytes (machine, kind, palette seed, flags), then picture data.
std::vector<Seed> display_seeds() {
    // The target multiplies 0x13 by 1, 2, 3 and so on, cut to a byte, for the palette registers:
    // 0x13, 0x26, 0x39. The flags 0x01 put 1 into the colour table byte and leave bit 0x80 clear,
    // so the file holds a single record.
    const auto seed = [](std::uint8_t machine, std::uint8_t kind, const Bytes& picture_data) {
        Bytes bytes{machine, kind, 0x13, 0x01};
        bytes.insert(bytes.end(), picture_data.begin(), picture_data.end());
        return bytes;
    };
    const auto planes = [](std::uint16_t mode) {
        const fixture::Image image =
            fixture::sample_image(640, fixture::lines_of_mode(mode), 16, mode);
        return fixture::encode_plane_runs(fixture::stored_planes(mode, image));
    };
    const fixture::Image small = fixture::sample_image(320, 200, 256, 5);
    const fixture::Image wide = fixture::sample_image(640, 480, 256, 6);
    // Positions in ALL_PROFILES, as the second argument of seed() is a position in PICTURE_KINDS.
    // The target takes both modulo the table size, so after a change in either table's order the
    // seeds still run but may reach another machine or kind than their names say.
    constexpr std::uint8_t VGA = 0;
    constexpr std::uint8_t ATI = 2;
    constexpr std::uint8_t GENOA = 3;
    constexpr std::uint8_t HIRES = 4;
    return {
        {"vga_640x200", seed(VGA, 0, planes(1))},
        {"vga_640x350", seed(VGA, 1, planes(3))},
        {"vga_640x480", seed(VGA, 2, planes(7))},
        {"vga_320x200", seed(VGA, 4, fixture::encode_plane_runs(small.pixels))},
        {"ati_wide", seed(ATI, 5, fixture::encode_strips(wide))},
        {"genoa_wide", seed(GENOA, 5, fixture::encode_strips(wide))},
        {"hires_wide", seed(HIRES, 5, fixture::encode_strips(wide))},
    };
}

// Entry query, open status, depth, second record; then strip data.
std::vector<Seed> adapter_interface_seeds() {
    const Bytes strips = fixture::encode_strips(fixture::sample_image(640, 480, 256, 7));
    const auto seed = [&](std::uint8_t answers, std::uint8_t open, std::uint8_t depth) {
        // The final 1 makes the target store the record twice, so the second picture meets the
        // adapter as the first one left it.
        Bytes bytes{answers, open, depth, 1};
        bytes.insert(bytes.end(), strips.begin(), strips.end());
        return bytes;
    };
    // The last three seeds each differ from "opens" in one choice byte alone: the depth, the open
    // status or the entry query.
    return {
        {"opens", seed(1, 0, 8)},
        {"depth_4", seed(1, 0, 4)},
        {"open_fails", seed(1, 1, 8)},
        {"no_entry", seed(0, 0, 8)},
    };
}

// The kind, then the body: palette and reserved blocks, PlaneRunData.
std::vector<Seed> planar_decoder_seeds() {
    // The choice and the kind must belong together: the kind's block sizes fix where the run data
    // start, and the target finds the kind again from the choice. The choice counts only the kinds
    // the planar decoder takes, so 320x200 is 3 here but 4 in display_seeds.
    const auto seed = [](std::uint8_t choice, const PictureKind& kind, const Bytes& picture_data) {
        Bytes bytes{choice};
        // Growing the vector keeps the choice byte and fills the palette and reserved blocks with
        // zeros.
        bytes.resize(1 + kind.palette_bytes + kind.reserved_bytes, 0);
        bytes.insert(bytes.end(), picture_data.begin(), picture_data.end());
        return bytes;
    };
    const auto planes = [](std::uint16_t mode) {
        return fixture::encode_plane_runs(fixture::stored_planes(
            mode, fixture::sample_image(640, fixture::lines_of_mode(mode), 16, mode)));
    };
    const fixture::Image chained = fixture::sample_image(320, 200, 256, 9);
    return {
        {"640x200", seed(0, fixture::kind_of_mode(1), planes(1))},
        {"640x350", seed(1, fixture::kind_of_mode(3), planes(3))},
        {"640x480", seed(2, fixture::kind_of_mode(7), planes(7))},
        {"320x200", seed(3, *find_picture_kind(SIGNATURE_320X200X256, 0),
                         fixture::encode_plane_runs(chained.pixels))},
    };
}

// The machine (ATI, Genoa, adapter interface), then the body: palette and
// reserved blocks, StripRunData.
std::vector<Seed> strip_decoder_seeds() {
    const Bytes record = fixture::record_640x480x256(
        fixture::sample_palette_block(),
        fixture::encode_strips(fixture::sample_image(640, 480, 256, 12)));
    const auto seed = [&](std::uint8_t machine) {
        Bytes bytes{machine};
        // Drops the 128-byte record header, so that the palette block comes directly after the
        // machine byte.
        bytes.insert(bytes.end(), record.begin() + 128, record.end());
        return bytes;
    };
    return {{"ati", seed(0)}, {"genoa", seed(1)}, {"hires", seed(2)}};
}

// Whole files: a capture of each kind of picture, and files the display
// path refuses or stops in (also the bad inputs the desktop loaders are
// tested with).
std::vector<Seed> picture_file_seeds() {
    const auto planar = [](std::uint16_t mode) {
        fixture::PlanarRecordFields fields;
        fields.mode = mode;
        const fixture::Image image =
            fixture::sample_image(640, fixture::lines_of_mode(mode), 16, mode);
        return fixture::planar_record(
            fields, fixture::encode_plane_runs(fixture::stored_planes(mode, image)));
    };
    const Bytes small = fixture::record_320x200x256(
        fixture::sample_palette_block(),
        fixture::encode_plane_runs(fixture::sample_image(320, 200, 256, 5).pixels));
    const Bytes wide = fixture::record_640x480x256(
        fixture::sample_palette_block(),
        fixture::encode_strips(fixture::sample_image(640, 480, 256, 6)));
    const Bytes capture = fixture::capture_file({planar(1), planar(3), planar(7), small, wide});
    // Only the tail is cut off and the header stays as it was, so the strip data end before the
    // picture is complete.
    Bytes cut_strips = wide;
    cut_strips.resize(wide.size() / 3);
    Bytes garbage_runs = planar(3);
    // Starting at 200 leaves the 128-byte header intact, so the file still passes as a picture and
    // the damage lies behind it. Every seventh byte is replaced by a value that depends on its
    // position alone, the same on each run: 200 * 31 = 6,200 is cut to 0x38, and 207 * 31 = 6,417
    // to 0x11.
    for (std::size_t i = 200; i < garbage_runs.size(); i += 7) {
        garbage_runs[i] = static_cast<std::uint8_t>(i * 31);
    }
    fixture::PcxFields pcx;
    pcx.x_max = 639;
    pcx.y_max = 479;
    // The target takes hardware and pixel shape from the file's size, so a change in a seed's
    // length also changes how it is shown. The 127 bytes of "bad_short", one less than a header,
    // give hardware 127 % 6 = 1 and, as 127 / 6 = 21 is odd, square pixels. "bad_huge_size" states
    // the largest 24-bit size with no body behind it.
    return {
        {"capture", capture},
        {"picture_640x350", planar(3)},
        {"picture_wide", wide},
        {"bad_cut_capture", Bytes(capture.begin(), capture.begin() + capture.size() / 2)},
        {"bad_cut_strips", cut_strips},
        {"bad_garbage_runs", garbage_runs},
        {"bad_huge_size", fixture::picture_header(SIGNATURE_MODE_WORD, 3, 0xFFFFFF)},
        {"bad_header_only", fixture::picture_header(SIGNATURE_320X200X256, 0, 128)},
        {"bad_short", Bytes(127, 0x41)},
        {"bad_empty", {}},
        {"bad_pcx", fixture::pcx_header(pcx)},
    };
}

// Makes missing parent folders too, and accepts a folder that is already there. It stops at the
// first file that cannot be written; those written before it stay.
bool write_seeds(const std::filesystem::path& folder, const std::vector<Seed>& seeds) {
    std::filesystem::create_directories(folder);
    for (const Seed& seed : seeds) {
        if (!fixture::write_file(folder / seed.name, seed.bytes)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // Each folder name is the target's name without "_fuzz". The && chain ends at the first
    // failure, so the folders after it are neither built nor written, and the program returns 1; a
    // wrong argument count returns 2.
    const bool written = write_seeds(folder / "type_report", type_report_seeds()) &&
                         write_seeds(folder / "record_loop", record_loop_seeds()) &&
                         write_seeds(folder / "split_records", split_records_seeds()) &&
                         write_seeds(folder / "split_names", split_names_seeds()) &&
                         write_seeds(folder / "display", display_seeds()) &&
                         write_seeds(folder / "adapter_interface", adapter_interface_seeds()) &&
                         write_seeds(folder / "planar_decoder", planar_decoder_seeds()) &&
                         write_seeds(folder / "strip_decoder", strip_decoder_seeds()) &&
                         write_seeds(folder / "picture_file", picture_file_seeds());
    if (!written) {
        std::fprintf(stderr, "make_fuzz_seeds: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
