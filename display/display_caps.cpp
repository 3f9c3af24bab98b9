#include "display/display_caps.hpp"

#include <span>

#include "display/display_run.hpp"
#include "platform/byte_order.hpp"
#include "videoprobe/probe_video_environment.hpp"

namespace display {

namespace {

using platform::FarAddress;

constexpr std::uint8_t FUNCTIONALITY_PRESENT = 0x1B;
constexpr FarAddress MODEL_BYTE{0xFFFF, 0x000E};
// The PS/2 models 25 and 30: their table leaves out what the probe finds.
constexpr std::uint8_t MODEL_PS2_30 = 0xFA;

FarAddress table_address(std::span<const std::uint8_t> answer) {
    return {platform::load_word(answer, 2), platform::load_word(answer, 0)};
}

std::uint8_t table_byte(platform::Pc& pc, FarAddress table, std::uint16_t index) {
    return pc.read_memory({table.segment, static_cast<std::uint16_t>(table.offset + index)});
}

std::uint8_t caps_from_table(platform::Pc& pc, FarAddress table) {
    const std::uint8_t modes_0_to_7 = table_byte(pc, table, 0);
    const std::uint8_t modes_8_to_f = table_byte(pc, table, 1);
    const std::uint8_t modes_10_to_13 = table_byte(pc, table, 2);
    std::uint8_t caps = 0;
    if ((modes_0_to_7 & 0x30) != 0) {
        caps |= core::CAPS_MODE_04_05;
    }
    if ((modes_8_to_f & 0x20) != 0) {
        caps |= core::CAPS_MODE_0D;
    }
    if ((modes_10_to_13 & 0x01) != 0) {
        caps |= core::CAPS_MODE_10;
    }
    if ((modes_10_to_13 & 0x04) != 0) {
        caps |= core::CAPS_MODE_12;
    }
    if ((modes_10_to_13 & 0x08) != 0) {
        caps |= core::CAPS_MODE_13;
    }
    return caps;
}

std::uint8_t caps_from_probe(platform::Pc& pc, core::ScratchBuffer& scratch) {
    // The DOS build ran the probe on a stack of its own, from the end of the
    // ScratchBuffer down towards the record at its start, and moved the stack
    // there and back with interrupts disabled. Here the probe runs on the
    // ordinary stack; the record still lies at the start of the buffer.
    VideoEnvironment env{std::span(scratch).first<VIDEO_ENVIRONMENT_BYTES>()};
    probe_video_environment(pc, env);
    auto env_flags = env.env_flags();
    const std::uint16_t display_flags = env.display_flags();
    if ((env_flags & ENV_ADAPTER_MONO) != 0) {
        env_flags &= static_cast<std::uint16_t>(~ENV_ADAPTER_BIOS);
    }
    if ((display_flags & DISP_COLOUR_DISPLAY) != 0) {
        env_flags |= ENV_COLOUR_CRTC;
    }

    std::uint8_t caps = 0;
    if ((env_flags & (ENV_COLOUR_CRTC | ENV_PLAIN_COLOUR_MODE)) != 0) {
        caps |= core::CAPS_MODE_04_05;
    }
    if ((env_flags & ENV_ADAPTER_BIOS) != 0) {
        caps |= core::CAPS_MODE_04_05 | core::CAPS_MODE_0D;
        if ((env_flags & ENV_ADAPTER_MEM_256K) != 0) {
            // Switch settings 3 and 9: an enhanced colour display, which
            // shows the 350-line mode.
            const auto switches =
                static_cast<std::uint8_t>(pc.adapter_information(platform::ADAPTER_INFO_BH_PRESET,
                                                                 platform::ADAPTER_INFO_CL_PRESET)
                                              .switch_settings &
                                          0x0F);
            if (switches == 3 || switches == 9) {
                caps |= core::CAPS_MODE_10;
            }
        }
    }
    return caps;
}

}  // namespace

void detect_display_caps(DisplayRun& run, DisplayCaps& caps) {
    platform::Pc& pc = run.pc;
    core::ScratchBuffer& scratch = run.state.scratch_buffer;
    caps.display_caps = 0;
    if (pc.functionality_state(std::span(scratch).first<64>()) == FUNCTIONALITY_PRESENT) {
        caps.display_caps = caps_from_table(pc, table_address(scratch));
        if (pc.read_memory(MODEL_BYTE) != MODEL_PS2_30) {
            return;
        }
    }
    caps.display_caps |= caps_from_probe(pc, scratch);
}

}  // namespace display
