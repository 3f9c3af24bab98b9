#include "display/plane_transfer.hpp"

#include <algorithm>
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

}  // namespace

void transpose_plane(DisplayRun& run, std::uint32_t plane_start) {
    const PlaneGeometry& geometry = run.display.geometry;
    const std::size_t lines = geometry.lines;
    const std::span<std::uint8_t> plane =
        std::span(run.display.plane_buffer).subspan(plane_start, geometry.plane_bytes);
    const std::span<std::uint8_t> work = std::span(run.state.io_buffer).first(plane.size());
    for (std::size_t column = 0; column < BYTES_PER_LINE; ++column) {
        const std::span<const std::uint8_t> from = plane.subspan(column * lines, lines);
        for (std::size_t line = 0; line < lines; ++line) {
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
    for (std::uint16_t line = 0; line < geometry.lines; ++line) {
        const auto offset = static_cast<std::uint16_t>(line * BYTES_PER_LINE);
        for (std::size_t slot = 0; slot < PLANE_SLOTS; ++slot) {
            pc.port_out(PORT_SEQUENCER_DATA, SLOT_MAP_MASKS[slot]);
            pc.copy_to_display(offset,
                               planes.subspan(geometry.plane_slots[slot] + offset, BYTES_PER_LINE));
        }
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
