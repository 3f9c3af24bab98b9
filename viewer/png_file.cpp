#include "viewer/png_file.hpp"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/ending_signals.hpp"
#include "platform/sim/pc/screen_colours.hpp"

namespace viewer {

namespace {

// libpng's own handlers would print to standard error; errors come back
// through longjmp instead, and warnings are of no use to the user.
[[noreturn]] void on_png_error(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}
void on_png_warning(png_structp /*png*/, png_const_charp /*message*/) {}

void append_bytes(png_structp png, png_bytep bytes, png_size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + count);
}
void flush_nothing(png_structp /*png*/) {}

// The whole PNG file in memory, at most some hundred kilobytes, so that the
// file on disk is written in one go. libpng reports errors through
// longjmp; this keeps the setjmp frame free of objects with destructors.
bool encode(const platform::sim::ScreenImage& screen, const std::vector<png_color>& palette,
            const std::vector<png_bytep>& rows, std::vector<std::uint8_t>& out) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_bytes, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(screen.width),
                 static_cast<png_uint_32>(screen.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    const PixelAspect aspect = screen_pixel_aspect(screen.width, screen.height);
    png_set_pHYs(png, info, aspect.across, aspect.down, PNG_RESOLUTION_UNKNOWN);
    png_set_rows(png, info, const_cast<png_bytepp>(rows.data()));
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A file in the folder of `path` under a name of its own (".01.png.<process
// id>.<n>"), removed again unless it is given the final name: whatever goes
// wrong, and whatever signal ends the program, no PNG that was cut short is
// left under the final name.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::filesystem::path& path) {
        static std::atomic<unsigned> counter{0};
        std::string stem(1, '.');
        stem += path.filename().string();
        stem += '.';
        stem += std::to_string(::getpid());
        for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
            path_ = path.parent_path() / (stem + "." + std::to_string(counter++));
            const platform::host::EndingSignalsHeld held;
            descriptor_ =
                ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            error_ = descriptor_ < 0 ? errno : 0;
            if (descriptor_ >= 0) {
                guard_.emplace(path_.string());
            } else if (error_ != EEXIST) {
                break;
            }
        }
    }
    ~TemporaryFile() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        if (!renamed_ && guard_) {
            ::unlink(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // errno of what failed; 0 while all went well.
    [[nodiscard]] int error() const { return error_; }

    // Writes all of `bytes` and closes the file; false with error() set on
    // failure (a full disk: ENOSPC).
    bool write_and_close(const std::vector<std::uint8_t>& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                error_ = put < 0 ? errno : ENOSPC;
                return false;
            }
            done += static_cast<std::size_t>(put);
        }
        const int descriptor = descriptor_;
        descriptor_ = -1;
        if (::close(descriptor) != 0) {
            error_ = errno;
            return false;
        }
        return true;
    }

    // Gives the file the name `path`. Replacing a file replaces its
    // directory entry, never the file a symbolic link there points to;
    // with `overwrite` false an existing entry is left alone (EEXIST).
    bool rename_to(const std::filesystem::path& path, bool overwrite) {
        int done = overwrite ? ::rename(path_.c_str(), path.c_str())
                             : ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, path.c_str(),
                                           RENAME_NOREPLACE);
        if (done != 0 && !overwrite && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the exclusive rename: a new link fails
            // the same way when the name is taken.
            done = ::link(path_.c_str(), path.c_str());
            if (done == 0) {
                ::unlink(path_.c_str());
            }
        }
        if (done != 0) {
            error_ = errno;
            return false;
        }
        renamed_ = true;
        return true;
    }

  private:
    std::filesystem::path path_;
    std::optional<platform::host::RemovedIfInterrupted> guard_;
    int descriptor_ = -1;
    int error_ = 0;
    bool renamed_ = false;
};

std::string exists_message() {
    return "exists (give --force to overwrite it)";
}

}  // namespace

PixelAspect screen_pixel_aspect(int width, int height) {
    // A pixel is 4/width wide and 3/height high; pixels per unit are the
    // inverses, scaled to whole numbers and reduced.
    auto across = static_cast<std::uint32_t>(3 * width);
    auto down = static_cast<std::uint32_t>(4 * height);
    const std::uint32_t divisor = std::gcd(across, down);
    return {across / divisor, down / divisor};
}

std::string write_png(const platform::sim::ScreenImage& screen, const std::filesystem::path& path,
                      bool overwrite) {
    if (screen.width <= 0 || screen.height <= 0 || screen.colours.empty()) {
        return "the screen shows no picture";
    }
    struct stat existing {};
    if (!overwrite && ::lstat(path.c_str(), &existing) == 0) {
        return exists_message();
    }
    std::vector<png_color> palette;
    palette.reserve(screen.colours.size());
    for (const platform::sim::Rgb8& colour : platform::sim::screen_palette(screen)) {
        palette.push_back({colour.red, colour.green, colour.blue});
    }
    std::vector<std::uint8_t> pixels = screen.pixels;
    std::vector<png_bytep> rows(static_cast<std::size_t>(screen.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = pixels.data() + y * static_cast<std::size_t>(screen.width);
    }
    std::vector<std::uint8_t> bytes;
    if (!encode(screen, palette, rows, bytes)) {
        return "out of memory";
    }
    TemporaryFile file(path);
    if (file.error() == 0 && file.write_and_close(bytes) && file.rename_to(path, overwrite)) {
        return {};
    }
    return file.error() == EEXIST ? exists_message() : std::strerror(file.error());
}

}  // namespace viewer
