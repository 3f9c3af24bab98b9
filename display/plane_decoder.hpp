// Decoding of the run-length coded picture data of 16-colour records
// (four bit planes, stored column by column with inverted bits) and of
// 320x200 256-colour records (one plane of colour register numbers) into
// the PlaneBuffer, with the palette programmed on the way.
#pragma once

#include <cstdint>

namespace display {

class DisplayRun;

// Reads the body of the record in `record_header` from the source, which
// stands just after the header: palette, reserved block, picture data.
// Sets the PlaneGeometry. A file that ends early leaves the planes the
// decode did not reach as they were.
void decode_planar_picture(DisplayRun& run);
// Expands the PlaneRunData from the reader into the planes of the kind.
void expand_plane_runs(DisplayRun& run);

}  // namespace display
