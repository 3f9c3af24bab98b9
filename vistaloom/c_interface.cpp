// The C interface over PictureFile: every failure, an exception inside
// included, comes back as a status and a text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/screen_colours.hpp"
#include "platform/sim/pc/square_pixels.hpp"
#include "vistaloom/picture_file.hpp"
#include "vistaloom/vistaloom.h"

// The handle C callers hold. It owns the PictureFile, whose kept records last no longer than the
// handle.
struct VlFile {
    explicit VlFile(std::vector<std::uint8_t> bytes) : file(std::move(bytes)) {}
    vistaloom::PictureFile file;
};

namespace {

// A DOS file holds at most 4 GiB - 1 bytes; its positions are 32 bits.
constexpr std::uint64_t MOST_BYTES = std::numeric_limits<std::uint32_t>::max();

// Fills `error` when the caller gave one and hands `status` back, so that callers can return the
// call itself. Text too long for the fixed array is cut to leave room for the final zero, which
// string_view::copy does not write.
VlStatus fail(VlError* error, VlStatus status, std::string_view text) {
    if (error != nullptr) {
        error->status = status;
        const std::size_t length = std::min(text.size(), sizeof error->text - 1);
        text.copy(error->text, length);
        error->text[length] = '\0';
    }
    return status;
}

// Overwrites whatever an earlier failure left in `error` with VL_OK and an empty text.
VlStatus succeed(VlError* error) {
    return fail(error, VL_OK, {});
}

// Takes the error number as an argument, so a caller can save errno before other calls change it.
VlStatus fail_errno(VlError* error, std::string_view what, int number) {
    return fail(error, VL_ERROR_READ, std::string(what) + ": " + std::strerror(number));
}

// Runs `open` and reports its exceptions.
template <typename Open>
VlStatus guarded(VlError* error, Open open) {
    try {
        return open();
    } catch (const vistaloom::NotAPicture& refused) {
        return fail(error, VL_ERROR_FORMAT, refused.message);
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so this handler has to come before the general one
        // to keep its own status.
        return fail(error, VL_ERROR_NO_MEMORY, vl_status_text(VL_ERROR_NO_MEMORY));
    } catch (const std::exception& failure) {
        return fail(error, VL_ERROR_READ, failure.what());
    }
}

// When the PictureFile constructor throws, the assignment never happens and `*file` keeps the null
// its caller set; guarded() turns the exception into a status.
VlStatus open_bytes(std::vector<std::uint8_t> bytes, VlFile** file, VlError* error) {
    *file = new VlFile(std::move(bytes));
    return succeed(error);
}

// Reads `fd` to its end; `name` says in an error which file it is.
VlStatus read_whole(int fd, std::string_view name, std::vector<std::uint8_t>& bytes,
                    VlError* error) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return fail_errno(error, name, errno);
    }
    // A directory can be opened read-only, so it is refused here with the text of EISDIR.
    if (S_ISDIR(status.st_mode)) {
        return fail_errno(error, name, EISDIR);
    }
    // The size is only a hint that saves reallocations: a pipe has none, and a file may grow while
    // it is read. The cap keeps an oversized file from reserving more than the limit plus one
    // byte.
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        bytes.reserve(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(status.st_size), MOST_BYTES + 1));
    }
    constexpr std::size_t BLOCK = 1 << 16;
    for (;;) {
        const std::size_t had = bytes.size();
        // Each round grows the buffer by a block, reads into the new part and shrinks it to what
        // came: 100 bytes read after 65536 leave 65636.
        bytes.resize(had + BLOCK);
        const ssize_t got = ::read(fd, bytes.data() + had, BLOCK);
        // A signal interrupted the read before any byte came: drop the unused block and try again.
        if (got < 0 && errno == EINTR) {
            bytes.resize(had);
            continue;
        }
        if (got < 0) {
            // Saved at once, since clear() and the building of the message come before its use.
            const int number = errno;
            bytes.clear();
            return fail_errno(error, name, number);
        }
        bytes.resize(had + static_cast<std::size_t>(got));
        if (got == 0) {
            break;
        }
        // Checked after every block, so endless input stops at most one block past the limit. A
        // file of 4294967295 bytes still passes; one more byte is refused.
        if (bytes.size() > MOST_BYTES) {
            bytes.clear();
            return fail(error, VL_ERROR_TOO_LARGE,
                        std::string(name) + ": larger than a DOS file can be (4 GiB)");
        }
    }
    return VL_OK;
}

