#include "display/plane_transfer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "display/display_run.hpp"

namespace display {

namespace {

constexpr std::uint8_t SEQ_MAP_MASK = 0x02;
constexpr std::uint8_t GC_READ_MAP_SELECT = 0x04;
constexpr std::uint8_t GC_MODE = 0x05;
constexpr std::uint8_t GC_BIT_MASK = 0x08;

// The map mask each plane slot is sent with.
constexpr std::uint8_t SLOT_MAP_MASKS[] = {0x01, 0x04, 0x02, 0x08};
// The lines of planes handed to the PC in one call.
constexpr std::uint16_t LINES_A_CALL = 64;

using Eight = std::uint64_t;
constexpr std::size_t EIGHT = sizeof(Eight);

// The bytes of `low` under `mask` moved up by `shift` bits and the bytes
// of `high` under `mask` change places.
void exchange(Eight& low, Eight& high, unsigned shift, Eight mask) {
    const Eight swapped = ((low >> shift) ^ high) & mask;
    low ^= swapped << shift;
    high ^= swapped;
}

// Eight words of eight bytes, byte k of word r (in memory order) taken as
// row r, column k of a square, turned about its diagonal: halves, then
// quarters, then single bytes change places across it.
void transpose_eight(std::array<Eight, EIGHT>& r) {
    static_assert(std::endian::native == std::endian::little);
    constexpr Eight HALVES = 0x00000000FFFFFFFFULL;
    constexpr Eight QUARTERS = 0x0000FFFF0000FFFFULL;
    constexpr Eight BYTES = 0x00FF00FF00FF00FFULL;
    exchange(r[0], r[4], 32, HALVES);
    exchange(r[1], r[5], 32, HALVES);
    exchange(r[2], r[6], 32, HALVES);
    exchange(r[3], r[7], 32, HALVES);
    exchange(r[0], r[2], 16, QUARTERS);
    exchange(r[1], r[3], 16, QUARTERS);
    exchange(r[4], r[6], 16, QUARTERS);
    exchange(r[5], r[7], 16, QUARTERS);
    exchange(r[0], r[1], 8, BYTES);
    exchange(r[2], r[3], 8, BYTES);
    exchange(r[4], r[5], 8, BYTES);
    exchange(r[6], r[7], 8, BYTES);
}

}  // namespace

void transpose_plane(DisplayRun& run, std::uint32_t plane_start) {
    const PlaneGeometry& geometry = run.display.geometry;
    const std::size_t lines = geometry.lines;
    const std::span<std::uint8_t> plane =
        std::span(run.display.plane_buffer).subspan(plane_start, geometry.plane_bytes);
    const std::span<std::uint8_t> work = std::span(run.state.io_buffer).first(plane.size());
    // Squares of eight columns by eight lines at a time; the lines after
    // the last whole eight byte by byte.
    static_assert(BYTES_PER_LINE % EIGHT == 0);
    const std::size_t whole = lines - lines % EIGHT;
    std::array<Eight, EIGHT> square{};
    for (std::size_t column = 0; column < BYTES_PER_LINE; column += EIGHT) {
        for (std::size_t line = 0; line < whole; line += EIGHT) {
            for (std::size_t k = 0; k < EIGHT; ++k) {
                std::memcpy(&square[k], &plane[(column + k) * lines + line], EIGHT);
            }
            transpose_eight(square);
            for (std::size_t k = 0; k < EIGHT; ++k) {
                const Eight inverted = ~square[k];
                std::memcpy(&work[(line + k) * BYTES_PER_LINE + column], &inverted, EIGHT);
            }
        }
    }
    for (std::size_t column = 0; column < BYTES_PER_LINE; ++column) {
        const std::span<const std::uint8_t> from = plane.subspan(column * lines, lines);
        for (std::size_t line = whole; line < lines; ++line) {
            work[line * BYTES_PER_LINE + column] = static_cast<std::uint8_t>(~from[line]);
        }
    }
    std::copy(work.begin(), work.end(), plane.begin());
}

void transpose_planes(DisplayRun& run) {
    for (const std::uint32_t start : run.display.geometry.plane_slots) {
        transpose_plane(run, start);
    }
}

void write_planes_to_screen(DisplayRun& run) {
    const PlaneGeometry& geometry = run.display.geometry;
    const std::span<const std::uint8_t> planes(run.display.plane_buffer);
    platform::Pc& pc = run.pc;
    // reset_planar_registers left the sequencer index at the map mask.
    // Each line sends its four planes, each after its map mask; the PC
    // takes a few lines at a time.
    std::array<platform::PortedBytes, PLANE_SLOTS * LINES_A_CALL> lines_of_planes{};
    for (std::uint16_t first = 0; first < geometry.lines; first += LINES_A_CALL) {
        const std::uint16_t count = std::min<std::uint16_t>(LINES_A_CALL, geometry.lines - first);
        for (std::uint16_t k = 0; k < count; ++k) {
            const auto offset = static_cast<std::uint16_t>((first + k) * BYTES_PER_LINE);
            for (std::size_t slot = 0; slot < PLANE_SLOTS; ++slot) {
                lines_of_planes[k * PLANE_SLOTS + slot] = {
                    SLOT_MAP_MASKS[slot], offset,
                    planes.subspan(geometry.plane_slots[slot] + offset, BYTES_PER_LINE)};
            }
        }
        pc.copy_to_display_after_port(PORT_SEQUENCER_DATA,
                                      std::span(lines_of_planes).first(count * PLANE_SLOTS));
    }
    reset_planar_registers(run);
}

void reset_planar_registers(DisplayRun& run) {
    if (!run.display.header_palette) {
        return;
    }
    platform::Pc& pc = run.pc;
    pc.port_out(PORT_SEQUENCER_INDEX, SEQ_MAP_MASK);
    pc.port_out(PORT_SEQUENCER_DATA, 0x01);
    pc.port_out(PORT_GRAPHICS_INDEX, GC_MODE);
    pc.port_out(PORT_GRAPHICS_DATA, 0x00);
    pc.port_out(PORT_GRAPHICS_INDEX, GC_BIT_MASK);
    pc.port_out(PORT_GRAPHICS_DATA, 0xFF);
    pc.port_out(PORT_GRAPHICS_INDEX, GC_READ_MAP_SELECT);
    pc.port_out(PORT_GRAPHICS_DATA, 0x00);
}

}  // namespace display
