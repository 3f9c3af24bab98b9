// Shows one picture once, for instruction counts under callgrind:
//   valgrind --tool=callgrind --toggle-collect='bench::PictureShow::show()'
//       build/bin/show_once 16        (or 256)
#include <cstdio>
#include <cstring>

#include "bench/picture_show.hpp"

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "16") != 0 && std::strcmp(argv[1], "256") != 0)) {
        std::fprintf(stderr, "usage: show_once 16|256\n");
        return 2;
    }
    const bool planar = std::strcmp(argv[1], "16") == 0;
    bench::PictureShow show(planar ? bench::PictureKind::PLANAR_640X480
                                   : bench::PictureKind::COLOURS_256_320X200);
    show.show();
    std::printf("%zu pixels\n", show.pixels());
    return 0;
}
