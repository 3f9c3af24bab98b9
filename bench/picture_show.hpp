// One picture of the display path, set up on a simulated machine so that its
// decode, transposition and screen write can be timed on their own: the
// 16-colour and 320x200 kinds on a VGA, 640x480 with 256 colours on the
// ATI banked adapter or through the hires machine's adapter interface.
#pragma once

#include <cstdint>
#include <memory>

#include "display/display_run.hpp"
#include "fixtures/sim_run.hpp"

namespace bench {

enum class PictureKind : std::uint8_t {
    PLANAR_640X480,
    COLOURS_256_320X200,
    WIDE_256_ATI,
    WIDE_256_HIRES
};

class PictureShow {
  public:
    explicit PictureShow(PictureKind kind);

    // Decodes the picture from the start of its body and puts it on the
    // screen, as a show step of the display mode does after the mode set.
    void show();
    [[nodiscard]] std::size_t pixels() const;

  private:
    PictureKind kind_;
    fixture::SimMachine machine_;
    std::unique_ptr<display::DisplayRun> run_;
};

}  // namespace bench
