/*
 * Feeds RGB rows through libpng into a StagedPng, as palette indices when a palette is given and
 * as RGB when it is empty. FirstSeenColours can gather that palette in an earlier pass over the
 * same rows. The SheetPng constructor sends the header, write_rows takes the rows from top to
 * bottom, and finish must follow the last one, since the destructor only frees memory. What libpng
 * produces collects in Output and goes on to the file in blocks. Errors jump back into start,
 * put_rows or end, which return false; State::failed then stays set and later calls do nothing
 * more.
 */
#include "viewer/sheet_png.hpp"

#include <png.h>

#include <span>
#include <unordered_map>

#include "viewer/png_handlers.hpp"

namespace viewer {

namespace {

constexpr std::size_t FEW_PALETTE_COLOURS = 16;  // 4 bits a pixel or fewer
// Bytes gathered for one write to the file: libpng hands on a few at a time.
constexpr std::size_t WRITE_BLOCK = 64 * 1024;

// The bits a pixel of an indexed sheet takes, for `entries` colours.
int index_bits(std::size_t entries) {
    // PNG has indexed pixels of 1, 2, 4 or 8 bits only, so 5 colours already take 4 bits and 17
    // take 8.
    if (entries > FEW_PALETTE_COLOURS) {
        return 8;
    }
    return entries > 4 ? 4 : (entries > 2 ? 2 : 1);
}

// The bytes on their way to the file.
struct Output {
    StagedPng& file;
    std::vector<std::uint8_t> bytes;
    // Set only when the file refuses bytes, and never cleared; this is how file_failed tells such
    // a failure from one inside libpng.
    bool failed = false;

    bool flush() {
        // After one failure the file is not called again. Clearing the vector keeps its capacity,
        // which put_bytes relies on.
        failed = failed || !file.add(bytes);
        bytes.clear();
        return !failed;
    }
};

// Takes nothing from the heap: `bytes` keeps the room it was given.
void put_bytes(png_structp png, png_bytep bytes, png_size_t count) {
    auto& output = *static_cast<Output*>(png_get_io_ptr(png));
    // With a capacity of 65536, 65000 bytes held and 1000 arriving, the 65000 go out first and the
    // 1000 are then stored. png_error does not return.
    if (output.bytes.size() + count > output.bytes.capacity() && !output.flush()) {
        png_error(png, "the file cannot be written");
    }
    // A piece larger than the whole buffer goes straight to the file. The test above has then just
    // emptied the buffer, so the bytes stay in order.
    if (count > output.bytes.capacity()) {
        if (!output.file.add(std::span<const std::uint8_t>(bytes, count))) {
            output.failed = true;
            png_error(png, "the file cannot be written");
        }
        return;
    }
    output.bytes.insert(output.bytes.end(), bytes, bytes + count);
}
// Given to libpng because without a flush function it would use its own, which takes the io
// pointer for a FILE.
void flush_nothing(png_structp /*png*/) {}

// The calls into libpng, which reports errors through longjmp: their
// frames hold no objects with destructors.
bool start(png_structp png, png_infop info, int width, int height,
           const std::vector<png_color>& palette) {
    // Each wrapper sets the jump target anew, because a jump into a function that has already
    // returned is undefined.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 palette.empty() ? 8 : index_bits(palette.size()),
                 palette.empty() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    // At 8 bits a byte is already a pixel; below that libpng has to pack the one-byte indices that
    // write_rows hands it.
    if (!palette.empty() && palette.size() <= FEW_PALETTE_COLOURS) {
        png_set_packing(png);  // the rows hold a byte a pixel
    }
    return true;
}

bool put_rows(png_structp png, png_bytepp rows, int count) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_write_rows(png, rows, static_cast<png_uint_32>(count));
    return true;
}

bool end(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

void FirstSeenColours::add(const std::uint8_t* rows, int width, int count) {
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(count);
    PackedRgb last = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        const PackedRgb colour = packed_rgb(rows + 3 * i);
        // Runs of one colour skip the set lookup. The first pixel is always looked up, since the 0
        // that `last` starts with is also black; a colour known from an earlier call is refused by
        // the set and not listed twice.
        if ((i == 0 || colour != last) && seen_.insert(colour).second) {
            colours_.push_back(colour);
        }
        last = colour;
    }
}

// libpng keeps the address of `output`, so a State must stay where it was made; SheetPng holds it
// on the heap.
struct SheetPng::State {
    explicit State(StagedPng& file) : output{file, {}} {}

