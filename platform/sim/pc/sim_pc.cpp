/*
 * Sets up a simulated PC from a hardware description and passes memory and port accesses on to
 * whichever device answers them. The constructor fits the CRT controllers, joins the adapter to
 * the memory window, fills the BIOS data area and ROM tables, and last of all attaches a resident
 * interface if one is described. Port calls write a log entry and then go through holder_of, which
 * picks one holder for a port, so reads and writes reach the same device. Setup and the BIOS data
 * helpers work on memory_ directly and leave no log entries.
 */
#include "platform/sim/pc/sim_pc.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/bios_data_area.hpp"
#include "platform/sim/pc/hires_interface.hpp"

namespace platform::sim {

namespace {

// The ports a board that mirrors the colour CRT controller shows as its
// memory bytes 0x03D0 to 0x03DF.
constexpr std::uint16_t MIRRORED_PORTS_FIRST = 0x3D0;
constexpr std::uint16_t MIRRORED_PORTS_LAST = 0x3DF;
constexpr std::uint16_t BOARD_SEGMENT = 0xC600;
constexpr std::uint8_t OPEN_BUS = 0xFF;

}  // namespace

SimPc::SimPc(const PcHardware& hardware, std::unique_ptr<VideoAdapter> adapter)
    : display_type_identifier_(hardware.display_type_identifier),
      functionality_service_(hardware.functionality_modes.has_value()),
      adapter_bios_(hardware.adapter_bios),
      font_service_(hardware.font_service),
      extended_mode_answers_(hardware.extended_mode_answers),
      multitasker_version_(hardware.multitasker_version),
      video_buffer_(hardware.video_buffer),
      bios_modes_(hardware.bios_modes),
      board_mirrors_crtc_(hardware.board_c600.has_value() && hardware.board_c600->mirrors_crtc),
      memory_(hardware.adapter_rom, hardware.board_c600.has_value()),
      adapter_(std::move(adapter)) {
    // The argument is the index port, by which crt_controller() also finds the controller; one
    // that is not fitted stays an empty optional.
    if (hardware.mono_crtc) {
        mono_crtc_.emplace(0x3B4);
    }
    if (hardware.colour_crtc) {
        colour_crtc_.emplace(0x3D4);
    }
    // The memory gets a plain pointer, null without an adapter, while adapter_ keeps the
    // ownership.
    memory_.attach_window(adapter_.get());
    load_bios_data(hardware);
    load_bios_tables(hardware);
    if (hardware.adapter_interface) {
        attach_resident_interface(std::make_unique<HiresInterface>(*hardware.adapter_interface));
    }
}

// `interface` must not be null, since it is used at once. The interrupt vector is four bytes at
// 0x7F * 4 = 0x1FC: the offset word first, then the segment word at 0x1FE, the layout
// interrupt_vector() reads back.
void SimPc::attach_resident_interface(std::unique_ptr<ResidentInterface> interface) {
    resident_ = std::move(interface);
    resident_->install(memory_);
    const FarAddress handler = resident_->handler();
    constexpr std::uint16_t VECTOR_7F = 0x7F * 4;
    memory_.write_word({0, VECTOR_7F}, handler.offset);
    memory_.write_word({0, VECTOR_7F + 2}, handler.segment);
}

ScreenReading SimPc::screen_reading() const {
    if (resident_ != nullptr) {
        // An empty answer falls through to the graphics adapter's screen.
        if (std::optional<ScreenImage> shown = resident_->screen()) {
            return ScreenReading(*std::move(shown));
        }
    }
    return adapter_ != nullptr ? adapter_->screen_reading() : ScreenReading{};
}

void SimPc::load_bios_data(const PcHardware& hardware) {
    namespace bd = bios_data;
    set_bios_byte(bd::EQUIPMENT, hardware.equipment_byte);
    set_bios_byte(bd::VIDEO_MODE, hardware.video_mode);
    set_bios_word(bd::COLUMNS, hardware.columns);
    // Each page has two bytes, column then row: page 3 takes CURSORS + 6 and CURSORS + 7. Read as
    // a word, the row is the high byte.
    for (std::size_t page = 0; page < hardware.cursors.size(); ++page) {
        const auto offset = static_cast<std::uint16_t>(bd::CURSORS + 2 * page);
        set_bios_byte(offset, hardware.cursors[page].column);
        set_bios_byte(offset + 1, hardware.cursors[page].row);
    }
    set_bios_byte(bd::CURSOR_END, hardware.cursor_bottom_line);
    set_bios_byte(bd::CURSOR_START, hardware.cursor_top_line);
    set_bios_byte(bd::ACTIVE_PAGE, hardware.active_page);
    set_bios_word(bd::CRTC_PORT, hardware.crtc_port);
    // The BIOS keeps the number of the last row, not the count: 25 rows are stored as 24.
    set_bios_byte(bd::LAST_ROW, static_cast<std::uint8_t>(hardware.text_rows - 1));
    set_bios_word(bd::CHAR_HEIGHT, hardware.char_height);
    set_bios_byte(bd::VIDEO_CONTROL, hardware.video_control);
    if (hardware.adapter_bios) {
        set_bios_byte(bd::SWITCHES, hardware.adapter_bios->switch_settings);
    }
}

void SimPc::load_bios_tables(const PcHardware& hardware) {
    // Both addresses are the same byte: 0xFFFF0 + 0x000E = 0xFFFFE = 0xF0000 + 0xFFFE. The ROM is
    // loaded by its offset within segment 0xF000, so the second form is needed.
    constexpr std::uint16_t MODEL_BYTE_IN_ROM = 0xFFFE;  // 0xFFFF:0x000E
    memory_.load_bios_rom(MODEL_BYTE_IN_ROM, std::array{hardware.model_byte});
    if (hardware.functionality_modes) {
        // The modes, then the scan line counts of text modes (200, 350 and
        // 400 lines), the character blocks, and the rest of an IBM VGA's table.
        const auto& modes = *hardware.functionality_modes;
        const std::array<std::uint8_t, 16> table{modes[0], modes[1], modes[2], 0,    0, 0, 0, 0x07,
                                                 0x08,     0x08,     0xFF,     0x0E, 0, 0, 0, 0};
        memory_.load_bios_rom(STATIC_FUNCTIONALITY_TABLE.offset, table);
    }
    if (hardware.display_type_identifier) {
        const std::uint16_t id = *hardware.display_type_identifier;
        memory_.load_bios_rom(
            DISPLAY_PARAMETER_TABLE.offset,
            std::array{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)});
    }
}

