// The floor of reelview --png: the bare deflate, at the level reelview's
// PNG files use, of the very rows those files hold. Reads the PNG files
// named (taking their IDAT streams apart once, untimed), then deflates each
// file's rows on THREADS threads, each with a zlib stream of its own that it
// resets between files, and prints the wall-clock seconds that took.
// Usage: deflate_floor THREADS FILE.png...
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "png_rows.hpp"

using floors::Bytes;
using floors::LEVEL;
using floors::rows_of;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: deflate_floor THREADS FILE.png...\n");
        return 2;
    }
    const unsigned threads = static_cast<unsigned>(std::max(1, std::stoi(argv[1])));
    std::vector<Bytes> pictures(static_cast<std::size_t>(argc - 2));
    std::size_t raw = 0;
    for (std::size_t k = 0; k < pictures.size(); ++k) {
        if (!rows_of(argv[k + 2], pictures[k])) {
            std::fprintf(stderr, "deflate_floor: %s: no PNG rows to read\n", argv[k + 2]);
            return 1;
        }
        raw += pictures[k].size();
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> compressed{0};
    const auto start = std::chrono::steady_clock::now();
    {
        std::vector<std::jthread> workers;
        for (unsigned t = 0; t < threads; ++t) {
            workers.emplace_back([&] {
                z_stream z{};
                deflateInit2(&z, LEVEL, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
                Bytes out(deflateBound(&z, 4 * 1024 * 1024));
                for (std::size_t k = next++; k < pictures.size(); k = next++) {
                    deflateReset(&z);
                    z.next_in = pictures[k].data();
                    z.avail_in = static_cast<uInt>(pictures[k].size());
                    z.next_out = out.data();
                    z.avail_out = static_cast<uInt>(out.size());
                    deflate(&z, Z_FINISH);
                    compressed += z.total_out;
                }
                deflateEnd(&z);
            });
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("deflate of %zu pictures (%zu bytes to %zu) on %u threads: %.6f s\n",
                pictures.size(), raw, compressed.load(), threads, took.count());
    return 0;
}
