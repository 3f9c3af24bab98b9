/*
 * Moves the screen between text mode and the picture modes. Both functions skip the mode set when
 * video_state already names the wanted state, and update it only after the switch. Wide pictures
 * go through the adapter interface or, with a banked adapter, a plain mode set; the rest take
 * their mode from the table of planar kinds.
 */
#include "display/video_mode.hpp"

#include <cstdint>

#include "core/picture_kinds.hpp"
#include "display/adapter_interface.hpp"
#include "display/banked_adapter.hpp"
#include "display/display_run.hpp"
#include "display/plane_transfer.hpp"

namespace {

constexpr std::uint8_t BIOS_MODE_TEXT = 0x03;

}  // namespace

void set_picture_video_mode(DisplayRun& run) {
    DisplayState& display = run.display;
    if (display.wide_256) {
        if (display.video_state == VideoState::WIDE_256) {
            return;
        }
        if (display.banked.banked_adapter == BankedAdapter::NONE) {
            // A failed open has beeped; the picture goes on all the same.
            open_adapter(run);
            prepare_adapter(run);
        } else {
            run.pc.set_video_mode(display.banked.mode_number);
        }
        display.video_state = VideoState::WIDE_256;
        return;
    }
    const VideoState planar = video_state_of_kind(display.display_kind);
    if (display.video_state == planar) {
        return;
    }
    run.pc.set_video_mode(planar_kind(display.display_kind).bios_mode);
    reset_planar_registers(run);
    display.video_state = planar;
}

void restore_text_mode(DisplayRun& run) {
    DisplayState& display = run.display;
    // Tested while video_state still says WIDE_256: a banked adapter was set by mode number alone,
    // so there is nothing to close.
    if (display.video_state == VideoState::WIDE_256 &&
        display.banked.banked_adapter == BankedAdapter::NONE) {
        close_adapter(run);
    }
    if (display.video_state == VideoState::TEXT) {
        return;
    }
    run.pc.set_video_mode(BIOS_MODE_TEXT);
    display.video_state = VideoState::TEXT;
}
