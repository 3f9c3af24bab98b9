/*
 * Checks the record that probe_video_environment fills in, using simulated PCs whose hardware is
 * described field by field. A test starts from a profile, may change some of its fields, runs the
 * probe and then reads the record's bytes, the simulator's log of calls, or the registers and
 * memory left behind. Tests that must prepare registers first build the SimPc and the record
 * themselves and clear the log before probing; the others go through ProbeRun.
 */
#include "videoprobe/probe_video_environment.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"

namespace {

using platform::sim::describe;
using platform::sim::PcHardware;
using platform::sim::PcProfile;
using platform::sim::SimPc;
namespace field = env_field;

// Marks bytes the probe leaves alone: an unwritten word reads back as 0xCCCC, which differs from
// the zeros expected for unused cursor pages.
constexpr std::uint8_t CALLER_BYTE = 0xCC;

// A record the caller filled with CALLER_BYTE, probed on one machine.
struct ProbeRun {
    explicit ProbeRun(const PcHardware& hardware) : pc(hardware) { bytes.fill(CALLER_BYTE); }

    // `env` works on `bytes` itself, so the results are read from there afterwards. A second call
    // probes the same machine again, with the record as the first left it.
    void probe() {
        VideoEnvironment env{bytes};
        probe_video_environment(pc, env);
    }
    // The record keeps words low byte first: 0x24, 0x20 is 0x2024.
    [[nodiscard]] std::uint16_t word(std::size_t offset) const {
        return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    }
    [[nodiscard]] std::vector<std::string> cursor_queries() const {
        return pc.log().only({"query_cursor"});
    }

    SimPc pc;
    std::array<std::uint8_t, VIDEO_ENVIRONMENT_BYTES> bytes{};
};

std::vector<std::string> queries_of_pages(std::initializer_list<int> pages) {
    std::vector<std::string> queries;
    for (const int page : pages) {
        queries.push_back("query_cursor " + std::to_string(page));
    }
    return queries;
}

TEST(VideoProbe, EveryProfileGivesItsFlags) {
    // Machines without an adapter BIOS, CGA and MONO here, get 0x0F and 0 for switches and
    // control, and their char_height stays untouched. MONO also moves the text memory to 0xB000
    // and lacks DISP_COLOUR_MODE.
    const struct {
        PcProfile profile;
        std::uint16_t env_flags;
        std::uint16_t display_flags;
        std::uint16_t video_segment;
        std::uint8_t switch_settings;
        std::uint8_t video_control;
        std::uint16_t text_rows;
        std::uint16_t char_height;  // CALLER_BYTE twice: not written
    } cases[] = {
        {PcProfile::VGA, ENV_ADAPTER_BIOS | ENV_ADAPTER_ACTIVE | ENV_ADAPTER_MEM_256K,
         DISP_COLOUR_MODE | DISP_SWITCHES_ABOVE_5, 0xB800, 9, 0x60, 25, 16},
        {PcProfile::EGA, ENV_ADAPTER_BIOS | ENV_ADAPTER_ACTIVE | ENV_ADAPTER_MEM_256K,
         DISP_COLOUR_MODE | DISP_SWITCHES_ABOVE_5, 0xB800, 9, 0x60, 25, 14},
        {PcProfile::ATI, ENV_ADAPTER_BIOS | ENV_ADAPTER_ACTIVE | ENV_ADAPTER_MEM_256K,
         DISP_COLOUR_MODE | DISP_SWITCHES_ABOVE_5, 0xB800, 9, 0x60, 25, 16},
        {PcProfile::GENOA, ENV_ADAPTER_BIOS | ENV_ADAPTER_ACTIVE | ENV_ADAPTER_MEM_256K,
         DISP_COLOUR_MODE | DISP_SWITCHES_ABOVE_5, 0xB800, 9, 0x60, 25, 16},
        {PcProfile::HIRES, ENV_ADAPTER_BIOS | ENV_ADAPTER_ACTIVE | ENV_ADAPTER_MEM_256K,
         DISP_COLOUR_MODE | DISP_SWITCHES_ABOVE_5, 0xB800, 9, 0x60, 25, 16},
        // The colour controller answers, but is not tested without a
        // monochrome one.
        {PcProfile::CGA, ENV_PLAIN_COLOUR_MODE | ENV_LOW_MODE_NO_BIOS, DISP_COLOUR_MODE, 0xB800,
         0x0F, 0, 25, 0xCCCC},
        {PcProfile::MONO, ENV_MONO_CRTC, 0, 0xB000, 0x0F, 0, 25, 0xCCCC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(platform::sim::profile_name(c.profile)));
        ProbeRun run(describe(c.profile));
        run.probe();
        EXPECT_EQ(run.word(field::ENV_FLAGS), c.env_flags);
        EXPECT_EQ(run.word(field::DISPLAY_FLAGS), c.display_flags);
        EXPECT_EQ(run.word(field::VIDEO_SEGMENT), c.video_segment);
        EXPECT_EQ(run.bytes[field::SWITCH_SETTINGS], c.switch_settings);
        EXPECT_EQ(run.bytes[field::VIDEO_CONTROL], c.video_control);
        EXPECT_EQ(run.word(field::TEXT_ROWS), c.text_rows);
        EXPECT_EQ(run.word(field::CHAR_HEIGHT), c.char_height);
    }
}

TEST(VideoProbe, FillsEveryFieldAtItsOffset) {
    PcHardware hardware = describe(PcProfile::VGA);
    // Page 1 makes page_offset 1 * 4000, or 0x0FA0, while the single cursor fields near the end
    // still have to describe page 0.
    hardware.active_page = 1;
    // The values are all different, so a swapped row and column or a shifted page shows up as a
    // wrong byte.
    hardware.cursors = {
        {{3, 4}, {0x11, 0x22}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16}}};
    // A shape word has the top line in its high byte, so these two are expected as 0x0E, 0x0D in
    // the record, once for each of the eight pages.
    hardware.cursor_top_line = 0x0D;
    hardware.cursor_bottom_line = 0x0E;
    ProbeRun run(hardware);
    run.probe();

