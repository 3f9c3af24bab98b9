// The display path's side of the resident interface of a high-resolution
// adapter, reached through interrupt 0x7F: the one-time availability test,
// the calls through the entry table with their parameter blocks, the open
// and close around each picture, and the palette and strip writes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/adapter_interface_functions.hpp"
#include "platform/pc.hpp"

class DisplayRun;
struct DisplayState;

inline constexpr std::uint8_t AI_OPEN_FLAGS_START = 0xC0;
inline constexpr std::size_t AI_STATE_AREA_BYTES = 880;

// A parameter block: its 16-bit length L, then L bytes.
template <std::size_t L>
using AiBlock = std::array<std::uint8_t, 2 + L>;

// The interface's entry table and the parameter blocks the program owns;
// the two query blocks lie in the IoBuffer instead.
struct AdapterInterfaceState {
    platform::FarAddress entry_table;
    AiBlock<4> set_colour{4};
    // Open flags, mode byte 1, status.
    AiBlock<3> open{3, 0, AI_OPEN_FLAGS_START, 1, 0};
    AiBlock<2> setup_9{2};
    AiBlock<2> setup_14{2, 0, 0x00, 0x08};
    AiBlock<10> load_palette{10};
    AiBlock<8> setup_20{8, 0, 0, 0, 0x00, 0x04, 0x00, 0x04, 0, 0};
    AiBlock<10> begin_block_write{10};
    AiBlock<6> block_data{6};
    AiBlock<8> fill_rectangle{8};
    AiBlock<1> close{1, 0, 0x00};
    AiBlock<2> init{2};
    // Two palette entries on their way to ai_load_palette.
    std::array<std::uint8_t, 8> palette_pair{};
};

// True while a 640x480 256-colour picture (or the availability test) goes
// through the interface: no banked adapter was found.
bool adapter_interface_in_use(const DisplayState& display);
// The one-time test: true when 640x480 256-colour pictures can be shown,
// through the interface (no banked adapter found) or a banked adapter.
bool probe_adapter_interface(DisplayRun& run);
// Calls function `function` of the interface with `block`, but only while a
// 640x480 256-colour picture (or the test) goes through the interface.
void ai_call(DisplayRun& run, AiFunction function, std::span<std::uint8_t> block);
void open_adapter(DisplayRun& run);
void prepare_adapter(DisplayRun& run);
// Clears the 640x480 area to colour 0 and closes the interface.
void close_adapter(DisplayRun& run);
// Two palette entries (red, blue, green and a filler, 8 bits each) from
// colour register `first` on.
void load_adapter_palette(DisplayRun& run, std::uint16_t first, std::span<std::uint8_t, 8> entries);
// `pixels` (one byte a pixel, row after row) into the rectangle at x, y.
void write_adapter_strip(DisplayRun& run, std::uint16_t x, std::uint16_t y, std::uint16_t width,
                         std::uint16_t height, std::span<std::uint8_t> pixels);
