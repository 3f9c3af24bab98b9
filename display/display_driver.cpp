/*
 * Takes one picture record from its header to the screen and back to text mode. The header's kind
 * is stored in the display state, and from that and the detected hardware one of three display
 * paths or a message is chosen. Hardware detection and the 640x480 test run once each, at the
 * first picture that needs them, and their results serve the records after it.
 */
#include "display/display_driver.hpp"

#include <span>

#include "core/messages.hpp"
#include "core/picture_kinds.hpp"
#include "display/adapter_interface.hpp"
#include "display/display_caps.hpp"
#include "display/display_run.hpp"
#include "display/plane_decoder.hpp"
#include "display/plane_transfer.hpp"
#include "display/strip_decoder.hpp"
#include "display/video_mode.hpp"

namespace {

enum class ShowStep : std::uint8_t { PLANAR, COPY_256, WIDE_256, HARDWARE_MESSAGE };

// Sets the kind from the header; false when the record is not displayable.
bool classify_record(DisplayRun& run) {
    DisplayState& display = run.display;
    const PictureKind* kind = find_picture_kind(PictureHeader(run.state.record_header));
    // Reset before the lookup result is tested, so a record of no known kind does not keep the
    // settings of the picture before it.
    display.wide_256 = false;
    display.header_palette = true;
    display.display_kind = KIND_MODE_WORD_PENDING;
    if (kind == nullptr || kind->show == PictureShow::NONE) {
        return false;
    }
    display.display_kind = kind->number;
    display.header_palette = kind->signature == SIGNATURE_MODE_WORD;
    display.wide_256 = kind->show == PictureShow::STRIPS_640X480;
    return true;
}

// A 640x480 picture depends on the stored result of the availability test; other kinds need their
// own caps_bit among the modes detected at the first picture.
ShowStep choose_show_step(DisplayRun& run) {
    DisplayState& display = run.display;
    if (display.wide_256) {
        if (display.wide_256_support == Wide256Support::UNTESTED) {
            // The availability test runs once, at the first such picture.
            display.wide_256_support = Wide256Support::SHOWABLE;
            if (!probe_adapter_interface(run)) {
                display.wide_256_support = Wide256Support::NOT_SHOWABLE;
            }
        }
        if (display.wide_256_support == Wide256Support::SHOWABLE) {
            return ShowStep::WIDE_256;
        }
        // Nothing will be shown, so the flag must not stay up and let ai_call through.
        display.wide_256 = false;
        return ShowStep::HARDWARE_MESSAGE;
    }
    const PictureKind& kind = planar_kind(display.display_kind);
    if ((display.caps.display_caps & kind.caps_bit) == 0) {
        return ShowStep::HARDWARE_MESSAGE;
    }
    return kind.show == PictureShow::COPY_256 ? ShowStep::COPY_256 : ShowStep::PLANAR;
}

// The decoded bytes go to the screen as they lie in the plane buffer, with no transpose step as on
// the planar path.
void copy_256_colour_picture(DisplayRun& run) {
    const PictureKind& kind = planar_kind(run.display.display_kind);
    run.pc.copy_to_display(0, std::span(run.display.plane_buffer).first(kind.plane_bytes));
}

}  // namespace

RunCourse display_record(DisplayRun& run) {
    run.state.more_records = true;
    if (!classify_record(run)) {
        // Only a run whose very first record is unusable fails. A later one ends the run quietly,
        // with the outcome as it was.
        if (run.state.first_record) {
            run.outcome = RunOutcome::FAILED;
            print_message(run, MSG_CANNOT_DISPLAY_FORMAT);
            beep(run);
        }
        return RunCourse::STOP;
    }
    DisplayState& display = run.display;
    if (display.detection_pending) {
        // The buffers are members of the display state, so there is
        // nothing to bind; they start as zeros from the first picture on,
        // and the programs that never show one never touch their pages.
        display.detection_pending = false;
        display.plane_buffer.fill(0);
        display.palette_buffer.fill(0);
        display.ai_state_area.fill(0);
        // Has to come before choose_show_step, which tests these bits.
        detect_display_caps(run, display.caps);
    }
    switch (choose_show_step(run)) {
        case ShowStep::PLANAR:
            set_picture_video_mode(run);
            decode_planar_picture(run);
            transpose_planes(run);
            write_planes_to_screen(run);
            break;
        case ShowStep::COPY_256:
            set_picture_video_mode(run);
            decode_planar_picture(run);
            copy_256_colour_picture(run);
            break;
        case ShowStep::WIDE_256:
            // The availability test leaves this flag false when it went through the interface.
            // Without setting it again, the first such picture would have its interface calls
            // dropped.
            display.wide_256 = true;
            set_picture_video_mode(run);
            decode_strip_picture(run);
            break;
        case ShowStep::HARDWARE_MESSAGE:
            // The outcome is marked as failed, yet the run goes on, since a later picture may suit
            // the hardware. No video mode was set, so there is no key wait and nothing to restore.
            run.outcome = RunOutcome::FAILED;
            print_message(run, MSG_CANNOT_DISPLAY_WITH_HARDWARE);
            return RunCourse::GO_ON;
    }
    // Any key goes on, Escape included.
    read_key(run);
    // Comes after the key wait so that the picture stays up until then. If the wait throws
    // EndOfRun, this line is skipped and the mode's before-message hook has to bring text mode
    // back.
    restore_text_mode(run);
    return RunCourse::GO_ON;
}
