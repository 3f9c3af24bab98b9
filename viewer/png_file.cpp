#include "viewer/png_file.hpp"

#include <fcntl.h>
#include <libdeflate.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/ending_signals.hpp"
#include "platform/host/shown_names.hpp"
#include "platform/host/utf8_text.hpp"
#include "platform/host/write_all.hpp"
#include "platform/sim/pc/screen_colours.hpp"
#include "platform/sim/pc/square_pixels.hpp"
#include "viewer/png_compression.hpp"
#include "viewer/png_handlers.hpp"

namespace viewer {

namespace {

void append_bytes(png_structp png, png_bytep bytes, png_size_t count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + count);
}
void flush_nothing(png_structp /*png*/) {}

// The keywords and texts of the text chunks, in the order they are written.
std::vector<std::pair<std::string, std::string>> provenance_texts(
    const platform::sim::ScreenImage& screen, const PngProvenance& provenance, PixelShape shape,
    int written_height) {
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
                                              std::to_string(written_height));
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
        chunk.compression = ascii || !platform::host::is_utf8(text) ? PNG_TEXT_COMPRESSION_NONE
                                                                    : PNG_ITXT_COMPRESSION_NONE;
        chunk.key = keyword.data();
        chunk.text = text.data();
        chunk.text_length = chunk.compression == PNG_TEXT_COMPRESSION_NONE ? text.size() : 0;
        chunk.itxt_length = chunk.compression == PNG_TEXT_COMPRESSION_NONE ? 0 : text.size();
        chunks.push_back(chunk);
    }
    return chunks;
}

// The image data of a screen before it is compressed: each row as the file
// holds it after its filter byte (none: libpng's choice for a palette). Up
// to 16 colours 4 bits a pixel, the left one in the high half of a byte;
// more colours a byte each, as the screen holds them. With square pixels a
// line may stand for several rows.
void fill_image_data(const platform::sim::ScreenReading& screen, int height, PixelShape shape,
                     bool packed, std::vector<std::uint8_t>& image) {
    const platform::sim::ScreenImage& shown = screen.outline();
    const auto width = static_cast<std::size_t>(shown.width);
    const std::size_t row_bytes = packed ? (width + 1) / 2 : width;
    image.resize(static_cast<std::size_t>(height) * (1 + row_bytes));
    std::uint8_t* row = image.data();
    int made = -1;  // the line the row before holds
    for (int y = 0; y < height; ++y, row += 1 + row_bytes) {
        const int line =
            shape == PixelShape::SQUARE
                ? static_cast<int>(platform::sim::square_line_source(y, shown.height, height))
                : y;
        row[0] = PNG_FILTER_VALUE_NONE;
        if (line == made) {
            std::memcpy(row + 1, row - row_bytes, row_bytes);
        } else if (packed) {
            screen.packed_line(line, row + 1);
        } else {
            std::memcpy(row + 1, shown.pixels.data() + static_cast<std::size_t>(line) * width,
                        row_bytes);
        }
        made = line;
    }
}

// What encode hands libpng, all made before the setjmp frame.
struct PngParts {
    int width;
    int height;
    bool packed;  // 4 bits a pixel
    std::vector<png_color> palette;
    std::span<const std::uint8_t> image_data;  // compressed, as a zlib stream
    std::vector<png_text> texts;
    PixelAspect aspect;
};

constexpr png_byte IMAGE_DATA_CHUNK[] = "IDAT";
constexpr png_byte END_CHUNK[] = "IEND";

