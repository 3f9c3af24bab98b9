// A simulated PC made from a hardware description: the video BIOS with its
// data area, the multitasker and DOS vector calls, the CRT controllers, a
// board at 0xC600, the adapter ROM and the model byte. The graphics adapter
// (display memory, palette, DAC) and the resident interface of a
// high-resolution adapter are devices attached to it; the PC hands them what
// reaches them. Every call is written to the call log.
#pragma once

#include <memory>
#include <optional>

#include "platform/pc.hpp"
#include "platform/sim/pc/call_log.hpp"
#include "platform/sim/pc/crt_controller.hpp"
#include "platform/sim/pc/pc_hardware.hpp"
#include "platform/sim/pc/pc_memory.hpp"
#include "platform/sim/pc/resident_interface.hpp"
#include "platform/sim/pc/video_adapter.hpp"

namespace platform::sim {

// Where the system BIOS ROM holds the tables its services point at.
inline constexpr FarAddress STATIC_FUNCTIONALITY_TABLE{0xF000, 0xC000};
inline constexpr FarAddress DISPLAY_PARAMETER_TABLE{0xF000, 0xC100};
inline constexpr FarAddress MODEL_BYTE{0xFFFF, 0x000E};

class SimPc final : public Pc {
  public:
    // `adapter` is the graphics adapter (none: a PC whose BIOS answers but
    // which has no display memory behind the window at 0xA000).
    explicit SimPc(const PcHardware& hardware, std::unique_ptr<VideoAdapter> adapter = nullptr);

    // Loads the resident interface: its handler becomes interrupt 0x7F. A
    // hardware description with `adapter_interface` has one loaded already.
    void attach_resident_interface(std::unique_ptr<ResidentInterface> interface);
    // What the display shows: the resident interface's adapter while it is
    // in use, otherwise the graphics adapter's screen (nothing without one),
    // its pixels read when they are wanted.
    [[nodiscard]] ScreenReading screen_reading() const;
    // That screen, read at once.
    [[nodiscard]] ScreenImage screen() const { return screen_reading().image(); }

    [[nodiscard]] VideoAdapter* adapter() const { return adapter_.get(); }
    [[nodiscard]] ResidentInterface* resident_interface() const { return resident_.get(); }
    [[nodiscard]] CallLog& log() { return log_; }
    [[nodiscard]] const CallLog& log() const { return log_; }
    // The memory as it stands, read and written without a log entry.
    [[nodiscard]] PcMemory& memory() { return memory_; }
    // The CRT controller at `index_port` (0x3B4 or 0x3D4), if fitted.
    [[nodiscard]] const CrtController* crt_controller(std::uint16_t index_port) const;
    [[nodiscard]] bool interrupts_enabled() const { return interrupts_enabled_; }

    // --- Video BIOS ---
    void set_video_mode(std::uint8_t mode) override;
    VideoModeAnswer query_video_mode() override;
    CursorAnswer query_cursor(std::uint8_t page) override;
    void set_palette_registers(std::span<const std::uint8_t, 17> registers) override;
    void set_colour_registers(std::uint16_t first, std::uint16_t count,
                              std::span<const std::uint8_t> rgb) override;
    std::uint8_t functionality_state(std::span<std::uint8_t, 64> answer) override;
    AdapterAnswer adapter_information(std::uint8_t bh_preset, std::uint8_t cl_preset) override;
    FontAnswer font_information(std::uint8_t bh) override;
    FarAddress display_parameters() override;
    FarAddress video_buffer_query(FarAddress presumed) override;
    std::uint16_t extended_mode_check(std::uint8_t al, std::uint16_t bx,
                                      std::uint16_t bp_preset) override;

    // --- Interrupt 0x15 ---
    std::uint16_t multitasker_version() override;

    // --- Memory and ports ---
    std::uint8_t read_memory(FarAddress address) override;
    void write_memory(FarAddress address, std::uint8_t value) override;
    void copy_to_display(std::uint16_t offset, std::span<const std::uint8_t> bytes) override;
    void copy_to_display_after_port(std::uint16_t port,
                                    std::span<const PortedBytes> pieces) override;
    std::uint8_t port_in(std::uint16_t port) override;
    void port_out(std::uint16_t port, std::uint8_t value) override;
    void port_out_word(std::uint16_t port, std::uint16_t value) override;
    void bus_delay() override;
    void disable_interrupts() override;
    void enable_interrupts() override;

    // --- Vectors and the resident interface ---
    FarAddress interrupt_vector(std::uint8_t number) override;
    std::optional<FarAddress> adapter_entry_query() override;
    FarAddress far_address_of(std::span<std::uint8_t> area) override;
    void far_call(FarAddress entry, FarAddress block) override;

  private:
    void load_bios_data(const PcHardware& hardware);
    void load_bios_tables(const PcHardware& hardware);
    [[nodiscard]] std::uint8_t bios_byte(std::uint16_t offset) const;
    [[nodiscard]] std::uint16_t bios_word(std::uint16_t offset) const;
    void set_bios_byte(std::uint16_t offset, std::uint8_t value);
    void set_bios_word(std::uint16_t offset, std::uint16_t value);
    // What answers `port`: the board's mirror of the colour controller, a
    // CRT controller, the adapter, or nothing.
    enum class PortHolder : std::uint8_t { BOARD, MONO_CRTC, COLOUR_CRTC, ADAPTER, NONE };
    [[nodiscard]] PortHolder holder_of(std::uint16_t port) const;
    [[nodiscard]] std::uint8_t route_in(std::uint16_t port);
    void route_out(std::uint16_t port, std::uint8_t value);

    std::optional<std::uint16_t> display_type_identifier_;
    bool functionality_service_;
    std::optional<AdapterBios> adapter_bios_;
    bool font_service_;
    std::vector<ExtendedModeAnswer> extended_mode_answers_;
    std::uint16_t multitasker_version_;
    std::optional<FarAddress> video_buffer_;
    std::vector<BiosMode> bios_modes_;
    std::optional<CrtController> mono_crtc_;
    std::optional<CrtController> colour_crtc_;
    bool board_mirrors_crtc_;
    PcMemory memory_;
    std::unique_ptr<VideoAdapter> adapter_;
    std::unique_ptr<ResidentInterface> resident_;
    CallLog log_;
    bool interrupts_enabled_ = true;
};

}  // namespace platform::sim
