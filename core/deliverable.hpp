// What one program fixes when it is built: its banner and usage text, and
// the run type of its mode.
#pragma once

#include "core/message_text.hpp"

namespace core {

// The texts of a program: the banner every run prints first, the usage a
// command tail that will not do is answered with.
struct Deliverable {
    MessageText banner;
    MessageText usage;
};

// A program's texts with the run type of its mode (a UtilityRun, which holds
// the mode's state and hooks). A run type takes only a deliverable of its
// own, so the program chooses its mode and its state in one choice.
template <class Run>
struct DeliverableOf : Deliverable {};

}  // namespace core
