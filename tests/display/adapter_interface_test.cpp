#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/adapter_interface.hpp"
#include "display/display_driver.hpp"
#include "fixtures/strip_encoder.hpp"
#include "platform/sim/pc/hires_interface.hpp"
#include "tests/display/display_fixture.hpp"

namespace {

using fixture::Bytes;
using platform::sim::HiresInterface;
using platform::sim::PcHardware;
using platform::sim::PcProfile;

using Calls = std::vector<std::uint8_t>;

const std::string HARDWARE_MESSAGE =
    "Cannot display this picture with your\r\ngraphics hardware.\r\n\n";
const Calls PROBE_CALLS = {30, 8, 48, 14, 20, 9, 29, 7, 32, 34};

// The calls one picture makes: open and prepare, the palette in pairs, the
// strips (as many as were decoded), then clear and close.
Calls picture_calls(int strips) {
    Calls calls = {8, 48, 14, 20, 9};
    calls.insert(calls.end(), 128, 19);
    for (int i = 0; i < strips; ++i) {
        calls.insert(calls.end(), {21, 24});
    }
    calls.insert(calls.end(), {7, 32, 34});
    return calls;
}

Calls joined(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const fixture::Image& picture() {
    static const fixture::Image image = fixture::sample_image(640, 480, 256, 9);
    return image;
}

Bytes wide_record() {
    return fixture::record_640x480x256(fixture::sample_palette_block(),
                                       fixture::encode_strips(picture()));
}

// Every pixel of the interface's 640x480 frame, its last line and column
// included, is colour 0.
bool frame_is_clear(const HiresInterface& driver) {
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (driver.pixel(x, y) != 0) {
                return false;
            }
        }
    }
    return true;
}

// The hires machine with its interface changed by `change`.
struct InterfaceMachine {
    explicit InterfaceMachine(void (*change)(platform::sim::AdapterInterfaceHardware&) = nullptr)
        : display(PcProfile::HIRES) {
        if (change != nullptr) {
            PcHardware hardware = platform::sim::describe(PcProfile::HIRES);
            change(*hardware.adapter_interface);
            display.machine.pc.attach_resident_interface(
                std::make_unique<HiresInterface>(*hardware.adapter_interface));
        }
    }
    [[nodiscard]] HiresInterface& driver() const {
        return dynamic_cast<HiresInterface&>(*display.machine.pc.resident_interface());
    }

    fixture::DisplayMachine display;
};

TEST(AdapterInterface, TestOnceThenEachPictureOpensDrawsAndCloses) {
    InterfaceMachine hires;
    hires.display.run(fixture::capture_file({wide_record(), wide_record()}));
    EXPECT_EQ(hires.display.output(), "");
    EXPECT_EQ(hires.display.machine.console.beeps(), 0);
    EXPECT_EQ(hires.driver().calls(), joined({PROBE_CALLS, picture_calls(48), picture_calls(48)}));
    // The test opens with 0xC0, the first picture with 0, the next with
    // 0xC0 again.
    EXPECT_EQ(hires.driver().open_flags(), (Calls{0xC0, 0x00, 0xC0}));
    EXPECT_FALSE(hires.driver().is_open());
    // The state area is handed over on a paragraph of its own.
    EXPECT_NE(hires.driver().state_area_segment(), 0);
    ASSERT_EQ(hires.display.keeper.screens.size(), 2U);
    EXPECT_TRUE(hires.display.keeper.screens[1].pixels == picture().pixels);
    // Closing cleared the whole picture, to its last line.
    EXPECT_NE(picture().pixels.back(), 0);
    EXPECT_TRUE(frame_is_clear(hires.driver()));
    // The interface path leaves the BIOS video mode alone until text mode.
    EXPECT_EQ(hires.display.machine.pc.log().only({"set_video_mode"}),
              (std::vector<std::string>{"set_video_mode 03", "set_video_mode 03"}));
}

TEST(AdapterInterface, UnusableInterfaceFallsBackToTheBankedTest) {
    struct Case {
        const char* what;
        void (*change)(platform::sim::AdapterInterfaceHardware&);
        Calls calls;
        int beeps;
    };
    const Case cases[] = {
        {"depth 4", [](platform::sim::AdapterInterfaceHardware& h) { h.depth = 4; }, PROBE_CALLS,
         0},
        {"open fails", [](platform::sim::AdapterInterfaceHardware& h) { h.open_status = 2; },
         PROBE_CALLS, 1},
        {"entry query with carry",
         [](platform::sim::AdapterInterfaceHardware& h) { h.answers_entry_query = false; },
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InterfaceMachine hires(c.change);
        hires.display.run(fixture::capture_file({wide_record(), wide_record()}));
        // No banked adapter on this machine: the message for each picture,
        // the test only once.
        EXPECT_EQ(hires.display.output(), HARDWARE_MESSAGE + HARDWARE_MESSAGE);
        EXPECT_EQ(hires.driver().calls(), c.calls);
        EXPECT_EQ(hires.display.machine.console.beeps(), c.beeps);
        EXPECT_EQ(hires.display.machine.pc.log().count("interrupt_vector"), 1U);
        EXPECT_EQ(hires.display.machine.console.keys_read(), 0);
    }
}

TEST(AdapterInterface, NoVectorMeansNoCallAndTheBankedAdapterDecides) {
    struct Case {
        PcProfile profile;
        std::string output;
        std::size_t screens;
    };
    const Case cases[] = {
        {PcProfile::VGA, HARDWARE_MESSAGE + HARDWARE_MESSAGE, 0},
        {PcProfile::ATI, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platform::sim::profile_name(c.profile)));
        fixture::DisplayMachine display(c.profile);
        display.run(fixture::capture_file({wide_record(), wide_record()}));
        EXPECT_EQ(display.output(), c.output);
        EXPECT_EQ(display.machine.pc.log().count("adapter_entry_query"), 0U);
        EXPECT_EQ(display.machine.pc.log().count("far_call"), 0U);
        EXPECT_EQ(display.machine.pc.log().count("interrupt_vector"), 1U);
        EXPECT_EQ(display.keeper.screens.size(), c.screens);
    }
}

