#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "core/messages.hpp"
#include "display/video_mode.hpp"
#include "split/split_run.hpp"
#include "tests/display/display_fixture.hpp"
#include "typeinfo/type_report_run.hpp"

namespace {

using fixture::RecordAtHand;

TEST(ModeSwitch, SetsEachModeOnceAndResetsPlanarRegistersAfterIt) {
    struct Case {
        std::uint16_t kind;
        bool header_palette;
        const char* mode;
    };
    const Case cases[] = {
        {1, true, "set_video_mode 0e"},
        {3, true, "set_video_mode 10"},
        {7, true, "set_video_mode 12"},
        {10, false, "set_video_mode 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RecordAtHand at_hand(fixture::picture_header(0xC184, 3, 128));
        at_hand.run.display.display_kind = c.kind;
        at_hand.run.display.header_palette = c.header_palette;
        set_picture_video_mode(at_hand.run);
        const std::vector<std::string>& calls = at_hand.machine.pc.log().entries();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), c.mode);
        EXPECT_EQ(calls.size(), c.header_palette ? 9U : 1U);
        EXPECT_EQ(at_hand.run.display.video_state, video_state_of_kind(c.kind));
        // The same state again: no BIOS call, no register reset.
        at_hand.machine.pc.log().clear();
        set_picture_video_mode(at_hand.run);
        EXPECT_TRUE(at_hand.machine.pc.log().entries().empty());
    }
}

TEST(ModeSwitch, TextModeRestoreActsOnlyOutOfTextMode) {
    RecordAtHand at_hand(fixture::picture_header(0xC185, 0, 128));
    restore_text_mode(at_hand.run);
    EXPECT_TRUE(at_hand.machine.pc.log().entries().empty());
    at_hand.run.display.display_kind = 10;
    set_picture_video_mode(at_hand.run);
    at_hand.machine.pc.log().clear();
    // A message of many bytes switches back once, before its first byte.
    print_message(at_hand.run, MSG_CANNOT_READ_SOURCE);
    EXPECT_EQ(at_hand.machine.pc.log().entries(), std::vector<std::string>{"set_video_mode 03"});
    EXPECT_EQ(at_hand.run.display.video_state, VideoState::TEXT);
    EXPECT_EQ(at_hand.machine.console.output(), "Cannot read from source file.\r\n\n");
}

// Only a display run has a PC and a screen mode: the runs of the other
// modes cannot reach the mode switch, nor the way back to text mode, and
// their messages print with no routine before the bytes.
TEST(ModeSwitch, OtherModesNeverTouchTheVideoMode) {
    static_assert(std::is_invocable_v<decltype(set_picture_video_mode), DisplayRun&>);
    static_assert(!std::is_invocable_v<decltype(set_picture_video_mode), UtilityRun&>);
    static_assert(!std::is_invocable_v<decltype(set_picture_video_mode), SplitRun&>);
    static_assert(!std::is_invocable_v<decltype(restore_text_mode), UtilityRun&>);
    static_assert(!std::is_invocable_v<decltype(restore_text_mode), SplitRun&>);
    // Their before-message hook is the frame's own, which does nothing.
    using FramesOwnHook = void (UtilityRun::*)();
    static_assert(std::is_same_v<decltype(&TypeReportRun::before_message), FramesOwnHook>);
    static_assert(std::is_same_v<decltype(&SplitRun::before_message), FramesOwnHook>);
    static_assert(!std::is_same_v<decltype(&DisplayRun::before_message), FramesOwnHook>);
    fixture::SimMachine machine;
    machine.files.add_file("FILM.CAP", fixture::picture_record(0xC184, 7, 128));
    machine.console.add_keys("y");
    machine.run(UtilityMode::TYPE_REPORT, " film.cap");
    machine.run(UtilityMode::SPLIT, " film.cap out");
    machine.run(UtilityMode::SPLIT, " missing.cap out");
    EXPECT_TRUE(machine.pc.log().entries().empty());
}

}  // namespace
