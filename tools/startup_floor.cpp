// The floor of reelview --png on one picture: what any program that writes
// that picture's PNG file does. Takes the rows out of a PNG file reelview
// wrote (the picture decoded), deflates them with zlib at the level
// reelview's files use, and writes the stream under a temporary name that
// it renames to OUT, replacing what is there, as reelview --force does.
// Linked statically, it is timed whole by tools/bench_reelview.sh, through
// the same sh -c as reelview.
// Usage: startup_floor FILE.png OUT
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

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
    z_stream z{};
    deflateInit(&z, floors::LEVEL);
    floors::Bytes out(deflateBound(&z, rows.size()));
    z.next_in = rows.data();
    z.avail_in = static_cast<uInt>(rows.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    deflateEnd(&z);
    const std::string temporary = std::string(argv[2]) + ".new";
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (!done || file < 0 ||
        ::write(file, out.data(), z.total_out) != static_cast<ssize_t>(z.total_out) ||
        ::close(file) != 0 || std::rename(temporary.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "startup_floor: %s: not written\n", argv[2]);
        return 1;
    }
    return 0;
}
