// Writes a folder of sample files to try the programs on: a capture file
// with one record of each kind, and the first bytes of the other picture
// formats the type report knows.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/fixtures.hpp"

namespace {

bool write_file(const std::filesystem::path& path, const fixture::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples FOLDER\n");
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
    const fixture::Bytes film = fixture::capture_file({
        fixture::picture_record(0xC184, 1, 4000, 1),
        fixture::picture_record(0xC184, 3, 6000, 2),
        fixture::picture_record(0xC184, 7, 9000, 3),
        fixture::picture_record(0xC185, 0, 12000, 4),
        fixture::picture_record(0xC186, 0, 30000, 5),
    });
    fixture::PcxFields pcx;
    pcx.bits_per_pixel = 1;
    pcx.planes = 4;
    pcx.x_max = 639;
    pcx.y_max = 479;
    const bool written = write_file(folder / "FILM.CAP", film) &&
                         write_file(folder / "PHOTO.PCX", fixture::pcx_header(pcx)) &&
                         write_file(folder / "PHOTO.BMP", fixture::bmp_header(320, 200, 8)) &&
                         write_file(folder / "SCAN.TIF", fixture::tiff_header());
    if (!written) {
        std::fprintf(stderr, "make_samples: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