// The PCs reelview offers, in the order of VlHardware.
constexpr std::array HARDWARE{platform::sim::PcProfile::VGA,   platform::sim::PcProfile::EGA,
                              platform::sim::PcProfile::ATI,   platform::sim::PcProfile::GENOA,
                              platform::sim::PcProfile::HIRES, platform::sim::PcProfile::CGA};

// at() throws on a value outside the table, so callers test known() first.
platform::sim::PcProfile profile_of(VlHardware hardware) {
    return HARDWARE.at(static_cast<std::size_t>(hardware));
}

// C callers can pass any integer as the enum; a negative one becomes a huge unsigned value and
// fails the same test.
bool known(VlHardware hardware) {
    return static_cast<unsigned>(hardware) < HARDWARE.size();
}

}  // namespace

extern "C" {

const char* vl_version(void) {
    return VISTALOOM_VERSION;
}

const char* vl_status_text(VlStatus status) {
    switch (status) {
        case VL_OK:
            return "success";
        case VL_ERROR_ARGUMENT:
            return "invalid argument";
        case VL_ERROR_NO_MEMORY:
            return "out of memory";
        case VL_ERROR_READ:
            return "the file cannot be read";
        case VL_ERROR_TOO_LARGE:
            return "larger than a DOS file can be";
        case VL_ERROR_FORMAT:
            return "not a picture the display path shows";
        case VL_ERROR_NOT_SHOWN:
            return "the display path does not show this picture";
    }
    // Reached for values outside the enum. Without a default case, compilers can warn when a new
    // status has no text.
    return "unknown status";
}

// Null for a value that is not in HARDWARE.
const char* vl_hardware_name(VlHardware hardware) {
    return known(hardware) ? platform::sim::profile_name(profile_of(hardware)).data() : nullptr;
}

VlStatus vl_hardware_from_name(const char* name, VlHardware* hardware) {
    if (name == nullptr || hardware == nullptr) {
        return VL_ERROR_ARGUMENT;
    }
    const std::optional<platform::sim::PcProfile> profile = platform::sim::find_profile(name);
    if (!profile) {
        return VL_ERROR_ARGUMENT;
    }
    // find_profile may know profiles that HARDWARE does not offer; these are refused like unknown
    // names. The position found is the enum value, so EGA, second in the table, gives 1.
    // `*hardware` is written only on success.
    const auto* found = std::find(HARDWARE.begin(), HARDWARE.end(), *profile);
    if (found == HARDWARE.end()) {
        return VL_ERROR_ARGUMENT;
    }
    *hardware = static_cast<VlHardware>(found - HARDWARE.begin());
    return VL_OK;
}

VlStatus vl_open_path(const char* path, VlFile** file, VlError* error) {
    if (path == nullptr || file == nullptr) {
        return fail(error, VL_ERROR_ARGUMENT, vl_status_text(VL_ERROR_ARGUMENT));
    }
    *file = nullptr;
    return guarded(error, [&] {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return fail_errno(error, path, errno);
        }
        std::vector<std::uint8_t> bytes;
        // The message of a failed read is complete before close(), which may change errno.
        const VlStatus read = read_whole(fd, path, bytes, error);
        ::close(fd);
        return read == VL_OK ? open_bytes(std::move(bytes), file, error) : read;
    });
}

// Reads from the descriptor's current position to its end and leaves it open: closing it stays
// with the caller. Errors name it by number, as in "descriptor 3".
VlStatus vl_open_fd(int fd, VlFile** file, VlError* error) {
    if (file == nullptr) {
        return fail(error, VL_ERROR_ARGUMENT, vl_status_text(VL_ERROR_ARGUMENT));
    }
    *file = nullptr;
    return guarded(error, [&] {
        const std::string name = "descriptor " + std::to_string(fd);
        std::vector<std::uint8_t> bytes;
        const VlStatus read = read_whole(fd, name, bytes, error);
        return read == VL_OK ? open_bytes(std::move(bytes), file, error) : read;
    });
}

