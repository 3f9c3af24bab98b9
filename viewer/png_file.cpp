#include "viewer/png_file.hpp"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// True for text that is UTF-8 throughout (shortest forms, no surrogates).
bool is_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        const std::size_t length = lead < 0x80   ? 1
                                   : lead < 0xC2 ? 0
                                   : lead < 0xE0 ? 2
                                   : lead < 0xF0 ? 3
                                   : lead < 0xF5 ? 4
                                                 : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        std::uint32_t code = length == 1 ? lead : lead & (0x7FU >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3FU);
        }
        const std::uint32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0;
        if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            return false;
        }
        i += length;
    }
    return true;
}

// The keywords and texts of the text chunks, in the order they are written.
std::vector<std::pair<std::string, std::string>> provenance_texts(
    const platform::sim::ScreenImage& screen, const PngProvenance& provenance, PixelShape shape,
    const platform::sim::ScreenImage& written) {
    std::vector<std::pair<std::string, std::string>> texts{
        {"Software", provenance.software},
        {"Capture file", provenance.capture},
        {"Picture",
         std::to_string(provenance.picture) + " of " + std::to_string(provenance.pictures) +
             (provenance.missing_bytes == 0
                  ? ""
                  : ", cut short: " + std::to_string(provenance.missing_bytes) + " bytes missing")},
        {"Record offset", std::to_string(provenance.record_offset)},
        {"Hardware", provenance.hardware + " (simulated PC)"},
        {"Picture mode", std::to_string(screen.width) + "x" + std::to_string(screen.height) + " " +
                             std::to_string(screen.colours.size()) + " colours"},
    };
    if (shape == PixelShape::SQUARE) {
        texts.emplace_back("Pixel shape", "square: lines repeated from " +
                                              std::to_string(screen.height) + " to " +
                                              std::to_string(written.height));
    }
    return texts;
}