    Output output;
    int width = 0;
    bool failed = false;
    std::unordered_map<PackedRgb, std::uint8_t> index_of;  // none for RGB
    std::vector<std::uint8_t> indices;                     // of one row
    std::vector<png_bytep> rows;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

SheetPng::SheetPng(StagedPng& file, int width, int height, const std::vector<PackedRgb>& palette)
    : state_(std::make_unique<State>(file)) {
    State& state = *state_;
    state.width = width;
    // Must come before libpng writes anything, as put_bytes measures the room by this capacity.
    state.output.bytes.reserve(WRITE_BLOCK);
    std::vector<png_color> entries;
    for (const PackedRgb colour : palette) {
        // The index is the number of entries before this one is added. From the 257th colour on it
        // would wrap to 0, but such a palette is refused below before libpng is started.
        state.index_of.emplace(colour, static_cast<std::uint8_t>(entries.size()));
        entries.push_back({static_cast<png_byte>(colour >> 16U),
                           static_cast<png_byte>(colour >> 8U), static_cast<png_byte>(colour)});
    }
    state.failed = palette.size() > MOST_PALETTE_COLOURS;
    state.indices.resize(palette.empty() ? 0 : static_cast<std::size_t>(width));
    state.png = state.failed ? nullptr
                             : png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error,
                                                       on_png_warning);
    state.info = state.png == nullptr ? nullptr : png_create_info_struct(state.png);
    // Also catches a refused palette and a missing write struct, since both leave `info` null.
    if (state.info == nullptr) {
        state.failed = true;
        return;
    }
    png_set_write_fn(state.png, &state.output, put_bytes, flush_nothing);
    // The header goes to the file at once, so that a file that cannot be
    // written stops the sheet before its rows are compressed.
    state.failed = !start(state.png, state.info, width, height, entries) || !state.output.flush();
}

SheetPng::~SheetPng() {
    // libpng accepts null structs here, so this also serves a constructor that stopped early.
    png_destroy_write_struct(&state_->png, &state_->info);
}

bool SheetPng::write_rows(const std::uint8_t* rows, int count) {
    State& state = *state_;
    const std::size_t row_bytes = 3 * static_cast<std::size_t>(state.width);
    if (state.failed) {
        return false;
    }
    if (state.index_of.empty()) {
        // libpng reads the rows and never writes them.
        state.rows.resize(static_cast<std::size_t>(count));
        for (std::size_t y = 0; y < state.rows.size(); ++y) {
            state.rows[y] = const_cast<png_bytep>(rows + y * row_bytes);
        }
        state.failed = !put_rows(state.png, state.rows.data(), count);
        return !state.failed;
    }
    png_bytep line = state.indices.data();
    for (int y = 0; y < count && !state.failed; ++y) {
        const std::uint8_t* from = rows + static_cast<std::size_t>(y) * row_bytes;
        PackedRgb last = packed_rgb(from);
        // Each colour of the rows must be in the palette: `at` throws std::out_of_range for one
        // that is not. The map is asked again only where the colour changes. Reading the first
        // pixel here needs a width of at least 1.
        std::uint8_t index = state.index_of.at(last);
        for (std::size_t x = 0; x < state.indices.size(); ++x) {
            if (const PackedRgb colour = packed_rgb(from + 3 * x); colour != last) {
                last = colour;
                index = state.index_of.at(colour);
            }
            state.indices[x] = index;
        }
        // Rows go one by one, because `indices` has room for a single row and is filled again for
        // the next.
        state.failed = !put_rows(state.png, &line, 1);
    }
    return !state.failed;
}

bool SheetPng::finish() {
    State& state = *state_;
    // Ending the image still puts bytes into the buffer, so the flush has to come after it; an
    // earlier failure skips both.
    state.failed = state.failed || !end(state.png, state.info) || !state.output.flush();
    return !state.failed;
}

bool SheetPng::file_failed() const {
    return state_->output.failed;
}

}  // namespace viewer
