#include "platform/sim/pc/profiles.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace platform::sim {

namespace {

constexpr std::uint8_t MODEL_PC = 0xFF;
constexpr std::uint8_t MODEL_XT = 0xFE;
constexpr std::uint8_t MODEL_AT = 0xFC;  // also the PS/2 models 50 and 60

// Equipment bits 4 and 5, the display the machine starts on.
constexpr std::uint8_t EQUIPMENT_FLOPPY = 0x01;
constexpr std::uint8_t EQUIPMENT_ADAPTER_BIOS = 0x00;  // EGA and later
constexpr std::uint8_t EQUIPMENT_COLOUR_80 = 0x20;
constexpr std::uint8_t EQUIPMENT_MONO_80 = 0x30;

// 0x0040:0x0087 after a mode set on an EGA or VGA with 256 KB: memory bits
// 5 and 6 set, bit 3 clear (the adapter is the active display).
constexpr std::uint8_t VIDEO_CONTROL_256K_ACTIVE = 0x60;

std::vector<BiosMode> cga_modes() {
    return {{0x00, 40}, {0x01, 40}, {0x02, 80}, {0x03, 80}, {0x04, 40}, {0x05, 40}, {0x06, 80}};
}

std::vector<BiosMode> ega_modes() {
    std::vector<BiosMode> modes = cga_modes();
    modes.insert(modes.end(), {{0x07, 80}, {0x0D, 40}, {0x0E, 80}, {0x0F, 80}, {0x10, 80}});
    return modes;
}

std::vector<BiosMode> vga_modes() {
    std::vector<BiosMode> modes = ega_modes();
    modes.insert(modes.end(), {{0x11, 80}, {0x12, 80}, {0x13, 40}});
    return modes;
}

// An adapter ROM of `size` bytes: the option ROM mark 0x55 0xAA and its
// length in 512-byte blocks.
std::vector<std::uint8_t> option_rom(std::size_t size) {
    std::vector<std::uint8_t> rom(size, 0);
    rom[0] = 0x55;
    rom[1] = 0xAA;
    rom[2] = static_cast<std::uint8_t>(size / 512);
    return rom;
}

void put_text(std::vector<std::uint8_t>& rom, std::size_t offset, const std::string& text) {
    std::copy(text.begin(), text.end(), rom.begin() + static_cast<std::ptrdiff_t>(offset));
}

// A machine in 80 x 25 text on a colour or a monochrome display, the cursor
// below a DOS prompt.
PcHardware at_dos_prompt(bool colour) {
    PcHardware pc;
    pc.colour_crtc = colour;
    pc.mono_crtc = !colour;
    pc.crtc_port = colour ? 0x3D4 : 0x3B4;
    pc.video_mode = colour ? 0x03 : 0x07;
    pc.columns = 80;
    pc.cursors[0] = {3, 4};
    return pc;
}

// An IBM EGA or VGA with 256 KB in an AT, on a display of switch setting 9:
// its adapter BIOS with the font service, its modes and its ROM.
void fit_ibm_adapter(PcHardware& pc, std::vector<BiosMode> modes, std::size_t rom_size) {
    pc.adapter_bios = AdapterBios{0, 3, 9};
    pc.font_service = true;
    pc.bios_modes = std::move(modes);
    pc.video_control = VIDEO_CONTROL_256K_ACTIVE;
    pc.model_byte = MODEL_AT;
    pc.adapter_rom = option_rom(rom_size);
}

// The 14-line font of the EGA and the monochrome adapter, with its cursor.
void use_14_line_font(PcHardware& pc) {
    pc.cursor_top_line = 11;
    pc.cursor_bottom_line = 12;
    pc.char_height = 14;
}

// An IBM VGA (PS/2 display adapter) on a colour display in 80 x 25 text:
// functionality table with modes 0 to 7, 0x0D to 0x0F and 0x10 to 0x13;
// adapter information colour, 256 KB, switch setting 9; 16-line font.
PcHardware vga() {
    PcHardware pc = at_dos_prompt(true);
    fit_ibm_adapter(pc, vga_modes(), 0x8000);
    pc.functionality_modes = {{0xFF, 0xE0, 0x0F}};
    pc.equipment_byte = EQUIPMENT_FLOPPY | EQUIPMENT_COLOUR_80;
    pc.char_height = 16;
    return pc;
}

// An IBM EGA with 256 KB on an enhanced colour display (switch setting 9):
// an adapter BIOS without the functionality service, 14-line font.
PcHardware ega() {
    PcHardware pc = at_dos_prompt(true);
    fit_ibm_adapter(pc, ega_modes(), 0x4000);
    pc.equipment_byte = EQUIPMENT_FLOPPY | EQUIPMENT_ADAPTER_BIOS;
    use_14_line_font(pc);
    return pc;
}

// An ATI VGA Wonder with 512 KB: a VGA whose ROM carries ATI's signature at
// 0x31, the board code "31" at 0x40 and the extended register port 0x01CE
// at 0x10, and whose BIOS has mode 0x62 (640 x 480, 256 colours).
PcHardware ati() {
    PcHardware pc = vga();
    put_text(pc.adapter_rom, 0x31, "761295520");
    put_text(pc.adapter_rom, 0x40, "31");
    pc.adapter_rom[0x10] = 0xCE;
    pc.adapter_rom[0x11] = 0x01;
    pc.extended_mode_answers = {{0x62, 0x5506, 0x0000}};
    pc.bios_modes.push_back({0x62, 80});
    return pc;
}

// A Genoa SuperVGA: the ROM byte at 0x37 points at the board's
// identification bytes 0x77, 0x00, 0x66, 0x99 (after a count byte); the
// BIOS has mode 0x5C (640 x 480, 256 colours).
PcHardware genoa() {
    PcHardware pc = vga();
    pc.adapter_rom[0x37] = 0x80;
    pc.adapter_rom[0x80] = 0x04;
    pc.adapter_rom[0x81] = 0x77;
    pc.adapter_rom[0x82] = 0x00;
    pc.adapter_rom[0x83] = 0x66;
    pc.adapter_rom[0x84] = 0x99;
    pc.bios_modes.push_back({0x5C, 80});
    return pc;
}

// A VGA machine with a high-resolution adapter beside it, whose resident
// driver offers 8 bits per pixel and opens.
PcHardware hires() {
    PcHardware pc = vga();
    pc.adapter_interface = AdapterInterfaceHardware{};
    return pc;
}

// An IBM Color Graphics Adapter on a PC XT: no adapter BIOS, no ROM.
PcHardware cga() {
    PcHardware pc = at_dos_prompt(true);
    pc.bios_modes = cga_modes();
    pc.equipment_byte = EQUIPMENT_FLOPPY | EQUIPMENT_COLOUR_80;
    pc.model_byte = MODEL_XT;
    return pc;
}

// An IBM Monochrome Display Adapter on a PC: mode 7 only, no ROM.
PcHardware mono() {
    PcHardware pc = at_dos_prompt(false);
    pc.bios_modes = {{0x07, 80}};
    pc.equipment_byte = EQUIPMENT_FLOPPY | EQUIPMENT_MONO_80;
    pc.model_byte = MODEL_PC;
    use_14_line_font(pc);
    return pc;
}

struct NamedProfile {
    PcProfile profile;
    std::string_view name;
};

constexpr std::array<NamedProfile, ALL_PROFILES.size()> NAMES{{
    {PcProfile::VGA, "vga"},
    {PcProfile::EGA, "ega"},
    {PcProfile::ATI, "ati"},
    {PcProfile::GENOA, "genoa"},
    {PcProfile::HIRES, "hires"},
    {PcProfile::CGA, "cga"},
    {PcProfile::MONO, "mono"},
}};

}  // namespace

std::string_view profile_name(PcProfile profile) {
    for (const NamedProfile& named : NAMES) {
        if (named.profile == profile) {
            return named.name;
        }
    }
    return {};
}

std::optional<PcProfile> find_profile(std::string_view name) {
    for (const NamedProfile& named : NAMES) {
        if (named.name == name) {
            return named.profile;
        }
    }
    return std::nullopt;
}

PcHardware describe(PcProfile profile) {
    switch (profile) {
        case PcProfile::VGA:
            return vga();
        case PcProfile::EGA:
            return ega();
        case PcProfile::ATI:
            return ati();
        case PcProfile::GENOA:
            return genoa();
        case PcProfile::HIRES:
            return hires();
        case PcProfile::CGA:
            return cga();
        case PcProfile::MONO:
            break;
    }
    return mono();
}

}  // namespace platform::sim
