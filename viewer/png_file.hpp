// The simulated screen as an indexed PNG file: one pixel per attribute value
// or colour register, the palette the screen shows them through, and the
// pixel aspect of a 4:3 monitor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/sim/pc/screen_reading.hpp"

struct libdeflate_compressor;

namespace viewer {

// Pixels per unit across and down that make the picture fill a 4:3 area
// (the pHYs chunk, unit unknown).
struct PixelAspect {
    std::uint32_t across = 0;
    std::uint32_t down = 0;
};
PixelAspect screen_pixel_aspect(int width, int height);

// Where a picture comes from, told in the text chunks of its PNG file.
struct PngProvenance {
    std::string software;             // "reelview 1.0.0"
    std::string capture;              // the capture's file name, "FILM.CAP"
    int picture = 0;                  // its place among the capture's pictures, from 1
    int pictures = 0;                 // the pictures of the capture
    std::uint32_t record_offset = 0;  // of its record, in bytes from the start
    std::string hardware;             // the simulated PC, "ati"
    std::uint32_t missing_bytes = 0;  // of its record, cut short by the end of the capture
};

// NATIVE: one PNG pixel per screen pixel, with the pixel aspect in pHYs.
// SQUARE: lines repeated to the height that makes the pixels square on a
// 4:3 screen (platform::sim::square_pixels), for viewers that ignore pHYs.
enum class PixelShape : std::uint8_t { NATIVE, SQUARE };

// Makes the whole PNG file of a screen: palette colour type, 4 bits a pixel
// for up to 16 colours and 8 for more, the text chunks of its provenance,
// and the pixel aspect. Its buffers, libpng's memory and its compressor
// are kept from one picture to the next: one encoder for each thread.
class PngEncoder {
  public:
    PngEncoder();
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // The file's bytes, good until the next call; empty when libpng fails
    // (no memory) or the screen shows no picture.
    const std::vector<std::uint8_t>& encode(const platform::sim::ScreenReading& screen,
                                            const PngProvenance& provenance, PixelShape shape);

  private:
    struct Blocks;
    struct FreeCompressor {
        void operator()(libdeflate_compressor* compressor) const;
    };
    std::unique_ptr<Blocks> blocks_;
    std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor_;
    std::vector<std::uint8_t> image_data_;  // the rows, each after its filter byte
    std::vector<std::uint8_t> compressed_;  // those as a zlib stream
    std::vector<std::uint8_t> out_;
};

// A folder that PNG files go into, held open, so that every file made in it
// lands in this folder whatever becomes of its path meanwhile.
class PngFolder {
  public:
    // Opens `path`, making the folders of it that are missing. The path is
    // followed as its name says, links and all, but a folder this makes is
    // opened without following a link; so is the last one with
    // `own_folder` (a folder of the program's own beneath the one the user
    // named), where a link is refused. Null, with `error` saying which
    // folder and why, when it cannot be opened.
    static std::unique_ptr<PngFolder> open(const std::filesystem::path& path, bool own_folder,
                                           std::string& error);
    // The folder of the file `path` (".", where it names none); null, with
    // `error` the system's reason, when it cannot be opened.
    static std::unique_ptr<PngFolder> of_file(const std::filesystem::path& path,
                                              std::string& error);
    // Takes `descriptor`, an open folder shown to the user as `path`.
    PngFolder(int descriptor, std::filesystem::path path)
        : descriptor_(descriptor), path_(std::move(path)) {}
    ~PngFolder();
    PngFolder(const PngFolder&) = delete;
    PngFolder& operator=(const PngFolder&) = delete;

    [[nodiscard]] int descriptor() const { return descriptor_; }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  private:
    int descriptor_;
    std::filesystem::path path_;
};

class TemporaryFile;

// A PNG file written whole in `folder` under a temporary name, which
// publish() replaces by `name`. Whatever fails, and whatever signal ends
// the program meanwhile, the temporary file goes again and nothing cut
// short stands under the final name. Replacing a file replaces its
// directory entry, never the file a link there points to. With `overwrite`
// false an existing entry is left alone and the file fails.
class StagedPng {
  public:
    // An empty file, which add() writes piece by piece.
    StagedPng(const PngFolder& folder, std::string name, bool overwrite);
    // A file of `bytes`, written and closed at once.
    StagedPng(const PngFolder& folder, std::string name, std::span<const std::uint8_t> bytes,
              bool overwrite);
    // The temporary file goes, unless published.
    ~StagedPng();
    StagedPng(const StagedPng&) = delete;
    StagedPng& operator=(const StagedPng&) = delete;

    // Gives the file its name: an empty string on success, otherwise what
    // went wrong, now or while it was written (the system's reason, such as
    // "No space left on device").
    std::string publish();
    // Writes `bytes` after those before; false once anything has failed.
    bool add(std::span<const std::uint8_t> bytes);
    // Whether writing it found the disk full (or the file too large).
    [[nodiscard]] bool disk_full() const { return disk_full_; }

  private:
    void note_failure();

    std::string name_;
    bool overwrite_;
    bool disk_full_ = false;
    std::string error_;
    std::unique_ptr<TemporaryFile> file_;
};

// A StagedPng of `bytes` in the folder of `path`, published at once.
std::string save_png(std::span<const std::uint8_t> bytes, const std::filesystem::path& path,
                     bool overwrite);

// The encoding of a PngEncoder, then save_png.
std::string write_png(const platform::sim::ScreenReading& screen, const PngProvenance& provenance,
                      PixelShape shape, const std::filesystem::path& path, bool overwrite);

}  // namespace viewer