VlStatus vl_open_memory(const void* data, size_t size, VlFile** file, VlError* error) {
    // Null data is accepted with size 0, which makes an empty file; the copy below then adds 0 to
    // a null pointer, which C++ allows.
    if ((data == nullptr && size != 0) || file == nullptr) {
        return fail(error, VL_ERROR_ARGUMENT, vl_status_text(VL_ERROR_ARGUMENT));
    }
    *file = nullptr;
    if (size > MOST_BYTES) {
        return fail(error, VL_ERROR_TOO_LARGE, "larger than a DOS file can be (4 GiB)");
    }
    return guarded(error, [&] {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // The bytes are copied, so the caller may free or change `data` once this returns.
        return open_bytes(std::vector<std::uint8_t>(bytes, bytes + size), file, error);
    });
}

// Deleting null does nothing. Screens already handed out stay valid, as each has its own
// allocation.
void vl_close(VlFile* file) {
    delete file;
}

// A null file counts 0 records; valid record numbers run from 0 to the count less one.
size_t vl_record_count(const VlFile* file) {
    return file == nullptr ? 0 : file->file.count();
}

VlStatus vl_screen_get(VlFile* file, size_t record, VlHardware hardware, unsigned flags,
                       VlScreen** screen, VlError* error) {
    // Flag bits other than VL_SQUARE_PIXELS are refused rather than ignored. After an argument
    // error `*screen` is left as it was; later failures leave it null.
    if (file == nullptr || screen == nullptr || !known(hardware) || record >= file->file.count() ||
        (flags & ~unsigned{VL_SQUARE_PIXELS}) != 0) {
        return fail(error, VL_ERROR_ARGUMENT, vl_status_text(VL_ERROR_ARGUMENT));
    }
    *screen = nullptr;
    return guarded(error, [&] {
        // May run the display path again, which is why `file` is not const. The outcome refers
        // into the records the file keeps, and a later call may replace them, so all that the
        // caller gets is copied out below.
        const vistaloom::RecordOutcome& outcome = file->file.record(record, profile_of(hardware));
        if (!outcome.screen) {
            return fail(error, VL_ERROR_NOT_SHOWN, outcome.message);
        }
        const platform::sim::ScreenImage& shown = *outcome.screen;
        const bool square = (flags & VL_SQUARE_PIXELS) != 0;
        // `squared` has to outlive `image`, which refers to it or to the kept screen; without the
        // flag no pixels are copied here.
        const platform::sim::ScreenImage squared =
            square ? platform::sim::square_pixels(shown) : platform::sim::ScreenImage{};
        const platform::sim::ScreenImage& image = square ? squared : shown;
        const std::vector<platform::sim::Rgb8> palette = platform::sim::screen_palette(image);
        // The screen, its pixels and its palette in one allocation, which
        // vl_screen_free gives back.
        void* block = std::malloc(sizeof(VlScreen) + image.pixels.size() + 3 * palette.size());
        if (block == nullptr) {
            return fail(error, VL_ERROR_NO_MEMORY, vl_status_text(VL_ERROR_NO_MEMORY));
        }
        // The pixels start right after the struct and the palette right after the pixels; both are
        // bytes, so they need no padding. With 64000 pixels and 256 colours, the palette starts
        // 64000 bytes past `pixels` and takes 768.
        auto* out = static_cast<VlScreen*>(block);
        auto* pixels = static_cast<std::uint8_t*>(block) + sizeof(VlScreen);
        std::uint8_t* colours = std::copy(image.pixels.begin(), image.pixels.end(), pixels);
        for (std::size_t i = 0; i < palette.size(); ++i) {
            colours[3 * i] = palette[i].red;
            colours[3 * i + 1] = palette[i].green;
            colours[3 * i + 2] = palette[i].blue;
        }
        *out = VlScreen{static_cast<std::uint32_t>(image.width),
                        static_cast<std::uint32_t>(image.height),
                        pixels,
                        static_cast<std::uint32_t>(palette.size()),
                        colours,
                        platform::sim::DISPLAY_ASPECT_ACROSS,
                        platform::sim::DISPLAY_ASPECT_DOWN,
                        outcome.record_start};
        *screen = out;
        return succeed(error);
    });
}

// Frees the struct, pixels and palette together, so the pointers inside it end with it. Null is
// allowed.
void vl_screen_free(VlScreen* screen) {
    std::free(screen);
}

}  // extern "C"
