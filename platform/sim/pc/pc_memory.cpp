/*
 * Resolves far addresses in a one-megabyte space to the storage behind them. Segment and offset
 * become a 20-bit linear address, and read_linear and write_linear pick the region by testing
 * ascending limits. Below 0xA0000, areas lent through map_area come before the machine's own RAM,
 * so the program and far addresses share the same bytes. Areas are held as spans, not copies, so
 * their memory must stay alive until unmap_areas or a new layout drops them.
 */
#include "platform/sim/pc/pc_memory.hpp"

#include <algorithm>
#include <utility>

namespace platform::sim {

namespace {

constexpr std::uint32_t ADDRESS_MASK = 0xFFFFF;  // the 8086 wraps at 1 MB
constexpr std::uint32_t CONVENTIONAL_END = 0xA0000;
constexpr std::uint32_t WINDOW_START = 0xA0000;
constexpr std::uint32_t TEXT_START = 0xB0000;
constexpr std::uint32_t ROM_START = 0xC0000;
constexpr std::uint32_t BOARD_START = 0xC6000;
constexpr std::uint32_t BOARD_BYTES = 0x1000;
constexpr std::uint32_t BIOS_ROM_START = 0xF0000;
constexpr std::uint32_t AREAS_START = 0x10000;
constexpr std::uint32_t SEGMENT_BYTES = 0x10000;
constexpr std::uint8_t OPEN_BUS = 0xFF;

std::uint32_t linear_of(FarAddress address) {
    // 0xFFFF:0x0010 gives 0x100000, which the mask brings back to 0.
    return ((std::uint32_t{address.segment} << 4) + address.offset) & ADDRESS_MASK;
}

}  // namespace

// Without the board board_ stays empty, and its size alone then decides whether that range
// answers.
PcMemory::PcMemory(std::vector<std::uint8_t> adapter_rom, bool board_c600)
    : conventional_(CONVENTIONAL_END),
      text_(ROM_START - TEXT_START),
      adapter_rom_(std::move(adapter_rom)),
      board_(board_c600 ? BOARD_BYTES : 0, 0),
      bios_rom_(SEGMENT_BYTES, OPEN_BUS),
      next_area_(AREAS_START) {}

std::uint8_t PcMemory::read(FarAddress address) const {
    return read_linear(linear_of(address));
}

void PcMemory::write(FarAddress address, std::uint8_t value) {
    write_linear(linear_of(address), value);
}

std::uint16_t PcMemory::read_word(FarAddress address) const {
    // The offset wraps within its segment: a word at offset 0xFFFF takes its high byte from offset
    // 0 of the same segment.
    const FarAddress high{address.segment, static_cast<std::uint16_t>(address.offset + 1)};
    return static_cast<std::uint16_t>(read(address) | (read(high) << 8));
}

void PcMemory::write_word(FarAddress address, std::uint16_t value) {
    write(address, static_cast<std::uint8_t>(value));
    write({address.segment, static_cast<std::uint16_t>(address.offset + 1)},
          static_cast<std::uint8_t>(value >> 8));
}

void PcMemory::read_block(FarAddress address, std::span<std::uint8_t> out) const {
    const std::uint32_t linear = linear_of(address);
    const MappedArea* mapped = area_at(linear);
    // Only a block lying wholly inside one area is copied at once; one that runs past its end goes
    // byte by byte, since another region may follow.
    if (mapped != nullptr && linear - mapped->start + out.size() <= mapped->bytes.size()) {
        std::copy_n(mapped->bytes.begin() + (linear - mapped->start), out.size(), out.begin());
        return;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = read_linear(static_cast<std::uint32_t>((linear + i) & ADDRESS_MASK));
    }
}

void PcMemory::load_bios_rom(std::uint16_t offset, std::span<const std::uint8_t> bytes) {
    // Bytes past the end of the segment are dropped: at offset 0xFFF0 at most 16 are taken.
    const std::size_t count = std::min<std::size_t>(bytes.size(), SEGMENT_BYTES - offset);
    for (std::size_t i = 0; i < count; ++i) {
        bios_rom_.write(static_cast<std::uint32_t>(offset + i), bytes[i]);
    }
}

FarAddress PcMemory::map_area(std::span<std::uint8_t> area) {
    for (const MappedArea& mapped : areas_) {
        // Both start and length must match, so a longer span from the same pointer gets an address
        // of its own.
        if (mapped.bytes.data() == area.data() && mapped.bytes.size() == area.size()) {
            return {static_cast<std::uint16_t>(mapped.start >> 4), 0};
        }
    }
    // Rounded up to whole paragraphs so that the next area starts at offset 0 of a segment: 17
    // bytes take 2 paragraphs, 32 bytes.
    const std::uint32_t paragraphs = (static_cast<std::uint32_t>(area.size()) + 15) >> 4;
    if (next_area_ + (paragraphs << 4) > CONVENTIONAL_END) {
        // Far addresses given out earlier no longer reach their areas after this.
        areas_.clear();
        next_area_ = AREAS_START;
    }
    const std::uint32_t start = next_area_;
    areas_.push_back(
        {start, area.first(std::min<std::size_t>(area.size(), CONVENTIONAL_END - start))});
    next_area_ = std::min(CONVENTIONAL_END, start + (paragraphs << 4));
    return {static_cast<std::uint16_t>(start >> 4), 0};
}

void PcMemory::unmap_areas() {
    areas_.clear();
    next_area_ = AREAS_START;
}

const PcMemory::MappedArea* PcMemory::area_at(std::uint32_t linear) const {
    const auto holds = [linear](const MappedArea& mapped) {
        // The first test keeps the unsigned subtraction from wrapping.
        return linear >= mapped.start && linear - mapped.start < mapped.bytes.size();
    };
    // Reads come in runs over one block: try the area of the last hit first.
    if (last_area_ < areas_.size() && holds(areas_[last_area_])) {
        return &areas_[last_area_];
    }
    for (std::size_t i = 0; i < areas_.size(); ++i) {
        if (holds(areas_[i])) {
            last_area_ = i;
            return &areas_[i];
        }
    }
    return nullptr;
}

std::uint8_t PcMemory::read_linear(std::uint32_t linear) const {
    if (linear < CONVENTIONAL_END) {
        const MappedArea* mapped = area_at(linear);
        return mapped != nullptr ? mapped->bytes[linear - mapped->start]
                                 : conventional_.read(linear);
    }
    if (linear < TEXT_START) {
        return window_ != nullptr
                   ? window_->read_window(static_cast<std::uint16_t>(linear - WINDOW_START))
                   : OPEN_BUS;
    }
    if (linear < ROM_START) {
        return text_.read(linear - TEXT_START);
    }
    // Below 0xC6000 the unsigned difference wraps to a huge value and fails the test. This must
    // come before the adapter ROM, whose range covers the board's.
    if (linear - BOARD_START < board_.size()) {
        return board_[linear - BOARD_START];
    }
    if (linear < BIOS_ROM_START) {
        return linear - ROM_START < adapter_rom_.size() ? adapter_rom_[linear - ROM_START]
                                                        : OPEN_BUS;
    }
    return bios_rom_.read(linear - BIOS_ROM_START);
}

void PcMemory::write_linear(std::uint32_t linear, std::uint8_t value) {
    if (linear < CONVENTIONAL_END) {
        const MappedArea* mapped = area_at(linear);
        if (mapped != nullptr) {
            // Writes straight into the program's own memory.
            mapped->bytes[linear - mapped->start] = value;
        } else {
            conventional_.write(linear, value);
        }
    } else if (linear < TEXT_START) {
        if (window_ != nullptr) {
            window_->write_window(static_cast<std::uint16_t>(linear - WINDOW_START), value);
        }
    } else if (linear < ROM_START) {
        text_.write(linear - TEXT_START, value);
    } else if (linear - BOARD_START < board_.size()) {
        // Any other address from 0xC0000 up matches no branch, so the write is dropped.
        board_[linear - BOARD_START] = value;
    }
}

}  // namespace platform::sim