// The text chunks: tEXt where the text is Latin-1 (ASCII, or bytes that
// are not UTF-8, as a file name may hold), iTXt where it is UTF-8.
std::vector<png_text> text_chunks(std::vector<std::pair<std::string, std::string>>& texts) {
    std::vector<png_text> chunks;
    for (auto& [keyword, text] : texts) {
        png_text chunk{};
        const bool ascii = std::all_of(text.begin(), text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        chunk.compression =
            ascii || !is_utf8(text) ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        chunk.key = keyword.data();
        chunk.text = text.data();
        chunk.text_length = chunk.compression == PNG_TEXT_COMPRESSION_NONE ? text.size() : 0;
        chunk.itxt_length = chunk.compression == PNG_TEXT_COMPRESSION_NONE ? 0 : text.size();
        chunks.push_back(chunk);
    }
    return chunks;
}

// What encode hands libpng, all made before the setjmp frame.
struct PngParts {
    const platform::sim::ScreenImage& screen;
    std::vector<png_color> palette;
    std::vector<png_bytep> rows;
    std::vector<png_text> texts;
    PixelAspect aspect;
};

// The whole PNG file in memory, at most some hundred kilobytes, so that the
// file on disk is written in one go. libpng reports errors through
// longjmp; this keeps the setjmp frame free of objects with destructors.
bool encode(const PngParts& parts, std::vector<std::uint8_t>& out) {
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
    // Up to 16 colours go 4 bits a pixel: libpng packs the one index a
    // byte the rows hold.
    const bool packed = parts.palette.size() <= 16;
    png_set_IHDR(png, info, static_cast<png_uint_32>(parts.screen.width),
                 static_cast<png_uint_32>(parts.screen.height), packed ? 4 : 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, parts.palette.data(), static_cast<int>(parts.palette.size()));
    png_set_pHYs(png, info, parts.aspect.across, parts.aspect.down, PNG_RESOLUTION_UNKNOWN);
    png_set_text(png, info, parts.texts.data(), static_cast<int>(parts.texts.size()));
    png_set_rows(png, info, const_cast<png_bytepp>(parts.rows.data()));
    png_write_png(png, info, packed ? PNG_TRANSFORM_PACKING : PNG_TRANSFORM_IDENTITY, nullptr);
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
            // Noted for removal before it is made, whichever thread a signal
            // reaches: a name with this process's number can only be a file
            // of this process, or one left by an earlier process of that
            // number.
            guard_.emplace(path_.string());
            descriptor_ =
                ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            error_ = descriptor_ < 0 ? errno : 0;
            if (descriptor_ < 0) {
                guard_.reset();
                if (error_ != EEXIST) {
                    break;
                }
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

platform::sim::ScreenImage square_pixels(const platform::sim::ScreenImage& screen) {
    platform::sim::ScreenImage square;
    square.width = screen.width;
    square.height = screen.width * 3 / 4;
    square.colours = screen.colours;
    const auto width = static_cast<std::size_t>(screen.width);
    square.pixels.resize(width * static_cast<std::size_t>(square.height));
    for (int y = 0; y < square.height; ++y) {
        const auto from =
            static_cast<std::size_t>((2 * y + 1) * screen.height / (2 * square.height));
        std::copy_n(screen.pixels.begin() + static_cast<std::ptrdiff_t>(from * width), width,
                    square.pixels.begin() +
                        static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width));
    }
    return square;
}

std::vector<std::uint8_t> encode_png(const platform::sim::ScreenImage& screen,
                                     const PngProvenance& provenance, PixelShape shape) {
    if (screen.width <= 0 || screen.height <= 0 || screen.colours.empty() ||
        screen.pixels.size() <
            static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height)) {
        return {};
    }
    const platform::sim::ScreenImage squared =
        shape == PixelShape::SQUARE ? square_pixels(screen) : platform::sim::ScreenImage{};
    const platform::sim::ScreenImage& written = shape == PixelShape::SQUARE ? squared : screen;
    std::vector<std::pair<std::string, std::string>> texts =
        provenance_texts(screen, provenance, shape, written);
    PngParts parts{written,
                   {},
                   {},
                   text_chunks(texts),
                   shape == PixelShape::SQUARE ? PixelAspect{1, 1}
                                               : screen_pixel_aspect(screen.width, screen.height)};
    parts.palette.reserve(written.colours.size());
    for (const platform::sim::Rgb8& colour : platform::sim::screen_palette(written)) {
        parts.palette.push_back({colour.red, colour.green, colour.blue});
    }
    // libpng reads the rows and never writes them.
    auto* pixels = const_cast<std::uint8_t*>(written.pixels.data());
    parts.rows.resize(static_cast<std::size_t>(written.height));
    for (std::size_t y = 0; y < parts.rows.size(); ++y) {
        parts.rows[y] = pixels + y * static_cast<std::size_t>(written.width);
    }
    std::vector<std::uint8_t> bytes;
    if (!encode(parts, bytes)) {
        return {};
    }
    return bytes;
}

std::string save_png(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path,
                     bool overwrite) {
    struct stat existing {};
    if (!overwrite && ::lstat(path.c_str(), &existing) == 0) {
        return exists_message();
    }
    TemporaryFile file(path);
    if (file.error() == 0 && file.write_and_close(bytes) && file.rename_to(path, overwrite)) {
        return {};
    }
    return file.error() == EEXIST ? exists_message() : std::strerror(file.error());
}

std::string write_png(const platform::sim::ScreenImage& screen, const PngProvenance& provenance,
                      PixelShape shape, const std::filesystem::path& path, bool overwrite) {
    if (screen.width <= 0 || screen.height <= 0 || screen.colours.empty()) {
        return "the screen shows no picture";
    }
    const std::vector<std::uint8_t> bytes = encode_png(screen, provenance, shape);
    return bytes.empty() ? "out of memory" : save_png(bytes, path, overwrite);
}

}  // namespace viewer