    const std::vector<std::uint8_t> expected{
        0x24, 0x20,                                      // env_flags
        0x10, 0x01,                                      // display_flags
        0xA0, 0x00,                                      // row_bytes 160
        0xA0, 0x0F,                                      // page_bytes 4000
        0x01,                                            // active_page
        0x03,                                            // video_mode
        0xD4, 0x03,                                      // crtc_index_port
        0xDA, 0x03,                                      // crtc_status_port
        0x00, 0x00,                                      // buffer_start
        0xA0, 0x0F,                                      // page_offset 4000
        0x00, 0xB8,                                      // video_segment
        0x00, 0x00, 0x00, 0xB8,                          // screen offset and segment
        0x00, 0x00, 0x00, 0xB8,                          // their copies
        0x10, 0x00,                                      // char_height 16
        0xCC, 0xCC,                                      // reserved: the caller's
        0x19, 0x00,                                      // text_rows 25
        0x04, 0x03, 0x22, 0x11, 0x06, 0x05, 0x08, 0x07,  // cursor_positions
        0x0A, 0x09, 0x0C, 0x0B, 0x0E, 0x0D, 0x10, 0x0F,  //
        0x0E, 0x0D, 0x0E, 0x0D, 0x0E, 0x0D, 0x0E, 0x0D,  // cursor_shapes
        0x0E, 0x0D, 0x0E, 0x0D, 0x0E, 0x0D, 0x0E, 0x0D,  //
        0x03, 0x00, 0x04, 0x00,  // cursor row and column of page 0, not the active page
        0x0D, 0x00, 0x0E, 0x00,  // its top and bottom lines
        0,    0,    0,    0,    0,    0,    0,  // reserved
        0x09,                                   // switch_settings
        0x60,                                   // video_control
    };
    ASSERT_EQ(expected.size(), VIDEO_ENVIRONMENT_BYTES);
    EXPECT_EQ(std::vector<std::uint8_t>(run.bytes.begin(), run.bytes.end()), expected);
}

