// The resident driver of the `hires` machine's high-resolution adapter: it
// sits at segment 0x0800 behind interrupt 0x7F, answers the entry query
// (AX = 0x0105) with its entry table, and carries out the functions the
// display path calls on a 640 x 480 frame of one byte per pixel and a
// palette of 256 colours of 8-bit red, green and blue, all its own. Every
// routine takes the far address of a parameter block: a length word, then
// the function's fields.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/adapter_interface_functions.hpp"
#include "platform/sim/pc/pc_hardware.hpp"
#include "platform/sim/pc/resident_interface.hpp"

namespace platform::sim {

inline constexpr std::uint16_t HIRES_DRIVER_SEGMENT = 0x0800;
inline constexpr int HIRES_WIDTH = 640;
inline constexpr int HIRES_HEIGHT = 480;

// Entries of the driver's table: functions 0 to 48.
inline constexpr std::uint8_t AI_ENTRIES = 49;

// An 8-bit colour of the adapter's palette.
struct Rgb8 {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

class HiresInterface final : public ResidentInterface {
  public:
    explicit HiresInterface(const AdapterInterfaceHardware& hardware);

    void install(PcMemory& memory) override;
    [[nodiscard]] FarAddress handler() const override;
    std::optional<FarAddress> entry_table() override;
    void far_call(FarAddress entry, FarAddress block, PcMemory& memory) override;
    // The frame through the palette while the adapter is open.
    [[nodiscard]] std::optional<ScreenImage> screen() const override;

    // The driver as just loaded, answering from now on as `hardware` says:
    // a blank frame and palette, closed, nothing called yet.
    void restart(const AdapterInterfaceHardware& hardware);
    // What the opens from now on answer, as a board that stops opening.
    void set_open_status(std::uint8_t status) { hardware_.open_status = status; }

    // The function index of every routine called, in order.
    [[nodiscard]] const std::vector<std::uint8_t>& calls() const { return calls_; }
    // The open flags byte each ai_open found in its block.
    [[nodiscard]] const std::vector<std::uint8_t>& open_flags() const { return open_flags_; }
    [[nodiscard]] bool is_open() const { return open_; }
    // The paragraph of the state area that ai_init was given (0 before).
    [[nodiscard]] std::uint16_t state_area_segment() const { return state_area_segment_; }
    [[nodiscard]] std::uint8_t pixel(int x, int y) const;
    [[nodiscard]] const Rgb8& palette(std::uint8_t index) const { return palette_[index]; }

  private:
    struct BlockWrite {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        std::size_t next = 0;  // pixels of the block already written
    };

    void set_colour(FarAddress block, const PcMemory& memory);
    void open(FarAddress block, PcMemory& memory);
    void query(FarAddress block, PcMemory& memory) const;
    void load_palette(FarAddress block, const PcMemory& memory);
    void begin_block_write(FarAddress block, const PcMemory& memory);
    void block_data(FarAddress block, const PcMemory& memory);
    void query_depth(FarAddress block, PcMemory& memory) const;
    void fill_rectangle(FarAddress block, const PcMemory& memory);

    AdapterInterfaceHardware hardware_;
    std::vector<std::uint8_t> frame_;
    std::array<Rgb8, 256> palette_{};
    std::uint8_t colour_ = 0;
    bool open_ = false;
    std::uint16_t state_area_segment_ = 0;
    std::optional<BlockWrite> block_write_;
    std::vector<std::uint8_t> calls_;
    std::vector<std::uint8_t> open_flags_;
};

}  // namespace platform::sim
