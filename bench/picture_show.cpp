/*
 * Prepares a generated picture on a simulated machine so that showing it can be repeated and timed
 * apart from the set-up. The constructor builds the record, opens it as a file, reads its header
 * and sets the video mode; show() then only decodes and writes to the screen. The picture kind
 * steers every step, from the machine profile to the decoder.
 */
#include "bench/picture_show.hpp"

#include <span>

#include "display/adapter_interface.hpp"
#include "display/plane_decoder.hpp"
#include "display/plane_transfer.hpp"
#include "display/strip_decoder.hpp"
#include "display/video_mode.hpp"
#include "fixtures/picture_encoder.hpp"
#include "fixtures/strip_encoder.hpp"

namespace bench {

namespace {

bool is_wide(PictureKind kind) {
    return kind == PictureKind::WIDE_256_ATI || kind == PictureKind::WIDE_256_HIRES;
}

platform::sim::PcProfile profile_of(PictureKind kind) {
    switch (kind) {
        case PictureKind::WIDE_256_ATI:
            return platform::sim::PcProfile::ATI;
        case PictureKind::WIDE_256_HIRES:
            return platform::sim::PcProfile::HIRES;
        default:
            return platform::sim::PcProfile::VGA;
    }
}

fixture::Bytes record_of(PictureKind kind) {
    if (is_wide(kind)) {
        const fixture::Image image = fixture::sample_image(640, 480, 256, 3);
        return fixture::record_640x480x256(fixture::sample_palette_block(),
                                           fixture::encode_strips(image));
    }
    if (kind == PictureKind::PLANAR_640X480) {
        const fixture::Image image = fixture::sample_image(640, 480, 16, 1);
        // The mode number is given twice, to the record's header and to the plane layout, and the
        // two must agree.
        return fixture::planar_record({.mode = 7},
                                      fixture::encode_plane_runs(fixture::stored_planes(7, image)));
    }
    const fixture::Image image = fixture::sample_image(320, 200, 256, 2);
    return fixture::record_320x200x256(fixture::Bytes(768, 0x20),
                                       fixture::encode_plane_runs(image.pixels));
}

}  // namespace

PictureShow::PictureShow(PictureKind kind) : kind_(kind), machine_(profile_of(kind)) {
    machine_.files.add_file("FILM.CAP", record_of(kind));
    run_ = std::make_unique<DisplayRun>(fixture::TEST_DISPLAY, machine_.platform(), machine_.pc,
                                        " film.cap");
    ProgramState& state = run_->state;
    state.source_handle = machine_.files.open_file("FILM.CAP", platform::ACCESS_READ).value;
    machine_.files.read_file(state.source_handle, state.record_header);
    DisplayState& display = run_->display;
    // KIND_640X480 covers three of the four picture kinds; wide_256, set below, tells the
    // 256-colour ones from the planar one.
    display.display_kind =
        kind == PictureKind::COLOURS_256_320X200 ? KIND_320X200X256 : KIND_640X480;
    display.header_palette = kind == PictureKind::PLANAR_640X480;
    if (is_wide(kind)) {
        // The one-time test finds the interface or the banked adapter.
        probe_adapter_interface(*run_);
        display.wide_256 = true;
    }
    // Comes last because the display kind, the palette flag and the result of the adapter test
    // must be in place first.
    set_picture_video_mode(*run_);
}

void PictureShow::show() {
    // Goes back to the body, which starts after the 128 bytes ahead of it, so each call decodes
    // the same data.
    machine_.files.move_file_pointer(run_->state.source_handle, platform::SEEK_FROM_START, 128);
    // Drops what the previous show logged, so that repeated calls do not pile up entries.
    machine_.pc.log().clear();
    if (is_wide(kind_)) {
        decode_strip_picture(*run_);
        return;
    }
    decode_planar_picture(*run_);
    if (kind_ == PictureKind::PLANAR_640X480) {
        transpose_planes(*run_);
        write_planes_to_screen(*run_);
    } else {
        // This kind has one byte per pixel, 320 x 200 = 64000, so the decoded buffer is copied as
        // it is, without transposition.
        machine_.pc.copy_to_display(
            0, std::span<const std::uint8_t>(run_->display.plane_buffer.data(), 64000));
    }
}

std::size_t PictureShow::pixels() const {
    return kind_ == PictureKind::COLOURS_256_320X200 ? 320U * 200U : 640U * 480U;
}

}  // namespace bench