TEST(VideoProbe, EachCallRewritesAllButTheCallersWords) {
    for (const PcProfile profile : {PcProfile::VGA, PcProfile::CGA}) {
        SCOPED_TRACE(std::string(platform::sim::profile_name(profile)));
        ProbeRun first(describe(profile));
        first.probe();
        ProbeRun second(describe(profile));
        // A different fill from CALLER_BYTE: a byte the probe did not write would be 0xCC in one
        // record and 0x33 in the other.
        second.bytes.fill(0x33);
        second.probe();
        second.probe();  // a second call on the same record changes nothing
        for (std::size_t offset = 0; offset < VIDEO_ENVIRONMENT_BYTES; ++offset) {
            // These four bytes are char_height and the reserved word behind it. On the VGA the
            // probe writes char_height, so it is compared there; the reserved word is left out for
            // both machines.
            const bool callers = offset >= field::CHAR_HEIGHT && offset < field::TEXT_ROWS;
            if (!callers || profile == PcProfile::VGA) {
                if (offset != field::RESERVED_WORD && offset != field::RESERVED_WORD + 1) {
                    EXPECT_EQ(first.bytes[offset], second.bytes[offset]) << offset;
                }
            }
        }
        EXPECT_EQ(second.bytes[field::RESERVED_WORD], 0x33);
    }
}