std::uint8_t SimPc::bios_byte(std::uint16_t offset) const {
    return memory_.read({bios_data::SEGMENT, offset});
}

std::uint16_t SimPc::bios_word(std::uint16_t offset) const {
    return memory_.read_word({bios_data::SEGMENT, offset});
}

void SimPc::set_bios_byte(std::uint16_t offset, std::uint8_t value) {
    memory_.write({bios_data::SEGMENT, offset}, value);
}

void SimPc::set_bios_word(std::uint16_t offset, std::uint16_t value) {
    memory_.write_word({bios_data::SEGMENT, offset}, value);
}

// Only the two index ports find a controller, the data ports do not. The pointer leads into this
// object, which keeps the ownership.
const CrtController* SimPc::crt_controller(std::uint16_t index_port) const {
    if (index_port == 0x3B4 && mono_crtc_) {
        return &*mono_crtc_;
    }
    if (index_port == 0x3D4 && colour_crtc_) {
        return &*colour_crtc_;
    }
    return nullptr;
}

std::uint8_t SimPc::read_memory(FarAddress address) {
    log_.add([&] { return "read_memory " + hex(address); });
    return memory_.read(address);
}

void SimPc::write_memory(FarAddress address, std::uint8_t value) {
    log_.add([&] { return "write_memory " + hex(address) + " " + hex(value, 2); });
    memory_.write(address, value);
}

void SimPc::copy_to_display(std::uint16_t offset, std::span<const std::uint8_t> bytes) {
    log_.add(
        [&] { return "copy_to_display " + hex(offset, 4) + " " + std::to_string(bytes.size()); });
    // Bytes past the end of the 64 KB window are dropped and do not wrap to its start: at offset
    // 0xFFF0 there is room for 16. The log entry still gives the full count, even without an
    // adapter.
    const std::size_t room = 0x10000 - std::size_t{offset};
    if (adapter_ != nullptr) {
        adapter_->write_window(offset, bytes.first(std::min(bytes.size(), room)));
    }
}

