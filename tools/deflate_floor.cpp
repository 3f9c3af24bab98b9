// The floors of reelview --png: the bare deflate, by zlib at libpng's
// default level, of the very rows its PNG files hold, or with --libdeflate
// by the library and level that reelview compresses them with; and, with
// --write DIR, that deflate with each file written as reelview writes it:
// the folder made, then for each file a look for its name, a nameless file
// made in the folder (O_TMPFILE), written whole, and linked to its name.
// Reads the PNG files named (taking their IDAT streams apart once,
// untimed), then deflates each file's rows on THREADS threads, each with a
// zlib stream (or a libdeflate compressor) of its own that it keeps from
// file to file, and prints the wall-clock seconds that took.
// Usage: deflate_floor THREADS [--libdeflate] [--write DIR] FILE.png...
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "png_rows.hpp"

using floors::Bytes;
using floors::LEVEL;
using floors::LIBDEFLATE_LEVEL;
using floors::rows_of;

namespace {

// The file as reelview writes it: DIR/NAME looked for, then made nameless,
// written whole and linked to NAME, which fails where the name is taken.
bool write_file(int folder, const std::string& name, const Bytes& bytes) {
    struct stat existing {};
    if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        return false;
    }
    const int file = ::openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (file < 0) {
        return false;
    }
    const bool written =
        ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const std::string open_file = "/proc/self/fd/" + std::to_string(file);
    const bool linked = written && ::linkat(AT_FDCWD, open_file.c_str(), folder, name.c_str(),
                                            AT_SYMLINK_FOLLOW) == 0;
    return ::close(file) == 0 && linked;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string folder_name;
    const bool libdeflate = arguments.size() > 1 && arguments[1] == "--libdeflate";
    if (libdeflate) {
        arguments.erase(arguments.begin() + 1);
    }
    if (arguments.size() > 2 && arguments[1] == "--write") {
        folder_name = arguments[2];
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    }
    if (arguments.size() < 2) {
        std::fprintf(stderr,
                     "usage: deflate_floor THREADS [--libdeflate] [--write DIR] FILE.png...\n");
        return 2;
    }
    const unsigned threads = static_cast<unsigned>(std::max(1, std::stoi(arguments[0])));
    const std::size_t count = arguments.size() - 1;
    std::vector<Bytes> pictures(count);
    std::vector<Bytes> files(folder_name.empty() ? 0 : count);
    std::vector<std::string> names(files.size());
    const std::size_t digits = std::max<std::size_t>(2, std::to_string(count).size());
    std::size_t raw = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const char* name = arguments[k + 1].c_str();
        if (!rows_of(name, pictures[k])) {
            std::fprintf(stderr, "deflate_floor: %s: no PNG rows to read\n", name);
            return 1;
        }
        raw += pictures[k].size();
        if (!files.empty()) {
            floors::whole_file(name, files[k]);
            names[k] = std::to_string(k + 1);
            names[k].insert(0, digits - std::min(digits, names[k].size()), '0');
            names[k] += ".png";
        }
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> compressed{0};
    std::atomic<bool> failed{false};
    const auto start = std::chrono::steady_clock::now();
    int folder = -1;
    if (!files.empty()) {
        ::mkdir(folder_name.c_str(), 0777);
        folder = ::open(folder_name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) {
            std::fprintf(stderr, "deflate_floor: %s: %s\n", folder_name.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    {
        std::vector<std::jthread> workers;
        for (unsigned t = 0; t < threads; ++t) {
            workers.emplace_back([&] {
                z_stream z{};
                deflateInit2(&z, LEVEL, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
                libdeflate_compressor* compressor =
                    libdeflate ? libdeflate_alloc_compressor(LIBDEFLATE_LEVEL) : nullptr;
                Bytes out(deflateBound(&z, 4 * 1024 * 1024));
                for (std::size_t k = next++; k < pictures.size(); k = next++) {
                    if (compressor != nullptr) {
                        compressed +=
                            libdeflate_zlib_compress(compressor, pictures[k].data(),
                                                     pictures[k].size(), out.data(), out.size());
                    } else {
                        deflateReset(&z);
                        z.next_in = pictures[k].data();
                        z.avail_in = static_cast<uInt>(pictures[k].size());
                        z.next_out = out.data();
                        z.avail_out = static_cast<uInt>(out.size());
                        deflate(&z, Z_FINISH);
                        compressed += z.total_out;
                    }
                    if (folder >= 0 && !write_file(folder, names[k], files[k])) {
                        failed = true;
                    }
                }
                libdeflate_free_compressor(compressor);
                deflateEnd(&z);
            });
        }
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (folder >= 0) {
        ::close(folder);
    }
    if (failed) {
        std::fprintf(stderr, "deflate_floor: %s: a file could not be written\n",
                     folder_name.c_str());
        return 1;
    }
    std::printf("%s%s of %zu pictures (%zu bytes to %zu) on %u threads: %.6f s\n",
                libdeflate ? "libdeflate" : "deflate", files.empty() ? "" : " and files",
                pictures.size(), raw, compressed.load(), threads, took.count());
    return 0;
}