// Modes decide the display memory, the mode bits and the cursor pages.
TEST(VideoProbe, ModeNumbersCountAsSigned) {
    // As a signed byte 0x83 is -125 and counts as a low mode, with the same answers as 3, while
    // 0x7F, the largest positive value, goes with 0x13. The cursor is asked from the highest page
    // down to 0, then once more for page 0.
    const struct {
        std::uint8_t mode;
        std::uint16_t video_segment;
        std::uint16_t mode_env_flags;
        std::uint16_t display_flags;
        std::vector<std::string> cursor_queries;
    } cases[] = {
        {0x83, 0xB800, ENV_PLAIN_COLOUR_MODE | ENV_LOW_MODE_NO_BIOS, DISP_COLOUR_MODE,
         queries_of_pages({7, 6, 5, 4, 3, 2, 1, 0, 0})},
        {0x03, 0xB800, ENV_PLAIN_COLOUR_MODE | ENV_LOW_MODE_NO_BIOS, DISP_COLOUR_MODE,
         queries_of_pages({7, 6, 5, 4, 3, 2, 1, 0, 0})},
        {0x04, 0xB800, ENV_PLAIN_COLOUR_MODE | ENV_LOW_MODE_NO_BIOS,
         DISP_COLOUR_MODE | DISP_GRAPHICS_MODE, queries_of_pages({0, 0})},
        {0x06, 0xB800, ENV_PLAIN_COLOUR_MODE | ENV_LOW_MODE_NO_BIOS,
         DISP_COLOUR_MODE | DISP_GRAPHICS_MODE, queries_of_pages({0, 0})},
        {0x07, 0xB000, 0, 0, queries_of_pages({7, 6, 5, 4, 3, 2, 1, 0, 0})},
        {0x0A, 0xB800, ENV_MODE_8_TO_12, DISP_COLOUR_MODE | DISP_GRAPHICS_MODE,
         queries_of_pages({7, 6, 5, 4, 3, 2, 1, 0, 0})},
        {0x0D, 0xA000, 0, DISP_COLOUR_MODE | DISP_GRAPHICS_MODE,
         queries_of_pages({7, 6, 5, 4, 3, 2, 1, 0, 0})},
        {0x0E, 0xA000, 0, DISP_COLOUR_MODE | DISP_GRAPHICS_MODE, queries_of_pages({3, 2, 1, 0, 0})},
        {0x0F, 0xA000, 0, DISP_GRAPHICS_MODE, queries_of_pages({1, 0, 0})},
        {0x13, 0xA000, 0, DISP_COLOUR_MODE | DISP_GRAPHICS_MODE, queries_of_pages({1, 0, 0})},
        {0x7F, 0xA000, 0, DISP_COLOUR_MODE | DISP_GRAPHICS_MODE, queries_of_pages({1, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        PcHardware hardware = describe(PcProfile::CGA);  // nothing else sets env bits
        hardware.video_mode = c.mode;
        for (std::uint8_t page = 0; page < 8; ++page) {
            // Row page + 1, column 0x50: page 2 is expected as the word 0x0350.
            hardware.cursors[page] = {static_cast<std::uint8_t>(page + 1), 0x50};
        }
        ProbeRun run(hardware);
        run.probe();
        EXPECT_EQ(run.word(field::VIDEO_SEGMENT), c.video_segment);
        EXPECT_EQ(run.word(field::ENV_FLAGS), c.mode_env_flags);
        EXPECT_EQ(run.word(field::DISPLAY_FLAGS), c.display_flags);
        EXPECT_EQ(run.cursor_queries(), c.cursor_queries);
        // The last query repeats page 0 and adds no page. Mode 0x0E has five queries, so pages 0
        // to 3 are filled and 4 to 7 must be zero.
        const std::size_t pages_read = c.cursor_queries.size() - 1;
        for (std::size_t page = 0; page < 8; ++page) {
            const std::uint16_t position = run.word(field::CURSOR_POSITIONS + 2 * page);
            const std::uint16_t shape = run.word(field::CURSOR_SHAPES + 2 * page);
            if (page < pages_read) {
                EXPECT_EQ(position, ((page + 1) << 8) | 0x50) << page;
                EXPECT_EQ(shape, 0x0607) << page;
            } else {
                // Zero and not 0xCC: the probe has to clear the entries of pages it does not ask
                // about.
                EXPECT_EQ(position, 0) << page;
                EXPECT_EQ(shape, 0) << page;
            }
        }
    }
}

TEST(VideoProbe, RowAndPageSizesFollowTheColumnsAndActivePage) {
    // row_bytes is columns * 2 and page_bytes is row_bytes * 25, even with 43 or 50 rows on the
    // screen. page_offset is page_bytes * active_page in 16 bits: 12,750 * 7 = 89,250, less
    // 65,536, is 23,714.
    const struct {
        std::uint8_t columns;
        std::uint8_t active_page;
        std::uint8_t text_rows;
        std::uint16_t row_bytes;
        std::uint16_t page_bytes;
        std::uint16_t page_offset;
    } cases[] = {
        {80, 0, 25, 160, 4000, 0},       {80, 3, 25, 160, 4000, 12000},
        {80, 0, 43, 160, 4000, 0},       {80, 1, 50, 160, 4000, 4000},
        {40, 7, 25, 80, 2000, 14000},    {132, 2, 25, 264, 6600, 13200},
        {255, 7, 25, 510, 12750, 23714},  // 89,250 wraps at 16 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns, page " + std::to_string(c.active_page));
        PcHardware hardware = describe(PcProfile::VGA);
        hardware.columns = c.columns;
        hardware.active_page = c.active_page;
        hardware.text_rows = c.text_rows;
        ProbeRun run(hardware);
        run.probe();
        EXPECT_EQ(run.word(field::ROW_BYTES), c.row_bytes);
        EXPECT_EQ(run.word(field::PAGE_BYTES), c.page_bytes);
        EXPECT_EQ(run.word(field::PAGE_OFFSET), c.page_offset);
        EXPECT_EQ(run.bytes[field::ACTIVE_PAGE], c.active_page);
        EXPECT_EQ(run.word(field::TEXT_ROWS), c.text_rows);
    }
}

// The adapter identification over the controllers, the adapter BIOS and the
// board at 0xC600, each row a change to a plain CGA machine in mode 3.
TEST(VideoProbe, AdapterIdentificationFindsWhatAnswers) {
    using Change = void (*)(PcHardware&);
    // The two flags that mode 3 gives a plain CGA machine. Rows with an adapter BIOS spell out
    // their flags instead, since ENV_LOW_MODE_NO_BIOS is then not expected.
    constexpr std::uint16_t LOW = ENV_PLAIN_COLOUR_MODE | ENV_LOW_MODE_NO_BIOS;
    const struct {
        const char* name;
        Change change;
        std::uint16_t env_flags;
        std::uint16_t display_flags;
    } cases[] = {
        {"both controllers, colour display", [](PcHardware& pc) { pc.mono_crtc = true; },
         LOW | ENV_MONO_CRTC | ENV_COLOUR_CRTC, DISP_COLOUR_MODE},
        {"both controllers, 40-column display",
         [](PcHardware& pc) {
             pc.mono_crtc = true;
             // Bits 4 and 5 of the equipment byte give the display: 01 here is 40-column colour,
             // and the colour controller is reported as with 80 columns.
             pc.equipment_byte = 0x11;
         },
         LOW | ENV_MONO_CRTC | ENV_COLOUR_CRTC, DISP_COLOUR_MODE},
        {"both controllers, monochrome display",
         [](PcHardware& pc) {
             pc.mono_crtc = true;
             // Bits 4 and 5 are 11, a monochrome display: the colour controller is present but is
             // not reported.
             pc.equipment_byte = 0x31;
         },
         LOW | ENV_MONO_CRTC, DISP_COLOUR_MODE},
        {"both controllers, adapter BIOS display bits",
         [](PcHardware& pc) {
             pc.mono_crtc = true;
             // Bits 4 and 5 are 00, which leaves the display to an adapter BIOS. None is present,
             // and the colour controller is again not reported.
             pc.equipment_byte = 0x01;
         },
         LOW | ENV_MONO_CRTC, DISP_COLOUR_MODE},
        {"monochrome controller alone",
         [](PcHardware& pc) {
             pc.mono_crtc = true;
             pc.colour_crtc = false;
         },
         LOW | ENV_MONO_CRTC, DISP_COLOUR_MODE},
        {"board memory without controllers",
         [](PcHardware& pc) { pc.board_c600 = platform::sim::BoardC600{false}; },
         LOW | ENV_BOARD_C600, DISP_COLOUR_MODE},
        {"both controllers and a board",
         [](PcHardware& pc) {
             pc.mono_crtc = true;
             pc.board_c600 = platform::sim::BoardC600{false};
         },
         LOW | ENV_MONO_CRTC | ENV_COLOUR_CRTC | ENV_BOARD_C600, DISP_COLOUR_MODE},
        {"a board that mirrors the colour controller",
         [](PcHardware& pc) {
             pc.mono_crtc = true;
             pc.colour_crtc = false;
             // With no colour controller, its ports are answered by the board's memory. The probe
             // has to tell this from a real controller: ENV_MIRRORED_CRTC takes the place of
             // ENV_COLOUR_CRTC, and ENV_PLAIN_COLOUR_MODE goes.
             pc.board_c600 = platform::sim::BoardC600{true};
         },
         ENV_LOW_MODE_NO_BIOS | ENV_MONO_CRTC | ENV_MIRRORED_CRTC | ENV_BOARD_C600,
         DISP_COLOUR_MODE},
        {"a mirroring board on a monochrome display",
         [](PcHardware& pc) {
             pc.mono_crtc = true;
             pc.colour_crtc = false;
             // The same board, but the display bits say monochrome: the mirroring is not reported
             // and the plain colour flag stays.
             pc.equipment_byte = 0x31;
             pc.board_c600 = platform::sim::BoardC600{true};
         },
         LOW | ENV_MONO_CRTC | ENV_BOARD_C600, DISP_COLOUR_MODE},
        {"adapter BIOS, colour display, both controllers",
         [](PcHardware& pc) {
             pc.mono_crtc = true;
             // The memory code in the middle chooses the size flag: 0 for 64K, 1 for 128K, 2 for
             // 192K, and the unknown 7 further down counts as 256K. The last value is the
             // switches: 6 sets DISP_SWITCHES_ABOVE_5, 5 in the next row does not.
             pc.adapter_bios = platform::sim::AdapterBios{0, 1, 6};
             // Bit 3 set means that the adapter is not the active one: ENV_ADAPTER_ACTIVE is
             // missing and ENV_PLAIN_COLOUR_MODE stays. The 0x00 of the next row gives the
             // opposite.
             pc.video_control = 0x08;
         },
         ENV_PLAIN_COLOUR_MODE | ENV_ADAPTER_BIOS | ENV_ADAPTER_MEM_128K | ENV_MONO_CRTC,
         DISP_COLOUR_MODE | DISP_SWITCHES_ABOVE_5},
        {"adapter BIOS, monochrome display, both controllers",
         [](PcHardware& pc) {
             pc.mono_crtc = true;
             // The adapter has the monochrome display, so the colour controller is the one
             // reported beside it; in the row before it is the other way round.
             pc.adapter_bios = platform::sim::AdapterBios{1, 0, 5};
             pc.video_control = 0x00;
         },
         ENV_ADAPTER_BIOS | ENV_ADAPTER_MEM_64K | ENV_ADAPTER_ACTIVE | ENV_ADAPTER_MONO |
             ENV_COLOUR_CRTC,
         DISP_COLOUR_MODE},
        {"adapter BIOS, monochrome display, memory code 2",
         [](PcHardware& pc) {
             pc.colour_crtc = false;
             pc.adapter_bios = platform::sim::AdapterBios{1, 2, 0x0B};
             pc.video_control = 0x68;
         },
         ENV_PLAIN_COLOUR_MODE | ENV_ADAPTER_BIOS | ENV_ADAPTER_MEM_192K | ENV_ADAPTER_MONO,
         DISP_COLOUR_MODE | DISP_SWITCHES_ABOVE_5},
        {"adapter BIOS with an unknown memory code",
         [](PcHardware& pc) {
             pc.adapter_bios = platform::sim::AdapterBios{0, 7, 9};
         },
         ENV_ADAPTER_BIOS | ENV_ADAPTER_MEM_256K | ENV_ADAPTER_ACTIVE,
         DISP_COLOUR_MODE | DISP_SWITCHES_ABOVE_5},
        {"flat panel", [](PcHardware& pc) { pc.display_type_identifier = 0x5140; }, LOW,
         DISP_COLOUR_MODE | DISP_PANEL},
        {"colour display", [](PcHardware& pc) { pc.display_type_identifier = 0x5153; }, LOW,
         DISP_COLOUR_MODE | DISP_COLOUR_DISPLAY},
        {"monochrome display", [](PcHardware& pc) { pc.display_type_identifier = 0x5151; }, LOW,
         DISP_COLOUR_MODE | DISP_MONO_DISPLAY},
        {"no display", [](PcHardware& pc) { pc.display_type_identifier = 0x0000; }, LOW,
         DISP_COLOUR_MODE},
        {"multitasker keeping the buffer",
         [](PcHardware& pc) {
             pc.multitasker_version = 0x0200;
             // The buffer is at the address the probe asks about, so the multitasker is flagged
             // but no other buffer. The next row answers with 3F00:0010 and so adds
             // DISP_OTHER_BUFFER.
             pc.video_buffer = platform::FarAddress{0xB800, 0x0000};
         },
         LOW | ENV_MULTITASKER, DISP_COLOUR_MODE},
        {"multitasker with a buffer of its own",
         [](PcHardware& pc) {
             pc.multitasker_version = 0x0200;
             pc.video_buffer = platform::FarAddress{0x3F00, 0x0010};
         },
         LOW | ENV_MULTITASKER, DISP_COLOUR_MODE | DISP_OTHER_BUFFER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PcHardware hardware = describe(PcProfile::CGA);
        c.change(hardware);
        ProbeRun run(hardware);
        run.probe();
        EXPECT_EQ(run.word(field::ENV_FLAGS), c.env_flags);
        EXPECT_EQ(run.word(field::DISPLAY_FLAGS), c.display_flags);
    }
}

TEST(VideoProbe, ScreenBufferComesFromTheBufferQuery) {
    PcHardware hardware = describe(PcProfile::CGA);
    hardware.multitasker_version = 0x0200;
    hardware.video_buffer = platform::FarAddress{0x3F00, 0x0010};
    ProbeRun run(hardware);
    run.probe();
    // The query starts from the mode's own address, and the answer goes to the screen fields and
    // their copies. VIDEO_SEGMENT keeps 0xB800, the adapter's memory.
    EXPECT_EQ(run.pc.log().only({"video_buffer_query"}),
              std::vector<std::string>{"video_buffer_query b800:0000"});
    EXPECT_EQ(run.word(field::SCREEN_SEGMENT), 0x3F00);
    EXPECT_EQ(run.word(field::SCREEN_OFFSET), 0x0010);
    EXPECT_EQ(run.word(field::SCREEN_SEGMENT_COPY), 0x3F00);
    EXPECT_EQ(run.word(field::SCREEN_OFFSET_COPY), 0x0010);
    EXPECT_EQ(run.word(field::VIDEO_SEGMENT), 0xB800);
}

TEST(VideoProbe, AdapterBiosGivesTheFontAnswer) {
    PcHardware hardware = describe(PcProfile::EGA);
    // 43 rows of 8 lines have to come back from the font answer, while page_bytes stays at 160 *
    // 25 = 4000 and does not become 160 * 43 = 6880.
    hardware.text_rows = 43;
    hardware.char_height = 8;
    hardware.adapter_bios->display_type = 1;
    ProbeRun run(hardware);
    run.probe();
    EXPECT_EQ(run.word(field::TEXT_ROWS), 43);
    EXPECT_EQ(run.word(field::CHAR_HEIGHT), 8);
    EXPECT_EQ(run.word(field::PAGE_BYTES), 4000);
    // BH keeps the display type of the adapter answer.
    EXPECT_EQ(run.pc.log().only({"adapter_information", "font_information"}),
              (std::vector<std::string>{"adapter_information 7f 0f", "font_information 01"}));
}

// A machine where every test answers: both controllers and a board; the
// registers and bytes the tests write must hold their old values after.
TEST(VideoProbe, TestedRegistersAndBytesGetTheirValuesBack) {
    for (const bool mirrors : {false, true}) {
        SCOPED_TRACE(mirrors ? "mirroring board" : "board");
        PcHardware hardware = describe(PcProfile::CGA);
        hardware.mono_crtc = true;
        // The mirroring board answers at the colour controller's ports itself, so the real
        // controller is taken out.
        hardware.colour_crtc = !mirrors;
        hardware.board_c600 = platform::sim::BoardC600{mirrors};
        SimPc pc(hardware);
        // Register 0x0F is the one the probe tries, and 0x3C is the content that must survive.
        // Selecting 0x0A last lets the checks below see that the index, unlike the content, is
        // left at 0x0F.
        for (const std::uint16_t port : {std::uint16_t{0x3B4}, std::uint16_t{0x3D4}}) {
            pc.port_out(port, 0x0F);
            pc.port_out(port + 1, 0x3C);
            pc.port_out(port, 0x0A);  // the index the program had selected
        }
        // The memory test writes to 03DB and the mirror test to 03D4. With a mirroring board 03D4
        // is the index register as well, so it gets the same 0x0A as above.
        pc.memory().write({0xC600, 0x03DB}, 0x11);
        pc.memory().write({0xC600, 0x03D4}, 0x0A);
        // The preparation above wrote to ports and memory too and must not count in the log checks
        // below.
        pc.log().clear();

        std::array<std::uint8_t, VIDEO_ENVIRONMENT_BYTES> bytes{};
        VideoEnvironment env{bytes};
        probe_video_environment(pc, env);

        ASSERT_NE(env.env_flags() & ENV_BOARD_C600, 0);
        EXPECT_EQ(pc.crt_controller(0x3B4)->reg(0x0F), 0x3C);
        EXPECT_EQ(pc.crt_controller(0x3B4)->index(), 0x0F);  // the one left changed
        if (mirrors) {
            // With a mirroring board the register and its index live in memory: 03D5 holds the
            // content and 03D4 the index left at 0x0F.
            EXPECT_EQ(pc.memory().read({0xC600, 0x03D5}), 0x3C);
            EXPECT_EQ(pc.memory().read({0xC600, 0x03D4}), 0x0F);
        } else {
            EXPECT_EQ(pc.crt_controller(0x3D4)->reg(0x0F), 0x3C);
            EXPECT_EQ(pc.crt_controller(0x3D4)->index(), 0x0F);
            // Plain memory here, so the mirror test has to put back the byte it wrote over.
            EXPECT_EQ(pc.memory().read({0xC600, 0x03D4}), 0x0A);
        }
        EXPECT_EQ(pc.memory().read({0xC600, 0x03DB}), 0x11);
        // Nothing else was written.
        for (const std::string& entry : pc.log().only({"write_memory"})) {
            EXPECT_TRUE(entry.starts_with("write_memory c600:03db") ||
                        entry.starts_with("write_memory c600:03d4"))
                << entry;
        }
        for (const std::string& entry : pc.log().only({"port_out", "port_out_word"})) {
            // Allows the ports that start with 3b and 3d. The space after port_out also makes any
            // port_out_word entry fail.
            EXPECT_TRUE(entry.starts_with("port_out 3b") || entry.starts_with("port_out 3d"))
                << entry;
        }
    }
}

TEST(VideoProbe, PresenceTestsRunInTheirOrder) {
    PcHardware hardware = describe(PcProfile::CGA);
    hardware.mono_crtc = true;
    hardware.board_c600 = platform::sim::BoardC600{false};
    SimPc pc(hardware);
    // Different values at each place, so that the log shows which one is put back: 21, 44 and 55.
    // The colour controller is not prepared and gets 00 back.
    pc.port_out(0x3B4, 0x0F);
    pc.port_out(0x3B5, 0x21);
    pc.memory().write({0xC600, 0x03DB}, 0x44);
    pc.memory().write({0xC600, 0x03D4}, 0x55);
    pc.log().clear();
    std::array<std::uint8_t, VIDEO_ENVIRONMENT_BYTES> bytes{};
    VideoEnvironment env{bytes};
    probe_video_environment(pc, env);
    // One list of four kinds of entry fixes the order across ports and memory. Memory reads are
    // not among them, so the memory test shows just its write, the delay and the write back. The
    // mirror test writes 28 to the board and reads port 3D4, where a mirroring board would give
    // the same value.
    EXPECT_EQ(pc.log().only({"port_out", "port_in", "bus_delay", "write_memory"}),
              (std::vector<std::string>{
                  // monochrome controller
                  "port_out 3b4 0f", "port_in 3b5", "port_out 3b5 5a", "bus_delay", "port_in 3b5",
                  "port_out 3b5 21",
                  // colour controller
                  "port_out 3d4 0f", "port_in 3d5", "port_out 3d5 5a", "bus_delay", "port_in 3d5",
                  "port_out 3d5 00",
                  // board memory, the mirror test, then the memory test again
                  "write_memory c600:03db 5a", "bus_delay", "write_memory c600:03db 44",
                  "write_memory c600:03d4 28", "port_in 3d4", "write_memory c600:03d4 55",
                  "write_memory c600:03db 5a", "bus_delay", "write_memory c600:03db 44"}));
}

}  // namespace
