// The error and warning handlers of the PNG files this program writes.
#pragma once

#include <png.h>

namespace viewer {

// libpng's own handlers would print to standard error; errors come back
// through longjmp instead, and warnings are of no use to the user.
[[noreturn]] inline void on_png_error(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}
inline void on_png_warning(png_structp /*png*/, png_const_charp /*message*/) {}

}  // namespace viewer