void SimPc::copy_to_display_after_port(std::uint16_t port, std::span<const PortedBytes> pieces) {
    const bool within_window =
        std::all_of(pieces.begin(), pieces.end(), [](const PortedBytes& piece) {
            return std::size_t{piece.offset} + piece.bytes.size() <= 0x10000;
        });
    // The pieces go one by one when the log must show each call, when a piece runs past the window
    // and copy_to_display has to cut it, or when the adapter does not hold the port. A piece that
    // ends exactly at 0x10000 still fits.
    if (log_.recording() || !within_window || holder_of(port) != PortHolder::ADAPTER) {
        for (const PortedBytes& piece : pieces) {
            port_out(port, piece.value);
            copy_to_display(piece.offset, piece.bytes);
        }
        return;
    }
    adapter_->write_window_after_port(port, pieces);
}

// The order settles who wins where ranges overlap. A mirroring board comes first and takes all of
// 0x3D0 to 0x3DF, so the colour controller's 0x3D4 and a VGA's status port 0x3DA are then plain
// board memory.
SimPc::PortHolder SimPc::holder_of(std::uint16_t port) const {
    if (board_mirrors_crtc_ && port >= MIRRORED_PORTS_FIRST && port <= MIRRORED_PORTS_LAST) {
        return PortHolder::BOARD;
    }
    if (mono_crtc_ && mono_crtc_->has_port(port)) {
        return PortHolder::MONO_CRTC;
    }
    if (colour_crtc_ && colour_crtc_->has_port(port)) {
        return PortHolder::COLOUR_CRTC;
    }
    if (adapter_ != nullptr && adapter_->has_port(port)) {
        return PortHolder::ADAPTER;
    }
    return PortHolder::NONE;
}

std::uint8_t SimPc::route_in(std::uint16_t port) {
    switch (holder_of(port)) {
        case PortHolder::BOARD:
            // The port number serves as the offset: port 0x3D4 reads 0xC600:0x03D4.
            return memory_.read({BOARD_SEGMENT, port});
        case PortHolder::MONO_CRTC:
            return mono_crtc_->port_in(port);
        case PortHolder::COLOUR_CRTC:
            return colour_crtc_->port_in(port);
        case PortHolder::ADAPTER:
            return adapter_->port_in(port);
        case PortHolder::NONE:
            break;
    }
    return OPEN_BUS;
}

void SimPc::route_out(std::uint16_t port, std::uint8_t value) {
    switch (holder_of(port)) {
        case PortHolder::BOARD:
            memory_.write({BOARD_SEGMENT, port}, value);
            break;
        case PortHolder::MONO_CRTC:
            mono_crtc_->port_out(port, value);
            break;
        case PortHolder::COLOUR_CRTC:
            colour_crtc_->port_out(port, value);
            break;
        case PortHolder::ADAPTER:
            adapter_->port_out(port, value);
            break;
        case PortHolder::NONE:
            break;
    }
}

std::uint8_t SimPc::port_in(std::uint16_t port) {
    log_.add([&] { return "port_in " + hex(port, 3); });
    return route_in(port);
}

void SimPc::port_out(std::uint16_t port, std::uint8_t value) {
    log_.add([&] { return "port_out " + hex(port, 3) + " " + hex(value, 2); });
    route_out(port, value);
}

// One log entry covers both bytes. The low byte goes first because index and data register pairs
// rely on it: 0x0F02 to 0x3C4 selects register 2, then writes 0x0F to it through 0x3C5. Each byte
// is routed by itself.
void SimPc::port_out_word(std::uint16_t port, std::uint16_t value) {
    log_.add([&] { return "port_out_word " + hex(port, 3) + " " + hex(value, 4); });
    route_out(port, static_cast<std::uint8_t>(value));
    route_out(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

void SimPc::bus_delay() {
    log_.add("bus_delay");
}

void SimPc::disable_interrupts() {
    log_.add("disable_interrupts");
    interrupts_enabled_ = false;
}

void SimPc::enable_interrupts() {
    log_.add("enable_interrupts");
    interrupts_enabled_ = true;
}

}  // namespace platform::sim