// The whole PNG file in memory, at most some hundred kilobytes, so that the
// file on disk is written in one go. libpng reports errors through
// longjmp; this keeps the setjmp frame free of objects with destructors.
// libpng takes its memory from `blocks`.
bool encode_parts(const PngParts& parts, std::vector<std::uint8_t>& out, void* blocks,
                  png_malloc_ptr take, png_free_ptr give_back) {
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, on_png_error,
                                                on_png_warning, blocks, take, give_back);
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
    png_set_IHDR(png, info, static_cast<png_uint_32>(parts.width),
                 static_cast<png_uint_32>(parts.height), parts.packed ? 4 : 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, parts.palette.data(), static_cast<int>(parts.palette.size()));
    png_set_pHYs(png, info, parts.aspect.across, parts.aspect.down, PNG_RESOLUTION_UNKNOWN);
    png_set_text(png, info, parts.texts.data(), static_cast<int>(parts.texts.size()));
    png_write_info(png, info);
    // The image data in chunks of the size libpng gives its own; every
    // text went before it, so the end chunk is all that follows.
    const std::size_t chunk_bytes = png_get_compression_buffer_size(png);
    for (std::size_t at = 0; at < parts.image_data.size(); at += chunk_bytes) {
        png_write_chunk(png, IMAGE_DATA_CHUNK, parts.image_data.data() + at,
                        std::min(chunk_bytes, parts.image_data.size() - at));
    }
    png_write_chunk(png, END_CHUNK, nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// A file in `folder` (shown as `shown_folder`) that nothing can see until
// it is given its final name: whatever goes wrong, and whatever signal ends
// the program, no PNG that was cut short is left under the final name. It
// is made nameless where the system can (O_TMPFILE) and a name is all it
// needs, and linked to its name when done; otherwise, and where it may
// replace a file, it is made under a name of its own (".01.png.<process
// id>.<n>" for 01.png), removed again unless renamed.
class TemporaryFile {
  public:
    TemporaryFile(int folder, const std::filesystem::path& shown_folder, const std::string& name,
                  bool overwrite)
        : folder_(folder) {
        if (!overwrite && nameless_files_linkable()) {
            descriptor_ = ::openat(folder_, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
            if (descriptor_ >= 0) {
                nameless_ = true;
                return;
            }
        }
        static std::atomic<unsigned> counter{0};
        std::string stem(1, '.');
        stem += name;
        stem += '.';
        stem += std::to_string(::getpid());
        for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
            name_ = stem + "." + std::to_string(counter++);
            // Noted for removal before it is made, whichever thread a signal
            // reaches: a name with this process's number can only be a file
            // of this process, or one left by an earlier process of that
            // number.
            guard_.emplace((shown_folder / name_).string());
            {
                const platform::host::FileBeingMade making;
                if (making.too_late()) {
                    guard_.reset();
                    error_ = EINTR;
                    break;
                }
                descriptor_ = ::openat(folder_, name_.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
                error_ = descriptor_ < 0 ? errno : 0;
            }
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
            ::unlinkat(folder_, name_.c_str(), 0);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // errno of what failed; 0 while all went well.
    [[nodiscard]] int error() const { return error_; }

    // Writes all of `bytes`; false with error() set on failure (a full
    // disk: ENOSPC).
    bool write(std::span<const std::uint8_t> bytes) {
        error_ = platform::host::write_all(descriptor_, bytes).error;
        return error_ == 0;
    }

    // Gives the file the name `name` in its folder and closes it. Replacing
    // a file replaces its directory entry, never the file a symbolic link
    // there points to; with `overwrite` false an existing entry is left
    // alone (EEXIST). False with error() set on failure.
    bool publish_as(const std::string& name, bool overwrite) {
        if (nameless_) {
            // The file, open, is linked to its name; the link fails where
            // the name is taken, as an exclusive rename does.
            const std::string open_file = "/proc/self/fd/" + std::to_string(descriptor_);
            if (::linkat(AT_FDCWD, open_file.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) !=
                0) {
                error_ = errno;
                return false;
            }
            renamed_ = true;
            if (!close()) {
                ::unlinkat(folder_, name.c_str(), 0);
                return false;
            }
            return true;
        }
        return close() && rename_to(name, overwrite);
    }

    // After the last write: a named file is closed, so that what its
    // closing finds (a full disk, on some file systems) is known before its
    // turn to be named; a nameless one stays open until it is linked.
    bool end_writing() { return nameless_ || close(); }

  private:
    // Closes the file, once; false with error() set on failure.
    bool close() {
        if (descriptor_ < 0) {
            return true;
        }
        const int descriptor = descriptor_;
        descriptor_ = -1;
        if (::close(descriptor) != 0) {
            error_ = errno;
            return false;
        }
        return true;
    }

    // Whether a nameless file can be given a name: through its entry in
    // /proc, which any process may link from.
    static bool nameless_files_linkable() {
        static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
        return linkable;
    }

    bool rename_to(const std::string& name, bool overwrite) {
        int done = overwrite ? ::renameat(folder_, name_.c_str(), folder_, name.c_str())
                             : ::renameat2(folder_, name_.c_str(), folder_, name.c_str(),
                                           RENAME_NOREPLACE);
        if (done != 0 && !overwrite && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the exclusive rename: a new link fails
            // the same way when the name is taken.
            done = ::linkat(folder_, name_.c_str(), folder_, name.c_str(), 0);
            if (done == 0) {
                ::unlinkat(folder_, name_.c_str(), 0);
            }
        }
        if (done != 0) {
            error_ = errno;
            return false;
        }
        renamed_ = true;
        return true;
    }

    int folder_;
    std::string name_;
    std::optional<platform::host::RemovedIfInterrupted> guard_;
    int descriptor_ = -1;
    int error_ = 0;
    bool nameless_ = false;  // made with O_TMPFILE
    bool renamed_ = false;
};

namespace {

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

// libpng's memory, kept from one picture to the next: each
// picture asks for the same few blocks, which come back unchanged.
struct PngEncoder::Blocks {
    std::vector<std::pair<png_alloc_size_t, void*>> free;

    Blocks() = default;
    ~Blocks() {
        for (const auto& block : free) {
            std::free(block.second);
        }
    }
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;

    static png_voidp take(png_structp png, png_alloc_size_t size) {
        auto& kept = static_cast<Blocks*>(png_get_mem_ptr(png))->free;
        const auto found = std::find_if(kept.begin(), kept.end(),
                                        [size](const auto& block) { return block.first == size; });
        if (found == kept.end()) {
            // Its size goes before it, so that it can be kept when it comes back.
            auto* block = static_cast<png_alloc_size_t*>(std::malloc(size + sizeof size * 2));
            if (block == nullptr) {
                return nullptr;
            }
            *block = size;
            return block + 2;
        }
        void* block = found->second;
        kept.erase(found);
        return static_cast<png_alloc_size_t*>(block) + 2;
    }
    static void give_back(png_structp png, png_voidp pointer) {
        if (pointer == nullptr) {
            return;
        }
        auto* block = static_cast<png_alloc_size_t*>(pointer) - 2;
        auto& kept = static_cast<Blocks*>(png_get_mem_ptr(png))->free;
        try {
            kept.emplace_back(*block, block);
        } catch (const std::bad_alloc&) {
            std::free(block);
        }
    }
};

void PngEncoder::FreeCompressor::operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
}

PngEncoder::PngEncoder() : blocks_(std::make_unique<Blocks>()) {}
PngEncoder::~PngEncoder() = default;

const std::vector<std::uint8_t>& PngEncoder::encode(const platform::sim::ScreenReading& reading,
                                                    const PngProvenance& provenance,
                                                    PixelShape shape) {
    out_.clear();
    const platform::sim::ScreenImage& screen = reading.outline();
    if (screen.width <= 0 || screen.height <= 0 || screen.colours.empty() || !reading.whole()) {
        return out_;
    }
    const int height =
        shape == PixelShape::SQUARE ? platform::sim::square_height(screen.width) : screen.height;
    std::vector<std::pair<std::string, std::string>> texts =
        provenance_texts(screen, provenance, shape, height);
    const bool packed = screen.colours.size() <= 16;
    if (!compressor_) {
        compressor_.reset(libdeflate_alloc_compressor(COMPRESSION_LEVEL));
        if (!compressor_) {
            return out_;
        }
    }
    try {
        fill_image_data(reading, height, shape, packed, image_data_);
        compressed_.resize(libdeflate_zlib_compress_bound(compressor_.get(), image_data_.size()));
    } catch (const std::bad_alloc&) {
        return out_;
    }
    compressed_.resize(libdeflate_zlib_compress(compressor_.get(), image_data_.data(),
                                                image_data_.size(), compressed_.data(),
                                                compressed_.size()));
    if (compressed_.empty()) {
        return out_;
    }
    PngParts parts{screen.width,
                   height,
                   packed,
                   {},
                   compressed_,
                   text_chunks(texts),
                   shape == PixelShape::SQUARE ? PixelAspect{1, 1}
                                               : screen_pixel_aspect(screen.width, screen.height)};
    parts.palette.reserve(screen.colours.size());
    for (const platform::sim::Rgb8& colour : platform::sim::screen_palette(screen)) {
        parts.palette.push_back({colour.red, colour.green, colour.blue});
    }
    if (!encode_parts(parts, out_, blocks_.get(), Blocks::take, Blocks::give_back)) {
        out_.clear();
    }
    return out_;
}

PngFolder::~PngFolder() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

namespace {

// Opens the folder `name` beneath `parent`, making it where it is missing,
// without following a link there.
int open_beneath(int parent, const std::filesystem::path& name, const std::filesystem::path& shown,
                 std::string& error) {
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
        error = platform::host::shown_name(shown.string()) + ": " + std::strerror(errno);
        return -1;
    }
    const int descriptor =
        ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        struct stat entry {};
        const bool link = ::fstatat(parent, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISLNK(entry.st_mode);
        error = platform::host::shown_name(shown.string()) + ": " +
                (link ? "is a symbolic link, which --png does not follow" : std::strerror(errno));
    }
    return descriptor;
}

// Opens `path` as its name says, links and all, making the folders of it
// that are missing; those are opened without following a link.
int open_or_make(const std::filesystem::path& path, std::string& error) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0 || errno != ENOENT || !path.has_relative_path()) {
        if (descriptor < 0) {
            error = platform::host::shown_name(path.string()) + ": " + std::strerror(errno);
        }
        return descriptor;
    }
    const std::filesystem::path name = path.filename();
    if (name.empty() || name == "." || name == "..") {
        return open_or_make(path.parent_path(), error);
    }
    const std::filesystem::path parent = path.parent_path();
    const int above = parent.empty() ? AT_FDCWD : open_or_make(parent, error);
    if (above == -1) {
        return -1;
    }
    const int made = open_beneath(above, name, path, error);
    if (above != AT_FDCWD) {
        ::close(above);
    }
    return made;
}

}  // namespace

std::unique_ptr<PngFolder> PngFolder::open(const std::filesystem::path& path, bool own_folder,
                                           std::string& error) {
    const std::filesystem::path above = path.parent_path();
    int descriptor = -1;
    if (own_folder && path.has_filename() && path.filename() != "." && path.filename() != "..") {
        const int parent = above.empty() ? AT_FDCWD : open_or_make(above, error);
        if (parent == -1) {
            return nullptr;
        }
        descriptor = open_beneath(parent, path.filename(), path, error);
        if (parent != AT_FDCWD) {
            ::close(parent);
        }
    } else {
        descriptor = open_or_make(path, error);
    }
    if (descriptor < 0) {
        return nullptr;
    }
    return std::unique_ptr<PngFolder>(new PngFolder(descriptor, path));
}

StagedPng::StagedPng(const PngFolder& folder, std::string name, bool overwrite)
    : name_(std::move(name)), overwrite_(overwrite) {
    struct stat existing {};
    if (!overwrite &&
        ::fstatat(folder.descriptor(), name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        error_ = exists_message();
        return;
    }
    file_ = std::make_unique<TemporaryFile>(folder.descriptor(), folder.path(), name_, overwrite);
    if (file_->error() != 0) {
        note_failure();
    }
}

StagedPng::StagedPng(const PngFolder& folder, std::string name, std::span<const std::uint8_t> bytes,
                     bool overwrite)
    : StagedPng(folder, std::move(name), overwrite) {
    if (add(bytes) && !file_->end_writing()) {
        note_failure();
    }
}

StagedPng::~StagedPng() = default;

void StagedPng::note_failure() {
    const int error = file_->error();
    disk_full_ = error == ENOSPC || error == EDQUOT || error == EFBIG;
    error_ = std::strerror(error);
}

bool StagedPng::add(std::span<const std::uint8_t> bytes) {
    if (!error_.empty()) {
        return false;
    }
    if (!file_->write(bytes)) {
        note_failure();
        return false;
    }
    return true;
}

std::string StagedPng::publish() {
    if (error_.empty() && !file_->publish_as(name_, overwrite_)) {
        error_ = file_->error() == EEXIST ? exists_message() : std::strerror(file_->error());
    }
    return error_;
}

std::unique_ptr<PngFolder> PngFolder::of_file(const std::filesystem::path& path,
                                              std::string& error) {
    std::filesystem::path folder = path.parent_path();
    const int descriptor =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<PngFolder>(descriptor, std::move(folder));
}

std::string save_png(std::span<const std::uint8_t> bytes, const std::filesystem::path& path,
                     bool overwrite) {
    std::string error;
    const std::unique_ptr<PngFolder> folder = PngFolder::of_file(path, error);
    if (!folder) {
        return error;
    }
    return StagedPng(*folder, path.filename().string(), bytes, overwrite).publish();
}

std::string write_png(const platform::sim::ScreenReading& screen, const PngProvenance& provenance,
                      PixelShape shape, const std::filesystem::path& path, bool overwrite) {
    if (screen.width() <= 0 || screen.height() <= 0 || screen.colour_count() == 0) {
        return "the screen shows no picture";
    }
    PngEncoder encoder;
    const std::vector<std::uint8_t>& bytes = encoder.encode(screen, provenance, shape);
    return bytes.empty() ? "out of memory" : save_png(bytes, path, overwrite);
}

}  // namespace viewer
