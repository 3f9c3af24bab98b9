// Decode, transposition and screen write of whole pictures on the
// simulated VGA, and the strip decode of 640x480 256-colour pictures onto
// the ATI banked adapter and through the adapter interface.
#include <benchmark/benchmark.h>

#include "bench/picture_show.hpp"

namespace {

void show_picture(benchmark::State& state, bench::PictureKind kind) {
    bench::PictureShow show(kind);
    while (state.KeepRunning()) {
        show.show();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * show.pixels()));
    state.SetLabel("items are pixels");
}

BENCHMARK_CAPTURE(show_picture, planar_640x480x16, bench::PictureKind::PLANAR_640X480)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(show_picture, chained_320x200x256, bench::PictureKind::COLOURS_256_320X200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(show_picture, strips_640x480x256_ati, bench::PictureKind::WIDE_256_ATI)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(show_picture, strips_640x480x256_hires, bench::PictureKind::WIDE_256_HIRES)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
