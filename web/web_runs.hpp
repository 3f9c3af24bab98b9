// The programs as the web page runs them: each exactly as its DOS command
// line would run, on a simulated disk that holds only the file the user
// opened, a scripted console and, for the display, the simulated PC of the
// hardware chosen. Nothing here knows the browser; web_bindings.cpp hands
// these runs to the page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/screen_reading.hpp"

namespace web {

using Bytes = std::vector<std::uint8_t>;

// The name the opened file has on the simulated disk. No output name of a
// split ends like it, so a split never meets its own source.
inline constexpr std::string_view SOURCE_NAME = "SOURCE.CAP";

struct Report {
    // What `IMGKIND SOURCE.CAP` prints after its banner and notice line, as
    // UTF-8.
    std::string text;
    // The report names the file a capture file (or a single picture record):
    // what the display and the split are made for.
    bool capture = false;
};
Report report(const Bytes& file);

// One picture a display run shows, with what reelview's PNG file tells of it.
struct ShownPicture {
    const platform::sim::ScreenImage& screen;
    // The colour of each index of the screen in 8 bits, red, green and blue:
    // the PNG's palette.
    const Bytes& palette;
    // The image data of the PNG file before compression: each line a filter
    // byte (none) and its pixels, two to a byte, high nibble first, for up to
    // 16 colours, one to a byte for more.
    const Bytes& rows;
    // The same rows and palette as the picture before.
    bool same_as_before;
    std::uint32_t record_start;  // the record's byte offset in the file
    int number;                  // its place among the capture's pictures, from 1
    int count;                   // the pictures of the capture
};

// What a display run hands the page, in the order it happens.
struct DisplayEvents {
    // Text the run printed since the last picture (UTF-8, never empty).
    std::function<void(const std::string&)> text;
    // The screen at a key wait, that is one picture shown.
    std::function<void(const ShownPicture&)> picture;
};

// The image data of a PNG file of `screen`, as ShownPicture::rows, into
// `rows`.
void png_rows(const platform::sim::ScreenReading& screen, Bytes& rows);

// `REELVIEW --hardware NAME SOURCE.CAP` answering every key wait, as
// `--png` does: the text after the banner and notice line and each picture.
void show(Bytes file, platform::sim::PcProfile profile, const DisplayEvents& events);

struct SplitFile {
    std::string name;  // UTF-8, "/" between folders, from the root of drive C
    Bytes bytes;
};

struct SplitResult {
    // What the run printed after its banner and notice line, up to the key
    // wait it asks the page about or to its end (UTF-8).
    std::string text;
    // The run waits for a key beyond the answers given.
    bool asks = false;
    // The files the run left on the disk, when it ran to its end.
    std::vector<SplitFile> files;
};

// `REELSNIP SOURCE.CAP STEM` (`stem` as typed, UTF-8) with `answers` as the
// keys pressed, one character each (UTF-8 too). The run ends at a key wait past the
// answers; it is the same every time, so the page asks the user there and
// runs it again with one more.
SplitResult split(const Bytes& file, std::string_view stem, std::string_view answers);

}  // namespace web
