#include "videoprobe/probe_video_environment.hpp"

#include <algorithm>

#include "platform/bios_data_area.hpp"

namespace {

using platform::FarAddress;
using platform::Pc;

namespace bios_data = platform::bios_data;

constexpr std::uint8_t EQUIPMENT_DISPLAY_BITS = 0x30;
constexpr std::uint8_t EQUIPMENT_COLOUR_40 = 0x10;
constexpr std::uint8_t EQUIPMENT_COLOUR_80 = 0x20;
constexpr std::uint8_t VIDEO_CONTROL_INACTIVE = 0x08;

// The first word of the BIOS display parameter table.
constexpr std::uint16_t DISPLAY_ID_FLAT_PANEL = 0x5140;
constexpr std::uint16_t DISPLAY_ID_COLOUR = 0x5153;
constexpr std::uint16_t DISPLAY_ID_MONO = 0x5151;

constexpr std::uint16_t MONO_CRTC = 0x3B4;
constexpr std::uint16_t COLOUR_CRTC = 0x3D4;
constexpr std::uint8_t CURSOR_LOCATION_LOW = 0x0F;
constexpr std::uint8_t TEST_PATTERN = 0x5A;
constexpr std::uint8_t MIRROR_PATTERN = 0x28;
constexpr FarAddress BOARD_TEST_BYTE{0xC600, 0x03DB};
constexpr FarAddress BOARD_CRTC_INDEX{0xC600, 0x03D4};

constexpr std::uint16_t DEFAULT_ROWS = 25;
constexpr std::uint16_t BUFFER_START = 0;
constexpr std::size_t CLEARED_FROM = env_field::CURSOR_POSITIONS;  // through video_control
constexpr std::size_t CLEARED_BYTES = 49;

// The one test of a register or memory byte: save it, write the pattern,
// look where the answer shows, and put the saved value back. True when the
// answer is the pattern.
enum class Settle : std::uint8_t { NO, BUS_DELAY };
template <class Read, class Write, class Answer>
bool shows_pattern(Pc& pc, std::uint8_t pattern, Settle settle, Read read, Write write,
                   Answer answer) {
    const std::uint8_t saved = read();
    write(pattern);
    if (settle == Settle::BUS_DELAY) {
        pc.bus_delay();
    }
    const std::uint8_t shown = answer();
    write(saved);
    return shown == pattern;
}

// Register 0x0F of a 6845 reads back what was written; the saved value goes
// back, but the index stays on 0x0F.
bool crtc_answers(Pc& pc, std::uint16_t index_port) {
    const auto data_port = static_cast<std::uint16_t>(index_port + 1);
    pc.port_out(index_port, CURSOR_LOCATION_LOW);
    const auto read = [&] { return pc.port_in(data_port); };
    return shows_pattern(
        pc, TEST_PATTERN, Settle::BUS_DELAY, read,
        [&](std::uint8_t value) { pc.port_out(data_port, value); }, read);
}

bool board_memory_answers(Pc& pc) {
    const auto read = [&] { return pc.read_memory(BOARD_TEST_BYTE); };
    return shows_pattern(
        pc, TEST_PATTERN, Settle::BUS_DELAY, read,
        [&](std::uint8_t value) { pc.write_memory(BOARD_TEST_BYTE, value); }, read);
}

// A board that keeps the colour controller's registers in its shared memory
// shows the memory byte at 0x03D4 as the index port.
bool board_mirrors_crtc(Pc& pc) {
    return shows_pattern(
        pc, MIRROR_PATTERN, Settle::NO, [&] { return pc.read_memory(BOARD_CRTC_INDEX); },
        [&](std::uint8_t value) { pc.write_memory(BOARD_CRTC_INDEX, value); },
        [&] { return pc.port_in(COLOUR_CRTC); });
}

class Flags {
  public:
    explicit Flags(VideoEnvironment& env, std::size_t field) : env_(env), field_(field) {}
    void set(std::uint16_t bits) {
        env_.set_word(field_, static_cast<std::uint16_t>(env_.word(field_) | bits));
    }
    void clear(std::uint16_t bits) {
        env_.set_word(field_, static_cast<std::uint16_t>(env_.word(field_) & ~bits));
    }
    [[nodiscard]] bool has(std::uint16_t bits) const { return (env_.word(field_) & bits) != 0; }

