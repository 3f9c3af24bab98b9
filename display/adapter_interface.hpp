// The display path's side of the resident interface of a high-resolution
// adapter, reached through interrupt 0x7F: the one-time availability test,
// the calls through the entry table with their parameter blocks, the open
// and close around each picture, and the palette and strip writes.
#pragma once

#include <cstdint>
#include <span>

#include "display/display_state.hpp"
#include "platform/adapter_interface_functions.hpp"

class DisplayRun;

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
