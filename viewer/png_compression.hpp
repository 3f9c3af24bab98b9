// The level at which libdeflate compresses the image data of reelview's PNG
// files: level 7 makes files no larger than zlib's level 6, libpng's own,
// in about half the time. The floors of the benchmarks compress at it too.
#pragma once

namespace viewer {

inline constexpr int COMPRESSION_LEVEL = 7;

}  // namespace viewer
