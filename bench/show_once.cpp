// Shows one picture once, for instruction counts under callgrind:
//   valgrind --tool=callgrind --toggle-collect='bench::PictureShow::show()'
//       build/bin/show_once 16        (or 256, ati, hires)
#include <cstdio>
#include <cstring>

#include "bench/picture_show.hpp"

namespace {

struct NamedKind {
    const char* name;
    bench::PictureKind kind;
};

// The usage line in main() repeats these names by hand, so a new entry has to be added there too.
constexpr NamedKind KINDS[] = {
    {"16", bench::PictureKind::PLANAR_640X480},
    {"256", bench::PictureKind::COLOURS_256_320X200},
    {"ati", bench::PictureKind::WIDE_256_ATI},
    {"hires", bench::PictureKind::WIDE_256_HIRES},
};

}  // namespace

// argc is tested before argv[1] is touched. A missing, extra or unknown argument matches no entry
// and ends at the usage line with status 2.
int main(int argc, char** argv) {
    for (const NamedKind& named : KINDS) {
        if (argc == 2 && std::strcmp(argv[1], named.name) == 0) {
            bench::PictureShow show(named.kind);
            show.show();
            std::printf("%zu pixels\n", show.pixels());
            return 0;
        }
    }
    std::fprintf(stderr, "usage: show_once 16|256|ati|hires\n");
    return 2;
}