// An open that fails while a picture is entered beeps once; the palette and
// the strips are sent all the same.
TEST(AdapterInterface, FailedOpenOfAPictureBeepsAndSendsTheRest) {
    fixture::RecordAtHand at_hand(fixture::capture_file({wide_record()}), PcProfile::HIRES);
    ASSERT_TRUE(probe_adapter_interface(at_hand.run));
    auto& driver = dynamic_cast<HiresInterface&>(*at_hand.machine.pc.resident_interface());
    driver.set_open_status(1);
    at_hand.run.display.wide_256_support = display::Wide256Support::SHOWABLE;
    at_hand.machine.console.add_keys(" ");
    display_record(at_hand.run);
    EXPECT_EQ(at_hand.machine.console.beeps(), 1);
    EXPECT_EQ(driver.calls(), joined({PROBE_CALLS, picture_calls(48)}));
    EXPECT_EQ(at_hand.machine.console.keys_read(), 1);
}

// Data that end inside strip 21: twenty strips reach the screen; after the
// key the whole area is cleared and the interface closed.
TEST(AdapterInterface, PictureThatEndsEarlyShowsItsStripsAndIsStillCleared) {
    Bytes record = wide_record();
    // Cut the data where strip 21 begins, plus a few bytes of it.
    Bytes first_20 = fixture::encode_strips(
        {640, 200, Bytes(picture().pixels.begin(), picture().pixels.begin() + 640 * 200)});
    record.resize(128 + 768 + 1920 + first_20.size() + 3);
    InterfaceMachine hires;
    hires.display.run(record);
    EXPECT_EQ(hires.driver().calls(), joined({PROBE_CALLS, picture_calls(20)}));
    ASSERT_EQ(hires.display.keeper.screens.size(), 1U);
    const platform::sim::ScreenImage& shown = hires.display.keeper.screens[0];
    EXPECT_TRUE(std::equal(shown.pixels.begin(), shown.pixels.begin() + 640 * 200,
                           picture().pixels.begin()));
    EXPECT_TRUE(std::all_of(shown.pixels.begin() + 640 * 200, shown.pixels.end(),
                            [](std::uint8_t p) { return p == 0; }));
    EXPECT_TRUE(frame_is_clear(hires.driver()));
    EXPECT_FALSE(hires.driver().is_open());
}

// A read error inside the strips ends the run; the error message first
// clears and closes the interface, then returns to text mode.
TEST(AdapterInterface, ReadErrorClosesTheInterfaceBeforeTheMessage) {
    InterfaceMachine hires;
    // Read 1 is the header, 2 the palette, 3 the reserved block, 4 the
    // first refill of strip data.
    hires.display.machine.files.fail_call(platform::sim::DosCall::READ, 5, 5);
    hires.display.run(fixture::capture_file({wide_record()}));
    EXPECT_EQ(hires.display.output(),
              "********************* ERROR *********************\r\n"
              "Cannot read from source file.\r\n\n");
    EXPECT_EQ(hires.display.machine.console.beeps(), 1);
    const Calls& calls = hires.driver().calls();
    ASSERT_GT(calls.size(), PROBE_CALLS.size() + 5 + 128 + 3);
    EXPECT_EQ(Calls(calls.end() - 3, calls.end()), (Calls{7, 32, 34}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), AI_CLOSE), 2);
    EXPECT_FALSE(hires.driver().is_open());
    EXPECT_EQ(hires.display.machine.pc.log().only({"set_video_mode"}),
              std::vector<std::string>{"set_video_mode 03"});
}

// The calls go through only while a 640x480 256-colour picture goes
// through the interface.
TEST(AdapterInterface, CallsOutsideTheInterfacePathAreDropped) {
    struct Case {
        const char* what;
        bool wide_256;
        display::BankedAdapter banked;
        std::size_t far_calls;
    };
    const Case cases[] = {
        {"interface path", true, display::BankedAdapter::NONE, 1 + 1 + 2 + 3},
        {"no 640x480 256-colour picture", false, display::BankedAdapter::NONE, 0},
        {"ati", true, display::BankedAdapter::ATI, 0},
        {"genoa", true, display::BankedAdapter::GENOA, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::RecordAtHand at_hand(fixture::capture_file({wide_record()}), PcProfile::HIRES);
        display::DisplayState& display = at_hand.run.display;
        display.adapter_interface.entry_table =
            *at_hand.machine.pc.resident_interface()->entry_table();
        display.wide_256 = c.wide_256;
        display.banked.banked_adapter = c.banked;
        std::array<std::uint8_t, 8> pair{};
        open_adapter(at_hand.run);
        load_adapter_palette(at_hand.run, 0, pair);
        write_adapter_strip(at_hand.run, 0, 0, 640, 10,
                            std::span(display.plane_buffer).subspan(640, 6400));
        close_adapter(at_hand.run);
        EXPECT_EQ(at_hand.machine.pc.log().count("far_call"), c.far_calls);
        EXPECT_EQ(at_hand.machine.console.beeps(), 0);
    }
}

}  // namespace
