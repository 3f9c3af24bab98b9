/*
 * Drives a simulated PC through its BIOS-style calls, its ports and its far memory addresses, and
 * checks what comes back. A machine is built from a hardware description, which a test may alter
 * first, and optionally from an adapter that takes over the video ports and the window at 0xA000.
 * Where the forwarding itself matters, a recording adapter notes the calls that reach it in a list
 * the test owns, and the order is compared. The transfer test instead runs two equal machines side
 * by side, one by whole transfers and one step by step, and expects the same state in both.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/pc/banked_vga.hpp"
#include "platform/sim/pc/fitted_adapters.hpp"
#include "platform/sim/pc/profiles.hpp"
#include "platform/sim/pc/sim_pc.hpp"

namespace {

using platform::FarAddress;
using platform::sim::describe;
using platform::sim::PcHardware;
using platform::sim::PcProfile;
using platform::sim::SimPc;

// A graphics adapter that records what reaches it.
class RecordingAdapter final : public platform::sim::VideoAdapter {
  public:
    // The list stays with the test and is held by reference, because the adapter itself moves into
    // the machine. The list must therefore outlive the machine.
    explicit RecordingAdapter(std::vector<std::string>& calls) : calls_(calls) {}

    // The call is noted before it is answered, so a refused mode leaves an entry too. Numbers are
    // written in decimal: mode 0x13 appears as "set_mode 19".
    bool set_mode(std::uint8_t mode) override {
        calls_.push_back("set_mode " + std::to_string(mode));
        return mode != 0x13;  // this one lacks mode 0x13
    }
    // The last of the 17 registers stands for them all in the record: its value shows that the
    // span arrived up to its end.
    void set_palette_registers(std::span<const std::uint8_t, 17> registers) override {
        calls_.push_back("palette " + std::to_string(registers[16]));
    }
    // The size of the bytes is noted beside the count, so that a test sees three bytes for each
    // register: two registers come with 6.
    void set_colour_registers(std::uint16_t first, std::uint16_t count,
                              std::span<const std::uint8_t> rgb) override {
        calls_.push_back("colours " + std::to_string(first) + " " + std::to_string(count) + " " +
                         std::to_string(rgb.size()));
    }
    // 0x3DA lies outside this range, which lets a test read a port that nobody answers.
    [[nodiscard]] bool has_port(std::uint16_t port) const override {
        return port >= 0x3C0 && port <= 0x3CF;
    }
    // A fixed answer other than 0xFF, so that it cannot be taken for a port without a device.
    std::uint8_t port_in(std::uint16_t port) override {
        calls_.push_back("in " + std::to_string(port));
        return 0x42;
    }
    void port_out(std::uint16_t port, std::uint8_t value) override {
        calls_.push_back("out " + std::to_string(port) + " " + std::to_string(value));
    }
    // The answer is the low byte of the offset, 0x34 for 0x1234, which shows that the offset came
    // through. Reads are not noted in the list.
    std::uint8_t read_window(std::uint16_t offset) override {
        return static_cast<std::uint8_t>(offset);
    }
    // Single bytes are noted as "poke" and blocks as "run", so that a test can tell which of the
    // two overloads the machine chose.
    void write_window(std::uint16_t offset, std::uint8_t value) override {
        calls_.push_back("poke " + std::to_string(offset) + " " + std::to_string(value));
    }
    // Only the place and the length are kept, which is enough to see where a block was cut.
    void write_window(std::uint16_t offset, std::span<const std::uint8_t> bytes) override {
        calls_.push_back("run " + std::to_string(offset) + " " + std::to_string(bytes.size()));
    }
    [[nodiscard]] platform::sim::ScreenReading screen_reading() const override { return {}; }

  private:
    std::vector<std::string>& calls_;
};

// Each name must lead back to its own profile, so two profiles sharing a name would fail here.
TEST(SimPc, ProfilesHaveTheirNames) {
    for (const PcProfile profile : platform::sim::ALL_PROFILES) {
        const auto name = platform::sim::profile_name(profile);
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(platform::sim::find_profile(name), profile);
    }
    EXPECT_EQ(platform::sim::find_profile("svga"), std::nullopt);
}

// A service the machine lacks must leave the caller's values alone or give a value that means
// "none", since callers detect hardware by that difference.
TEST(SimPc, AbsentServicesAnswerWithTheirSentinels) {
    PcHardware bare = describe(PcProfile::CGA);
    SimPc pc(bare);
    std::array<std::uint8_t, 64> answer{};
    // Filled with a value other than zero, so that a service that clears the buffer without
    // answering is noticed.
    answer.fill(0xEE);
    EXPECT_NE(pc.functionality_state(answer), 0x1B);
    for (const std::uint8_t byte : answer) {
        ASSERT_EQ(byte, 0xEE);
    }
    // The two arguments are what the caller already holds, and without the service they come back
    // unchanged.
    const platform::AdapterAnswer adapter = pc.adapter_information(0x7F, 0x0F);
    EXPECT_EQ(adapter.display_type, 0x7F);
    EXPECT_EQ(adapter.switch_settings, 0x0F);
    EXPECT_EQ(pc.display_parameters().segment, 0);
    EXPECT_EQ(pc.multitasker_version(), 0);
    // Without a multitasker the buffer stays where the caller supposed it. The offset is not zero,
    // so losing it would show.
    EXPECT_EQ(pc.video_buffer_query({0xB800, 0x0010}), (FarAddress{0xB800, 0x0010}));
    // The third argument is the answer to expect for a mode the machine does not know.
    EXPECT_EQ(pc.extended_mode_check(0x62, 0x5506, 0xFFFF), 0xFFFF);
    EXPECT_EQ(pc.interrupt_vector(0x7F), (FarAddress{}));
    EXPECT_EQ(pc.adapter_entry_query(), std::nullopt);
}

// The description is changed before the machine is built from it, and each answer must show the
// changed value.
TEST(SimPc, PresentServicesAnswerFromTheDescription) {
    PcHardware hardware = describe(PcProfile::ATI);
    hardware.display_type_identifier = platform::sim::DISPLAY_ID_COLOUR;
    hardware.multitasker_version = 0x0203;
    hardware.video_buffer = FarAddress{0x2400, 0};
    hardware.text_rows = 43;
    hardware.char_height = 8;
    SimPc pc(hardware);

    std::array<std::uint8_t, 64> answer{};
    ASSERT_EQ(pc.functionality_state(answer), 0x1B);
    // The answer begins with a far pointer in little-endian order, the offset in bytes 0 and 1 and
    // the segment in 2 and 3. Bytes 34 12 00 F0 would mean F000:1234.
    const FarAddress table{static_cast<std::uint16_t>(answer[2] | answer[3] << 8),
                           static_cast<std::uint16_t>(answer[0] | answer[1] << 8)};
    EXPECT_EQ(pc.read_memory(table), 0xFF);
    // The sum is an int, so braces accept it as a 16-bit offset only through the cast.
    EXPECT_EQ(pc.read_memory({table.segment, static_cast<std::uint16_t>(table.offset + 1)}), 0xE0);
    EXPECT_EQ(pc.read_memory({table.segment, static_cast<std::uint16_t>(table.offset + 2)}), 0x0F);
    EXPECT_EQ(answer[4], 0x03);  // current mode
    EXPECT_EQ(answer[0x22], 43);

    const platform::AdapterAnswer adapter = pc.adapter_information(0x7F, 0x0F);
    // The answers differ from the 0x7F and 0x0F passed in, so they cannot be the caller's own
    // values handed back.
    EXPECT_EQ(adapter.display_type, 0);
    EXPECT_EQ(adapter.memory_code, 3);
    EXPECT_EQ(adapter.switch_settings, 9);
    const platform::FontAnswer font = pc.font_information(0);
    EXPECT_EQ(font.char_height, 8);
    // Rows count from zero, so 43 rows end at row 42.
    EXPECT_EQ(font.last_row, 42);

    const FarAddress parameters = pc.display_parameters();
    ASSERT_NE(parameters.segment, 0);
    EXPECT_EQ(pc.memory().read_word(parameters), platform::sim::DISPLAY_ID_COLOUR);
    EXPECT_EQ(pc.multitasker_version(), 0x0203);
    // The same question that returns its own address on a bare machine now returns the buffer from
    // the description.
    EXPECT_EQ(pc.video_buffer_query({0xB800, 0}), (FarAddress{0x2400, 0}));
    EXPECT_NE(pc.extended_mode_check(0x62, 0x5506, 0xFFFF), 0xFFFF);
    // The neighbouring mode number still gets the caller's value back, so the service does not
    // accept just anything.
    EXPECT_EQ(pc.extended_mode_check(0x63, 0x5506, 0xFFFF), 0xFFFF);
}

TEST(SimPc, MemoryHoldsTheBiosDataModelByteAndRom) {
    const struct {
        PcProfile profile;
        std::uint8_t model;
        std::uint16_t crtc_port;
        std::uint8_t equipment_display;  // bits 4 and 5
        std::uint8_t rom_mark;           // 0xC000:0x0000
    } cases[] = {
        {PcProfile::VGA, 0xFC, 0x3D4, 0x20, 0x55},
        {PcProfile::EGA, 0xFC, 0x3D4, 0x00, 0x55},
        {PcProfile::CGA, 0xFE, 0x3D4, 0x20, 0xFF},
        {PcProfile::MONO, 0xFF, 0x3B4, 0x30, 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(platform::sim::profile_name(c.profile)));
        SimPc pc(describe(c.profile));
        EXPECT_EQ(pc.read_memory({0xFFFF, 0x000E}), c.model);
        // Both addresses are linear 0xFFFFE: 0xFFFF0 + 0x000E and 0xF0000 + 0xFFFE.
        EXPECT_EQ(pc.read_memory({0xF000, 0xFFFE}), c.model);  // the same byte
        EXPECT_EQ(pc.memory().read_word({0x0040, 0x0063}), c.crtc_port);
        // The mask keeps the display bits 4 and 5; the rest of the equipment byte is left
        // untested.
        EXPECT_EQ(pc.read_memory({0x0040, 0x0010}) & 0x30, c.equipment_display);
        // 0x55 is the first byte of an adapter ROM's signature. The CGA and MONO machines have no
        // such ROM, so the address reads as empty, 0xFF.
        EXPECT_EQ(pc.read_memory({0xC000, 0}), c.rom_mark);
    }
}

TEST(SimPc, RomIgnoresWritesAndEmptyAddressesFloat) {
    SimPc pc(describe(PcProfile::VGA));
    pc.write_memory({0xC000, 0x0000}, 0x12);
    EXPECT_EQ(pc.read_memory({0xC000, 0x0000}), 0x55);
    pc.write_memory({0xE000, 0x0100}, 0x12);
    // Nothing is fitted here, so the written byte is lost and the read gives 0xFF.
    EXPECT_EQ(pc.read_memory({0xE000, 0x0100}), 0xFF);
    pc.write_memory({0xF000, 0xFFFE}, 0x12);
    // Written through one address and read through the other that means the same byte, so neither
    // path may change the ROM.
    EXPECT_EQ(pc.read_memory({0xFFFF, 0x000E}), 0xFC);
    pc.write_memory({0x1234, 0x0005}, 0x12);  // conventional memory
    // 0x1234:0x0005 and 0x1000:0x2345 are both linear 0x12345. Memory must be kept by linear
    // address, not by segment and offset.
    EXPECT_EQ(pc.read_memory({0x1000, 0x2345}), 0x12);
    pc.write_memory({0xB800, 0x0000}, 0x41);  // text memory
    EXPECT_EQ(pc.read_memory({0xB000, 0x8000}), 0x41);
}

TEST(SimPc, BoardAtC600IsMemoryAndMayMirrorTheColourController) {
    PcHardware hardware = describe(PcProfile::CGA);
    // The ROM spans linear 0xC0000 to 0xC7FFF and so lies under the board at 0xC6000. Its zeros
    // differ from the 0xFF of empty addresses.
    hardware.adapter_rom = std::vector<std::uint8_t>(0x8000, 0x00);
    hardware.board_c600 = platform::sim::BoardC600{true};
    SimPc pc(hardware);
    pc.write_memory({0xC600, 0x03DB}, 0x5A);
    EXPECT_EQ(pc.read_memory({0xC600, 0x03DB}), 0x5A);  // over the ROM
    // The mirror works both ways: a byte written at offset 0x3D4 of the board is read from port
    // 0x3D4, and one sent to port 0x3D5 is read at offset 0x3D5.
    pc.write_memory({0xC600, 0x03D4}, 0x28);
    EXPECT_EQ(pc.port_in(0x3D4), 0x28);
    pc.port_out(0x3D5, 0x77);
    EXPECT_EQ(pc.read_memory({0xC600, 0x03D5}), 0x77);
    // Linear 0xC5FFF, the last byte before the board begins at 0xC6000.
    EXPECT_EQ(pc.read_memory({0xC000, 0x5FFF}), 0x00);  // the ROM below the board
    EXPECT_EQ(pc.read_memory({0xC000, 0x7000}), 0x00);  // and above it
}

TEST(SimPc, CrtControllersAnswerOnlyWhereFitted) {
    const struct {
        PcProfile profile;
        bool mono;
        bool colour;
    } cases[] = {{PcProfile::VGA, false, true},
                 {PcProfile::CGA, false, true},
                 {PcProfile::MONO, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(platform::sim::profile_name(c.profile)));
        SimPc pc(describe(c.profile));
        // Both controller addresses are tried on each machine, so an answer at the wrong one fails
        // as well as silence at the right one.
        for (const std::uint16_t port : {std::uint16_t{0x3B4}, std::uint16_t{0x3D4}}) {
            const bool fitted = port == 0x3B4 ? c.mono : c.colour;
            pc.port_out(port, 0x0F);
            pc.port_out(port + 1, 0x5A);
            EXPECT_EQ(pc.port_in(port + 1), fitted ? 0x5A : 0xFF) << port;
            EXPECT_EQ(pc.crt_controller(port) != nullptr, fitted);
            if (fitted) {
                // The pointer is followed only in this branch, because it is null where no
                // controller is fitted.
                EXPECT_EQ(pc.crt_controller(port)->reg(0x0F), 0x5A);
                EXPECT_EQ(pc.port_in(port), 0x0F);
            }
        }
    }
}

TEST(SimPc, ModeSetKeepsTheBiosDataAndGoesToTheAdapter) {
    std::vector<std::string> calls;
    PcHardware hardware = describe(PcProfile::VGA);
    // Page 2 and a moved cursor are there to be reset: after the mode set the page must be 0 and
    // that cursor back on row 0.
    hardware.active_page = 2;
    hardware.cursors[2] = {10, 20};
    SimPc pc(hardware, std::make_unique<RecordingAdapter>(calls));

    pc.set_video_mode(0x12);
    platform::VideoModeAnswer now = pc.query_video_mode();
    EXPECT_EQ(now.mode, 0x12);
    EXPECT_EQ(now.columns, 80);
    EXPECT_EQ(now.active_page, 0);
    EXPECT_EQ(pc.query_cursor(2).row, 0);

    pc.set_video_mode(0x13);  // the adapter refuses: nothing changes
    pc.set_video_mode(0x62);  // the BIOS does not know it: the adapter is not asked
    now = pc.query_video_mode();
    EXPECT_EQ(now.mode, 0x12);
    // 18 and 19 are modes 0x12 and 0x13. No entry for 98, mode 0x62, shows that the BIOS turned it
    // away by itself.
    EXPECT_EQ(calls, (std::vector<std::string>{"set_mode 18", "set_mode 19"}));

    pc.set_video_mode(0x13 - 0x10);
    EXPECT_EQ(pc.query_video_mode().mode, 3);
    EXPECT_EQ(pc.query_cursor(0).top_line, 6);
    EXPECT_EQ(pc.query_cursor(0).bottom_line, 7);
}

TEST(SimPc, PortsWindowAndPaletteReachTheAdapter) {
    std::vector<std::string> calls;
    SimPc pc(describe(PcProfile::VGA), std::make_unique<RecordingAdapter>(calls));
    std::array<std::uint8_t, 17> registers{};
    registers[16] = 5;
    pc.set_palette_registers(registers);
    const std::vector<std::uint8_t> rgb(6, 1);
    pc.set_colour_registers(4, 2, rgb);
    pc.port_out(0x3C4, 2);
    // A word goes out as two bytes, the low one to the port and the high one to the next: 0x08 to
    // 0x3CE (974), then 0xFF to 0x3CF (975).
    pc.port_out_word(0x3CE, 0xFF08);
    EXPECT_EQ(pc.port_in(0x3CF), 0x42);
    EXPECT_EQ(pc.port_in(0x3DA), 0xFF);  // nobody has it
    pc.write_memory({0xA000, 0x0010}, 9);
    EXPECT_EQ(pc.read_memory({0xA000, 0x1234}), 0x34);
    const std::vector<std::uint8_t> line(640, 7);
    // From 0xFF00 (65280) the 64 KB window has 256 bytes left, so 256 of the 640 arrive and the
    // rest do not wrap to its start.
    pc.copy_to_display(0xFF00, line);  // the window's end is not crossed
    pc.copy_to_display(0, line);
    // Neither the read of 0x3DA nor the window read appears: the first never reaches the adapter,
    // and the adapter does not note the second.
    EXPECT_EQ(calls, (std::vector<std::string>{"palette 5", "colours 4 2 6", "out 964 2",
                                               "out 974 8", "out 975 255", "in 975", "poke 16 9",
                                               "run 65280 256", "run 0 640"}));
}

// Whatever the machine, the mode, the port and the registers, a transfer
// after a port leaves the machine as the port writes and copies one after
// another leave it: the screen, its colours and the registers written.
TEST(SimPc, ATransferAfterAPortIsItsPortWritesAndCopies) {
    using Setup = std::function<void(platform::Pc&)>;
    struct TransferCase {
        const char* what;
        PcProfile profile;
        std::uint8_t mode;
        // Runs after the mode set and selects the index, so that each value sent to the data port
        // reaches the wanted register.
        Setup setup;
        std::uint16_t port;
        std::uint16_t read_back;  // a data port whose register the pieces wrote
    };
    // Selects the sequencer's map mask, after which each value sent to 0x3C5 chooses the planes
    // that window writes reach.
    const auto map_mask = [](platform::Pc& pc) { pc.port_out(0x3C4, 0x02); };
    // The value sent before each copy chooses planes in some cases; in others it goes to a bank, a
    // bit mask or a CRT controller register. The result must be right whatever the value means.
    const TransferCase cases[] = {
        {"planes through the map mask", PcProfile::VGA, 0x12, map_mask, 0x3C5, 0x3C5},
        {"an EGA's planes", PcProfile::EGA, 0x10, map_mask, 0x3C5, 0x3C5},
        {"the map mask with a bit mask that keeps bits", PcProfile::VGA, 0x12,
         [&](platform::Pc& pc) {
             map_mask(pc);
             // Puts 0x0F in register 8, so the upper four bits of each byte written come from the
             // latches, not from the data.
             pc.port_out_word(0x3CE, 0x0F08);
         },
         0x3C5, 0x3C5},
        {"256-colour addressing", PcProfile::VGA, 0x13, map_mask, 0x3C5, 0x3C5},
        {"a text mode, whose window reaches no planes", PcProfile::VGA, 0x03, map_mask, 0x3C5,
         0x3C5},
        {"another sequencer register", PcProfile::VGA, 0x12,
         [](platform::Pc& pc) { pc.port_out(0x3C4, 0x04); }, 0x3C5, 0x3C5},
        {"the graphics controller's bit mask", PcProfile::VGA, 0x12,
         [](platform::Pc& pc) { pc.port_out(0x3CE, 0x08); }, 0x3CF, 0x3CF},
        {"ATI's planes", PcProfile::ATI, 0x12, map_mask, 0x3C5, 0x3C5},
        {"Genoa's planes", PcProfile::GENOA, 0x12, map_mask, 0x3C5, 0x3C5},
        {"Genoa's bank register in a VGA mode", PcProfile::GENOA, 0x12,
         [](platform::Pc& pc) { pc.port_out(0x3C4, platform::sim::GENOA_BANK_REGISTER); }, 0x3C5,
         0x3C5},
        {"Genoa's bank register in its own mode", PcProfile::GENOA,
         platform::sim::GENOA_MODE_640X480X256,
         [](platform::Pc& pc) { pc.port_out(0x3C4, platform::sim::GENOA_BANK_REGISTER); }, 0x3C5,
         0x3C5},
        {"the map mask in Genoa's own mode", PcProfile::GENOA,
         platform::sim::GENOA_MODE_640X480X256, map_mask, 0x3C5, 0x3C5},
        {"ATI's bank register in its own mode", PcProfile::ATI, platform::sim::ATI_MODE_640X480X256,
         [](platform::Pc& pc) {
             pc.port_out(platform::sim::ATI_EXTENDED_PORT, platform::sim::ATI_BANK_REGISTER);
         },
         platform::sim::ATI_EXTENDED_PORT + 1, platform::sim::ATI_EXTENDED_PORT + 1},
        {"the hires machine's VGA", PcProfile::HIRES, 0x12, map_mask, 0x3C5, 0x3C5},
        {"no adapter behind the window", PcProfile::CGA, 0x06, map_mask, 0x3C5, 0x3C5},
        {"a CRT controller's port", PcProfile::VGA, 0x12,
         [](platform::Pc& pc) { pc.port_out(0x3D4, 0x0C); }, 0x3D5, 0x3D5},
    };
    // As 37 is odd, 256 bytes in a row all differ (11, 48, 85 and so on), so bytes copied from a
    // wrong place show up.
    std::vector<std::uint8_t> bytes(0x300);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    const std::span<const std::uint8_t> all(bytes);
    // Each entry is the port value, the window offset and the bytes. The last has no bytes, yet
    // its value 0x06 must still reach the port, which the read-back checks.
    const std::vector<platform::PortedBytes> pieces = {
        {0x01, 0x0000, all.subspan(0, 80)},
        {0x04, 0x0000, all.subspan(80, 80)},
        {0x02, 0x0050, all.subspan(160, 80)},
        {0x08, 0x0050, all.subspan(240, 80)},
        {0x0F, 0x1000, all.subspan(320, 200)},
        {0x03, 0x00A0, all.subspan(520, 1)},
        {0x06, 0x2345, {}},
    };
    // Lines of planes as the display path sends them, each plane's lines
    // one after another in the plane and in their bytes; among them a piece
    // that goes on in the plane but not in its bytes, one that goes on in
    // its bytes past a gap in the plane, and one over lines written before.
    const std::vector<platform::PortedBytes> lines = {
        {0x01, 0x2000, all.subspan(0, 40)},
        {0x02, 0x2000, all.subspan(100, 40)},
        {0x01, 0x2028, all.subspan(40, 40)},
        {0x02, 0x2028, all.subspan(140, 40)},
        {0x01, 0x2050, all.subspan(200, 40)},
        {0x02, 0x2058, all.subspan(180, 40)},
        {0x0F, 0x2040, all.subspan(300, 24)},
        {0x01, 0x2078, all.subspan(240, 40)},
        {0x04, 0x2000, {}},
        {0x08, 0x2100, all.subspan(400, 80)},
    };
    // Past the window's end, as copy_to_display, the bytes stop there.
    const std::vector<platform::PortedBytes> to_the_end = {{0x0C, 0xFFB0, all.subspan(521, 160)}};
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimPc whole(describe(c.profile), platform::sim::fitted_adapter(c.profile));
        SimPc piecewise(describe(c.profile), platform::sim::fitted_adapter(c.profile));
        for (SimPc* pc : {&whole, &piecewise}) {
            // The log is not compared here, so it is kept from growing with each port write.
            pc->log().set_recording(false);
            pc->set_video_mode(c.mode);
            c.setup(*pc);
        }
        // The machines are not reset between transfers, so each one starts from the planes and
        // registers the last one left.
        for (const std::vector<platform::PortedBytes>& transfer : {pieces, lines, to_the_end}) {
            whole.copy_to_display_after_port(c.port, transfer);
            for (const platform::PortedBytes& piece : transfer) {
                piecewise.port_out(c.port, piece.value);
                piecewise.copy_to_display(piece.offset, piece.bytes);
            }
            EXPECT_EQ(whole.port_in(c.read_back), piecewise.port_in(c.read_back));
        }
        const platform::sim::ScreenImage shown = whole.screen();
        const platform::sim::ScreenImage expected = piecewise.screen();
        EXPECT_EQ(shown.width, expected.width);
        EXPECT_EQ(shown.height, expected.height);
        EXPECT_EQ(shown.pixels, expected.pixels);
        EXPECT_EQ(shown.colours, expected.colours);
        // Each plane through the window at 0xA000, mapped there whatever
        // the mode.
        for (std::uint8_t plane = 0; plane < 4; ++plane) {
            for (SimPc* pc : {&whole, &piecewise}) {
                pc->port_out_word(0x3CE, 0x0506);
                // Register 4 chooses the plane that reads come from; plane 2 gives the word
                // 0x0204.
                pc->port_out_word(0x3CE, static_cast<std::uint16_t>(plane << 8 | 0x04));
            }
            // 0x1000 and 0x10C7 are the first and last of a 200-byte piece. 0xFFFF is the last
            // byte of the cut one: 80 of its 160 bytes fit from 0xFFB0.
            for (const std::uint16_t offset :
                 std::array<std::uint16_t, 5>{0x0000, 0x0050, 0x1000, 0x10C7, 0xFFFF}) {
                EXPECT_EQ(whole.read_memory({0xA000, offset}),
                          piecewise.read_memory({0xA000, offset}))
                    << "plane " << int{plane} << " at " << offset;
            }
        }
    }
}

TEST(SimPc, CallLogKeepsTheOrderOfCalls) {
    SimPc pc(describe(PcProfile::VGA));
    pc.query_video_mode();
    pc.query_cursor(3);
    pc.disable_interrupts();
    EXPECT_FALSE(pc.interrupts_enabled());
    pc.port_out(0x3D4, 0x0F);
    pc.bus_delay();
    pc.enable_interrupts();
    pc.read_memory({0xC600, 0x03DB});
    pc.adapter_information(0x7F, 0x0F);
    EXPECT_TRUE(pc.interrupts_enabled());
    // Arguments are logged in hexadecimal, and asking whether interrupts are enabled leaves no
    // entry.
    EXPECT_EQ(pc.log().entries(),
              (std::vector<std::string>{"query_video_mode", "query_cursor 3", "disable_interrupts",
                                        "port_out 3d4 0f", "bus_delay", "enable_interrupts",
                                        "read_memory c600:03db", "adapter_information 7f 0f"}));
    EXPECT_EQ(pc.log().count("query_cursor"), 1U);
    // The result follows the order of the calls, not that of the names asked for.
    EXPECT_EQ(pc.log().only({"bus_delay", "port_out"}),
              (std::vector<std::string>{"port_out 3d4 0f", "bus_delay"}));

    pc.log().set_recording(false);
    pc.bus_delay();
    // Switching recording off keeps the eight entries already there.
    EXPECT_EQ(pc.log().entries().size(), 8U);
}

TEST(SimPc, ProgramAreasGetFarAddressesInConventionalMemory) {
    SimPc pc(describe(PcProfile::HIRES));
    std::vector<std::uint8_t> block(40, 0);
    std::vector<std::uint8_t> big(153600, 0);
    const FarAddress at = pc.far_address_of(block);
    // Asking again for the same area must give the same address and not map it a second time.
    EXPECT_EQ(pc.far_address_of(block), at);
    const FarAddress big_at = pc.far_address_of(big);
    EXPECT_NE(big_at, at);
    pc.write_memory({at.segment, static_cast<std::uint16_t>(at.offset + 3)}, 0x99);
    // The area is the vector's own storage, not a copy, so a vector must not reallocate while it
    // is mapped.
    EXPECT_EQ(block[3], 0x99);
    big[100000] = 0x31;
    // 100000 is 6250 * 16, so the byte lies 6250 segments on. An area larger than 64 KB is reached
    // by moving the segment, here from an area that starts at offset 0.
    EXPECT_EQ(pc.memory().read({static_cast<std::uint16_t>(big_at.segment + 6250), 0}), 0x31);
    // The area must end below 0xA0000, where the display window begins.
    EXPECT_LT(std::uint32_t{big_at.segment} * 16 + big.size(), 0xA0000U);

    // After this the same addresses are plain memory again: they keep the 0x55 while the vector
    // keeps its 0x99.
    pc.memory().unmap_areas();
    pc.write_memory({at.segment, static_cast<std::uint16_t>(at.offset + 3)}, 0x55);
    EXPECT_EQ(block[3], 0x99);  // no longer the program's
    EXPECT_EQ(pc.read_memory({at.segment, static_cast<std::uint16_t>(at.offset + 3)}), 0x55);
}

}  // namespace