  private:
    VideoEnvironment& env_;
    std::size_t field_;
};

std::uint16_t memory_bit(std::uint8_t memory_code) {
    switch (memory_code) {
        case 0:
            return ENV_ADAPTER_MEM_64K;
        case 1:
            return ENV_ADAPTER_MEM_128K;
        case 2:
            return ENV_ADAPTER_MEM_192K;
        default:
            return ENV_ADAPTER_MEM_256K;
    }
}

// The controller at 0x3D4 (after the monochrome test, or on an adapter BIOS
// with a monochrome display) and the board at 0xC600.
void test_colour_controller_and_board(Pc& pc, Flags& env) {
    if (crtc_answers(pc, COLOUR_CRTC)) {
        const auto display = static_cast<std::uint8_t>(
            pc.read_memory({bios_data::SEGMENT, bios_data::EQUIPMENT}) & EQUIPMENT_DISPLAY_BITS);
        if (display == EQUIPMENT_COLOUR_40 || display == EQUIPMENT_COLOUR_80) {
            env.set(ENV_COLOUR_CRTC);
            if (!board_memory_answers(pc)) {
                return;
            }
            if (board_mirrors_crtc(pc)) {
                env.set(ENV_MIRRORED_CRTC | ENV_BOARD_C600);
                env.clear(ENV_COLOUR_CRTC | ENV_PLAIN_COLOUR_MODE);
                return;
            }
        }
    }
    if (board_memory_answers(pc)) {
        env.set(ENV_BOARD_C600);
    }
}

void identify_adapters(Pc& pc, VideoEnvironment& record) {
    Flags env(record, env_field::ENV_FLAGS);
    Flags display(record, env_field::DISPLAY_FLAGS);
    const platform::AdapterAnswer adapter =
        pc.adapter_information(platform::ADAPTER_INFO_BH_PRESET, platform::ADAPTER_INFO_CL_PRESET);
    record.set_byte(env_field::SWITCH_SETTINGS, adapter.switch_settings);
    if (adapter.display_type != platform::ADAPTER_INFO_BH_PRESET) {
        env.set(memory_bit(adapter.memory_code));
        env.clear(ENV_LOW_MODE_NO_BIOS);
        env.set(ENV_ADAPTER_BIOS);
        const platform::FontAnswer font = pc.font_information(adapter.display_type);
        record.set_word(env_field::TEXT_ROWS, static_cast<std::uint16_t>(font.last_row + 1));
        record.set_word(env_field::CHAR_HEIGHT, font.char_height);
        const std::uint8_t control = pc.read_memory({bios_data::SEGMENT, bios_data::VIDEO_CONTROL});
        record.set_byte(env_field::VIDEO_CONTROL, control);
        if (adapter.switch_settings > 5) {
            display.set(DISP_SWITCHES_ABOVE_5);
        }
        if ((control & VIDEO_CONTROL_INACTIVE) == 0) {
            env.set(ENV_ADAPTER_ACTIVE);
            env.clear(ENV_PLAIN_COLOUR_MODE);
        }
        if (adapter.display_type != 0) {
            env.set(ENV_ADAPTER_MONO);
            test_colour_controller_and_board(pc, env);
            return;
        }
    }
    // No adapter BIOS, or one on a colour display: the monochrome controller
    // first; the colour one only after it answered, and only without a BIOS.
    if (crtc_answers(pc, MONO_CRTC)) {
        env.set(ENV_MONO_CRTC);
        if (!env.has(ENV_ADAPTER_BIOS)) {
            test_colour_controller_and_board(pc, env);
            return;
        }
    }
    if (board_memory_answers(pc)) {
        env.set(ENV_BOARD_C600);
    }
}

std::uint16_t display_flag_of(std::uint16_t identifier) {
    switch (identifier) {
        case DISPLAY_ID_FLAT_PANEL:
            return DISP_PANEL;
        case DISPLAY_ID_COLOUR:
            return DISP_COLOUR_DISPLAY;
        case DISPLAY_ID_MONO:
            return DISP_MONO_DISPLAY;
        default:
            return 0;
    }
}

// The highest page whose cursor is read: the mode's last page.
std::uint8_t last_page_of(std::int8_t mode) {
    if (mode >= 4 && mode <= 6) {
        return 0;
    }
    if (mode >= 15) {
        return 1;
    }
    return mode == 14 ? 3 : 7;
}

// The record's fields start cleared, the text rows at 25.
void clear_record(VideoEnvironment& env) {
    env.set_word(env_field::ENV_FLAGS, 0);
    env.set_word(env_field::DISPLAY_FLAGS, 0);
    env.set_word(env_field::TEXT_ROWS, DEFAULT_ROWS);
    for (std::size_t offset = CLEARED_FROM; offset < CLEARED_FROM + CLEARED_BYTES; ++offset) {
        env.set_byte(offset, 0);
    }
}

// The current mode, its page layout and display memory; gives the mode as
// a signed byte and sets the segment of its display memory.
std::int8_t probe_video_mode(Pc& pc, VideoEnvironment& env, std::uint16_t& video_segment) {
    Flags env_flags(env, env_field::ENV_FLAGS);
    Flags display_flags(env, env_field::DISPLAY_FLAGS);
    const platform::VideoModeAnswer now = pc.query_video_mode();
    env.set_byte(env_field::VIDEO_MODE, now.mode);
    env.set_byte(env_field::ACTIVE_PAGE, now.active_page);
    const auto row_bytes = static_cast<std::uint16_t>(2 * now.columns);
    env.set_word(env_field::ROW_BYTES, row_bytes);

    // The mode byte counts as signed: modes 0x80 and above lie below 0.
    const auto mode = static_cast<std::int8_t>(now.mode);
    if (mode != 7 && mode >= 4) {
        display_flags.set(DISP_GRAPHICS_MODE);
    }
    if (mode != 15 && mode != 7) {
        display_flags.set(DISP_COLOUR_MODE);
    }
    video_segment = 0xB800;
    if (mode == 7) {
        video_segment = 0xB000;
    } else if (mode >= 13) {
        video_segment = 0xA000;
    } else if (mode <= 6) {
        env_flags.set(ENV_PLAIN_COLOUR_MODE | ENV_LOW_MODE_NO_BIOS);
    } else {
        env_flags.set(ENV_MODE_8_TO_12);
    }
    env.set_word(env_field::VIDEO_SEGMENT, video_segment);

    env.set_word(env_field::BUFFER_START, BUFFER_START);
    const auto page_bytes = static_cast<std::uint16_t>(row_bytes * DEFAULT_ROWS);
    env.set_word(env_field::PAGE_BYTES, page_bytes);
    env.set_word(env_field::PAGE_OFFSET,
                 static_cast<std::uint16_t>(page_bytes * now.active_page + BUFFER_START));
    return mode;
}

// The cursor of every page of `mode`, from the last down, then page 0's
// again in fields of their own.
void probe_cursors(Pc& pc, VideoEnvironment& env, std::int8_t mode) {
    for (int page = last_page_of(mode); page >= 0; --page) {
        const platform::CursorAnswer cursor = pc.query_cursor(static_cast<std::uint8_t>(page));
        const std::size_t slot = 2 * static_cast<std::size_t>(page);
        env.set_word(env_field::CURSOR_POSITIONS + slot,
                     static_cast<std::uint16_t>(cursor.row << 8 | cursor.column));
        env.set_word(env_field::CURSOR_SHAPES + slot,
                     static_cast<std::uint16_t>(cursor.top_line << 8 | cursor.bottom_line));
    }
    const platform::CursorAnswer first_page = pc.query_cursor(0);
    env.set_word(env_field::CURSOR_ROW, first_page.row);
    env.set_word(env_field::CURSOR_COLUMN, first_page.column);
    env.set_word(env_field::CURSOR_TOP_LINE, first_page.top_line);
    env.set_word(env_field::CURSOR_BOTTOM_LINE, first_page.bottom_line);
}

// The screen buffer a multitasker hands out in place of display memory.
void probe_screen_buffer(Pc& pc, VideoEnvironment& env, std::uint16_t video_segment) {
    Flags display_flags(env, env_field::DISPLAY_FLAGS);
    const FarAddress screen = pc.video_buffer_query({video_segment, BUFFER_START});
    env.set_word(env_field::SCREEN_SEGMENT, screen.segment);
    env.set_word(env_field::SCREEN_OFFSET, screen.offset);
    if (screen.segment != video_segment) {
        display_flags.set(DISP_OTHER_BUFFER);
    }
    env.set_word(env_field::SCREEN_SEGMENT_COPY, screen.segment);
    env.set_word(env_field::SCREEN_OFFSET_COPY, screen.offset);
}

}  // namespace

void probe_video_environment(Pc& pc, VideoEnvironment& env) {
    clear_record(env);
    const FarAddress parameters = pc.display_parameters();
    if (parameters.segment != 0) {
        Flags(env, env_field::DISPLAY_FLAGS)
            .set(display_flag_of(platform::read_memory_word(pc, parameters)));
    }
    std::uint16_t video_segment = 0;
    const std::int8_t mode = probe_video_mode(pc, env, video_segment);

    identify_adapters(pc, env);

    const std::uint16_t crtc_port =
        platform::read_memory_word(pc, {bios_data::SEGMENT, bios_data::CRTC_PORT});
    env.set_word(env_field::CRTC_INDEX_PORT, crtc_port);
    env.set_word(env_field::CRTC_STATUS_PORT, static_cast<std::uint16_t>(crtc_port + 6));

    probe_cursors(pc, env, mode);
    if (pc.multitasker_version() != 0) {
        Flags(env, env_field::ENV_FLAGS).set(ENV_MULTITASKER);
    }
    probe_screen_buffer(pc, env, video_segment);
}
