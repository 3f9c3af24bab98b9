// Ends a viewer run from inside a key wait: the window was closed, or a
// picture could not be written. Caught by reelview's main, which says why.
#pragma once

#include <string>

namespace viewer {

struct ViewerStop {
    std::string message;  // empty when the user ended the run
};

}  // namespace viewer
