// The first megabyte of the simulated PC as the processor addresses it:
// conventional memory with the interrupt vectors and the BIOS data area,
// the 64 KB graphics window at segment 0xA000 (the adapter's), text memory
// at 0xB000, the adapter ROM at 0xC000 with a board's shared memory at
// 0xC600 over it, and the system BIOS ROM at 0xF000. ROM ignores writes;
// addresses where nothing is fitted read 0xFF, as an open bus does.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/pc.hpp"
#include "platform/sim/pc/video_adapter.hpp"

namespace platform::sim {

class PcMemory {
  public:
    // `adapter_rom` from 0xC000:0x0000 on; `board_c600` fits the board's
    // shared memory.
    PcMemory(std::vector<std::uint8_t> adapter_rom, bool board_c600);

    // Where the graphics window's reads and writes go; none leaves the
    // window an open bus.
    void attach_window(VideoAdapter* adapter) { window_ = adapter; }

    [[nodiscard]] std::uint8_t read(FarAddress address) const;
    void write(FarAddress address, std::uint8_t value);
    [[nodiscard]] std::uint16_t read_word(FarAddress address) const;
    void write_word(FarAddress address, std::uint16_t value);
    // `out.size()` bytes from `address` on, in increasing linear order.
    void read_block(FarAddress address, std::span<std::uint8_t> out) const;

    // Puts bytes into the system BIOS ROM at 0xF000:`offset`.
    void load_bios_rom(std::uint16_t offset, std::span<const std::uint8_t> bytes);

    // Makes an area of the program's own memory part of conventional memory
    // and gives its far address; the same area keeps its address. Areas are
    // laid out from segment 0x1000 up; when conventional memory is used up
    // the earlier layout is dropped and the areas are laid out anew.
    FarAddress map_area(std::span<std::uint8_t> area);
    // Forgets the areas, for when the program whose memory they are ends.
    void unmap_areas();

  private:
    // Memory that reads 0 until written, kept in pages made on first write,
    // so that a machine costs little until it is used.
    class Ram {
      public:
        // `erased`: what a byte holds before it is first written.
        explicit Ram(std::uint32_t bytes, std::uint8_t erased = 0)
            : pages_((bytes + PAGE_BYTES - 1) / PAGE_BYTES), erased_(erased) {}
        [[nodiscard]] std::uint8_t read(std::uint32_t at) const {
            const auto& page = pages_[at / PAGE_BYTES];
            return page ? (*page)[at % PAGE_BYTES] : erased_;
        }
        void write(std::uint32_t at, std::uint8_t value) {
            auto& page = pages_[at / PAGE_BYTES];
            if (!page) {
                page = std::make_unique<Page>();
                page->fill(erased_);
            }
            (*page)[at % PAGE_BYTES] = value;
        }

      private:
        static constexpr std::uint32_t PAGE_BYTES = 4096;
        using Page = std::array<std::uint8_t, PAGE_BYTES>;
        std::vector<std::unique_ptr<Page>> pages_;
        std::uint8_t erased_;
    };

    struct MappedArea {
        std::uint32_t start = 0;
        std::span<std::uint8_t> bytes;
    };

    [[nodiscard]] std::uint8_t read_linear(std::uint32_t linear) const;
    void write_linear(std::uint32_t linear, std::uint8_t value);
    [[nodiscard]] const MappedArea* area_at(std::uint32_t linear) const;

    Ram conventional_;
    Ram text_;
    std::vector<std::uint8_t> adapter_rom_;
    std::vector<std::uint8_t> board_;
    Ram bios_rom_;  // only the pages the BIOS tables fill are held
    std::vector<MappedArea> areas_;
    std::uint32_t next_area_ = 0;
    mutable std::size_t last_area_ = 0;
    VideoAdapter* window_ = nullptr;
};

}  // namespace platform::sim
