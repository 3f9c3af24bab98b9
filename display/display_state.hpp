// The state of the display path: what kind of picture is on its way, what
// the screen is in and what the hardware can show, the layout of the decoded
// picture, the picture data reader, the two buffers the decoders fill, and
// the blocks the adapter interface is called with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/picture_kinds.hpp"
#include "display/banked_adapter.hpp"
#include "platform/pc.hpp"

inline constexpr std::size_t PLANE_BUFFER_BYTES = 153600;
inline constexpr std::size_t PALETTE_BUFFER_BYTES = 768;

// Four planes of up to 38,400 bytes, or one 64,000-byte picture.
using PlaneBuffer = std::array<std::uint8_t, PLANE_BUFFER_BYTES>;
// 256 red, then 256 green, then 256 blue values of 6 bits.
using PaletteBuffer = std::array<std::uint8_t, PALETTE_BUFFER_BYTES>;

// `display_kind` holds a kind number of the picture kinds, or this while a
// record is classified.
inline constexpr std::uint16_t KIND_MODE_WORD_PENDING = 0xFFFF;

// What the screen is in: text mode, 640x480 with 256 colours, or the mode
// of a planar kind, which holds that kind's number (video_state_of_kind).
enum class VideoState : std::uint16_t { TEXT = 99, WIDE_256 = 11 };
constexpr VideoState video_state_of_kind(std::uint16_t kind_number) {
    return static_cast<VideoState>(kind_number);
}

// Whether 640x480 pictures with 256 colours can be shown: found by the
// availability test at the first such picture.
enum class Wide256Support : std::uint8_t { SHOWABLE, UNTESTED, NOT_SHOWABLE };

inline constexpr std::size_t PLANE_SLOTS = 4;

// Which BIOS graphics modes the hardware can show (the CAPS_MODE_ bits).
struct DisplayCaps {
    std::uint8_t display_caps = 0;
};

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

// Where the decoded picture lies in the PlaneBuffer.
struct PlaneGeometry {
    std::uint16_t lines = 0;
    std::uint16_t plane_bytes = 0;
    // Plane starts in the order the planes go to the screen.
    std::array<std::uint32_t, PLANE_SLOTS> plane_slots{};
};

// The buffered reader of picture data: bytes of the last refill of the
// IoBuffer not yet taken, and where the next one stands.
struct PictureDataReader {
    std::uint16_t remaining = 0;
    std::uint16_t next = 0;
};

struct DisplayState {
    std::uint16_t display_kind = 0;
    // A 0xC184 record: palette in the header, planar registers reset after
    // each mode switch.
    bool header_palette = false;
    // A 640x480 256-colour record is being shown.
    bool wide_256 = false;
    Wide256Support wide_256_support = Wide256Support::UNTESTED;
    // A run starts in text mode.
    VideoState video_state = VideoState::TEXT;
    // The one-time set-up of the first displayable record is still to run.
    bool detection_pending = true;

    // What the hardware can show, found before the first picture.
    DisplayCaps caps;
    PlaneGeometry geometry;
    PictureDataReader reader;
    // Cleared at the first displayable record (display_record).
    PlaneBuffer plane_buffer;
    PaletteBuffer palette_buffer;
    // Handed to the adapter interface for its own use; never read here.
    alignas(16) std::array<std::uint8_t, AI_STATE_AREA_BYTES> ai_state_area;

    // The banked adapter found for 640x480 256-colour pictures, if any.
    BankedAdapterInfo banked;
    AdapterInterfaceState adapter_interface;
};
