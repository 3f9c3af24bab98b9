// The floor of reelview --png on one picture: what any program that writes
// that picture's PNG file does. Takes the rows out of a PNG file reelview
// wrote (the picture decoded), deflates them as reelview does (libdeflate,
// at reelview's level), and writes the stream under a temporary name that
// it renames to OUT, replacing what is there, as reelview --force does; into
// a new folder, as reelview --png makes one, when OUT's folder is not there.
// It is timed whole by tools/bench_reelview.sh, through the same sh -c as
// reelview, twice: linked statically (startup_floor), and linked as reelview
// is, its libraries shared (startup_floor_shared).
// Usage: startup_floor FILE.png OUT
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "png_rows.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: startup_floor FILE.png OUT\n");
        return 2;
    }
    floors::Bytes rows;
    if (!floors::rows_of(argv[1], rows)) {
        std::fprintf(stderr, "startup_floor: %s: no PNG rows to read\n", argv[1]);
        return 1;
    }
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(floors::LIBDEFLATE_LEVEL);
    floors::Bytes out(
        compressor == nullptr ? 0 : libdeflate_zlib_compress_bound(compressor, rows.size()));
    const std::size_t size = compressor == nullptr
                                 ? 0
                                 : libdeflate_zlib_compress(compressor, rows.data(), rows.size(),
                                                            out.data(), out.size());
    libdeflate_free_compressor(compressor);
    const bool done = size != 0;
    const std::string target = argv[2];
    const std::size_t slash = target.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        ::mkdir(target.substr(0, slash).c_str(), 0777);  // there already, or made
    }
    const std::string temporary = target + ".new";
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (!done || file < 0 || ::write(file, out.data(), size) != static_cast<ssize_t>(size) ||
        ::close(file) != 0 || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "startup_floor: %s: not written\n", argv[2]);
        return 1;
    }
    return 0;
}
