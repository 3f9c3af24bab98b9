// The video BIOS of the simulated PC (interrupt 0x10): the mode set and the
// queries answer from the BIOS data area, as the IBM BIOSes do; the palette
// and colour-register calls and the picture of the mode set go to the
// graphics adapter. A service the hardware description leaves out returns
// with the registers as the caller set them.
#include <algorithm>
#include <array>

#include "platform/bios_data_area.hpp"
#include "platform/sim/pc/sim_pc.hpp"

namespace platform::sim {

namespace {

constexpr std::uint8_t FUNCTIONALITY_PRESENT = 0x1B;
constexpr std::uint8_t FUNCTIONALITY_ABSENT = 0x00;  // AL as AX = 0x1B00 set it
constexpr std::uint8_t ADAPTER_INFO_BL_PRESET = 0x10;
constexpr std::uint8_t TEXT_MODE_MONO = 7;

}  // namespace

void SimPc::set_video_mode(std::uint8_t mode) {
    log_.add([&] { return "set_video_mode " + hex(mode, 2); });
    const auto known = std::find_if(bios_modes_.begin(), bios_modes_.end(),
                                    [mode](const BiosMode& entry) { return entry.mode == mode; });
    if (known == bios_modes_.end()) {
        return;
    }
    if (adapter_ != nullptr && !adapter_->set_mode(mode)) {
        return;
    }
    namespace bd = bios_data;
    set_bios_byte(bd::VIDEO_MODE, mode);
    set_bios_word(bd::COLUMNS, known->columns);
    set_bios_word(bd::PAGE_START, 0);
    for (std::uint16_t page = 0; page < 8; ++page) {
        set_bios_word(static_cast<std::uint16_t>(bd::CURSORS + 2 * page), 0);
    }
    set_bios_byte(bd::ACTIVE_PAGE, 0);
    const bool mono = mode == TEXT_MODE_MONO;
    set_bios_byte(bd::CURSOR_START, mono ? 11 : 6);
    set_bios_byte(bd::CURSOR_END, mono ? 12 : 7);
    set_bios_word(bd::CRTC_PORT, mono ? 0x3B4 : 0x3D4);
}

VideoModeAnswer SimPc::query_video_mode() {
    log_.add("query_video_mode");
    namespace bd = bios_data;
    return {bios_byte(bd::VIDEO_MODE), bios_byte(bd::COLUMNS), bios_byte(bd::ACTIVE_PAGE)};
}

CursorAnswer SimPc::query_cursor(std::uint8_t page) {
    log_.add([&] { return "query_cursor " + hex(page, 1); });
    namespace bd = bios_data;
    const auto slot = static_cast<std::uint16_t>(bd::CURSORS + 2 * (page % 8));
    return {bios_byte(slot + 1), bios_byte(slot), bios_byte(bd::CURSOR_START),
            bios_byte(bd::CURSOR_END)};
}

void SimPc::set_palette_registers(std::span<const std::uint8_t, 17> registers) {
    log_.add("set_palette_registers");
    if (adapter_ != nullptr) {
        adapter_->set_palette_registers(registers);
    }
}

void SimPc::set_colour_registers(std::uint16_t first, std::uint16_t count,
                                 std::span<const std::uint8_t> rgb) {
    log_.add([&] { return "set_colour_registers " + hex(first, 2) + " " + hex(count, 3); });
    if (adapter_ != nullptr) {
        adapter_->set_colour_registers(first, count, rgb);
    }
}

std::uint8_t SimPc::functionality_state(std::span<std::uint8_t, 64> answer) {
    log_.add("functionality_state");
    if (!functionality_service_) {
        return FUNCTIONALITY_ABSENT;
    }
    // The dynamic state: the static table's address, then the video state
    // from the BIOS data area at the offsets of the IBM answer.
    namespace bd = bios_data;
    std::fill(answer.begin(), answer.end(), std::uint8_t{0});
    const auto put_word = [&answer](std::size_t at, std::uint16_t value) {
        answer[at] = static_cast<std::uint8_t>(value);
        answer[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    put_word(0x00, STATIC_FUNCTIONALITY_TABLE.offset);
    put_word(0x02, STATIC_FUNCTIONALITY_TABLE.segment);
    answer[0x04] = bios_byte(bd::VIDEO_MODE);
    put_word(0x05, bios_word(bd::COLUMNS));
    put_word(0x09, bios_word(bd::PAGE_START));
    for (std::uint16_t slot = 0; slot < 16; ++slot) {
        answer[0x0B + slot] = bios_byte(static_cast<std::uint16_t>(bd::CURSORS + slot));
    }
    answer[0x1B] = bios_byte(bd::CURSOR_END);
    answer[0x1C] = bios_byte(bd::CURSOR_START);
    answer[0x1D] = bios_byte(bd::ACTIVE_PAGE);
    put_word(0x1E, bios_word(bd::CRTC_PORT));
    answer[0x22] = static_cast<std::uint8_t>(bios_byte(bd::LAST_ROW) + 1);
    put_word(0x23, bios_word(bd::CHAR_HEIGHT));
    return FUNCTIONALITY_PRESENT;
}

AdapterAnswer SimPc::adapter_information(std::uint8_t bh_preset, std::uint8_t cl_preset) {
    log_.add([&] { return "adapter_information " + hex(bh_preset, 2) + " " + hex(cl_preset, 2); });
    if (!adapter_bios_) {
        return {bh_preset, ADAPTER_INFO_BL_PRESET, cl_preset};
    }
    return {adapter_bios_->display_type, adapter_bios_->memory_code,
            adapter_bios_->switch_settings};
}

FontAnswer SimPc::font_information(std::uint8_t bh) {
    log_.add([&] { return "font_information " + hex(bh, 2); });
    if (!font_service_) {
        return {};  // CX and DL reach the call without a preset; they read 0
    }
    return {bios_word(bios_data::CHAR_HEIGHT), bios_byte(bios_data::LAST_ROW)};
}

FarAddress SimPc::display_parameters() {
    log_.add("display_parameters");
    return display_type_identifier_ ? DISPLAY_PARAMETER_TABLE : FarAddress{};
}

FarAddress SimPc::video_buffer_query(FarAddress presumed) {
    log_.add([&] { return "video_buffer_query " + hex(presumed); });
    return video_buffer_.value_or(presumed);
}

std::uint16_t SimPc::extended_mode_check(std::uint8_t al, std::uint16_t bx,
                                         std::uint16_t bp_preset) {
    log_.add([&] {
        return "extended_mode_check " + hex(al, 2) + " " + hex(bx, 4) + " " + hex(bp_preset, 4);
    });
    for (const ExtendedModeAnswer& answer : extended_mode_answers_) {
        if (answer.mode == al && answer.bx == bx) {
            return answer.bp;
        }
    }
    return bp_preset;
}

}  // namespace platform::sim
