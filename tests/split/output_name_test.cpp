/*
 * Checks how the target typed for a split is turned into the name of the first output file, and
 * which targets are refused. Each name test puts the typed text into a fresh SplitRun through
 * validate() and compares the name, the digit position and the message that come back. The
 * simulated machine supplies the folders, the DOS version and failing calls, and its call log
 * shows what was asked of DOS. The character rules are also tested directly, one character at a
 * time.
 */
#include "split/output_name.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/messages.hpp"
#include "fixtures/sim_run.hpp"
#include "split/split_run.hpp"

namespace {

using fixture::SimMachine;

std::string text_of(core::MessageText text) {
    return std::string(text.text());
}

struct Validated {
    std::string name;  // the output name in target_name
    // Offset in the name at which the two digits start, counted with drive and folders: 6 in
    // HOLIDA01.PIC, and 8 + 6 = 14 in C:\PICS\HOLIDA01.PIC.
    std::uint16_t digits = 0;
    std::string message;  // empty on success
};

// Validates `typed` as the second argument of a split run on `machine`.
Validated validate(SimMachine& machine, const std::string& typed) {
    split::SplitRun run(fixture::TEST_SPLIT, machine.platform(), "");
    // Puts the text straight into the run's state instead of passing it through a command tail.
    // Text longer than the array is cut to fit, and no closing zero is copied, so the end of a
    // shorter text depends on what the new run holds behind it.
    std::memcpy(run.state.target_name.data(), typed.data(),
                std::min(typed.size(), run.state.target_name.size()));
    // The call needs no split:: prefix, because the compiler also looks in the namespace of its
    // argument. The name is built in place in target_name, so the state is read only after this
    // call.
    const std::optional<core::MessageText> refusal = validate_output_name(run);
    return {std::string(run.state.target_name.data()), run.state.name_digits,
            refusal ? text_of(*refusal) : ""};
}

const std::string NOT_DOS = text_of(core::MSG_NOT_DOS_FORMAT);
const std::string NO_ACCESS = text_of(core::MSG_CANNOT_ACCESS_TARGET);

// The last part of the target loses its extension and is cut to six characters before 01.PIC is
// added, so abcdefgh.ijk becomes ABCDEF01.PIC. Slashes turn into backslashes and letters into
// capitals. An existing LOCKED01.PIC is no reason to refuse.
TEST(OutputName, BuildsTheFirstOutputNameFromTheTypedTarget) {
    SimMachine machine;
    machine.files.add_directory("C:\\PICS");
    machine.files.add_directory("C:\\PICS.DIR");
    machine.files.add_directory("C:\\X.Y");
    machine.files.add_file("C:\\PICS\\LOCKED01.PIC", {1, 2, 3}, true);
    struct NameCase {
        const char* typed;
        const char* name;
        std::uint16_t digits;
        const std::string& message;
    };
    // The cases keep references to their messages, so this string must be declared before the
    // table and outlive it.
    const std::string ok;
    const NameCase cases[] = {
        {"holiday", "HOLIDA01.PIC", 6, ok},
        {"c:\\pics\\holiday.cap", "C:\\PICS\\HOLIDA01.PIC", 14, ok},
        {"c:/pics/x", "C:\\PICS\\X01.PIC", 9, ok},
        {"\\pics\\abcdefgh.ijk", "\\PICS\\ABCDEF01.PIC", 12, ok},
        {"pics/holiday", "PICS\\HOLIDA01.PIC", 11, ok},
        {"name.", "NAME01.PIC", 4, ok},
        {"abc.def", "ABC01.PIC", 3, ok},
        {"pics.dir\\x", "PICS.DIR\\X01.PIC", 10, ok},
        {"x.y\\z.q", "X.Y\\Z01.PIC", 5, ok},
        {"a|b", "A|B01.PIC", 3, ok},
        {"pics\\locked", "PICS\\LOCKED01.PIC", 11, ok},
        {"#$%&'()-", "#$%&'(01.PIC", 6, ok},
        {"@^_`{}~!", "@^_`{}01.PIC", 6, ok},
        // The probe decides on drives and paths.
        {"a:pic", "A:PIC01.PIC", 5, NO_ACCESS},
        {"nodir\\x", "NODIR\\X01.PIC", 7, NO_ACCESS},
        {"pics\\\\x", "PICS\\\\X01.PIC", 7, NO_ACCESS},
        {"pics\\holiday\\x", "PICS\\HOLIDAY\\X01.PIC", 14, NO_ACCESS},
        {"x.\\y", "X.\\Y01.PIC", 4, NO_ACCESS},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const Validated result = validate(machine, c.typed);
        // The name and digits are compared for the refused cases too: the probe comes after the
        // name is built, and its refusal leaves both in place.
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.name, c.name);
        EXPECT_EQ(result.digits, c.digits);
    }
}

TEST(OutputName, RefusesWhatIsNotADosName) {
    // One machine serves all the cases, so that the call log checked at the end covers every one
    // of them.
    SimMachine machine;
    machine.files.add_directory("C:\\PICS");
    const char* const cases[] = {
        "",      "abcdefghi",  "abc.defg", "a.b.c",        ".\\x",       "..\\x",       ".x",
        "c:",    "c:\\",       "\\",       "1:x",          "\xA0:x",     "a*b",         "a+b",
        "a,b",   "a;b",        "a=b",      "a[b",          "a]b",        "a<b",         "a>b",
        "a?b",   "a\"b",       "ab:c",     "a\177b",       "a\x01x",     "x\xF4",       "x\xB0",
        "x\xFE", "c:\\pics\\", "pics\\",   "abcdefghi\\x", "ab.cdef\\x", "pics\\a.b.c",
    };
    for (const char* typed : cases) {
        // PrintToString shows control and high characters as escapes, which keeps a failure
        // readable.
        SCOPED_TRACE(testing::PrintToString(std::string(typed)));
        EXPECT_EQ(validate(machine, typed).message, NOT_DOS);
    }
    // Nothing was probed for a name that is not one.
    for (const platform::sim::DosCallRecord& call : machine.files.calls()) {
        EXPECT_EQ(call.call, platform::sim::DosCall::VERSION);
    }
}

// The name window holds 78 typed characters and the output name must leave
// room for its zero within 80 bytes.
TEST(OutputName, RefusesNamesTooLongToKeep) {
    SimMachine machine;
    const std::string eight = "abcdefgh\\";
    std::string seven_dirs;
    std::string seven_upper;
    for (int i = 0; i < 7; ++i) {
        seven_dirs += eight;
        seven_upper += "ABCDEFGH\\";
    }
    struct LengthCase {
        const char* what;
        std::string typed;
        std::string name;  // empty when refused
    };
    // The seven folders take 7 x 9 = 63 characters. Adding an eighth folder and x gives 73 typed
    // and 72 + 7 = 79 out, the longest name that still fits with its zero; ab instead of x gives
    // 80 and is refused. The case with 79 typed would also give 79 out, so there it is the typed
    // length that decides.
    const LengthCase cases[] = {
        {"78 typed, 78 out", seven_dirs + "ab\\abcdefgh.ijk", seven_upper + "AB\\ABCDEF01.PIC"},
        {"73 typed, 79 out", seven_dirs + eight + "x", seven_upper + "ABCDEFGH\\X01.PIC"},
        {"74 typed, 80 out", seven_dirs + eight + "ab", ""},
        {"79 typed", seven_dirs + "abc\\abcdefgh.ijk", ""},
        {"80 typed, a name in the first 78", seven_dirs + "ab\\abcdefgh.ijkzz", ""},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Validated result = validate(machine, c.typed);
        if (c.name.empty()) {
            EXPECT_EQ(result.message, NOT_DOS);
        } else {
            EXPECT_EQ(result.name, c.name);
            EXPECT_EQ(result.message, NO_ACCESS);  // the folders do not exist
        }
    }
}

TEST(OutputName, ProbesTheFirstOutputNameForReadingOnly) {
    SimMachine machine;
    machine.files.add_file("HOLIDA01.PIC", {1}, true);
    // The first output file already exists here, and that alone does not refuse the target.
    EXPECT_EQ(validate(machine, "holiday").message, "");
    std::vector<platform::sim::DosCallRecord> calls;
    for (const platform::sim::DosCallRecord& call : machine.files.calls()) {
        // Version queries are left out, since the character checks may make them and only the
        // probe matters here.
        if (call.call != platform::sim::DosCall::VERSION) {
            calls.push_back(call);
        }
    }
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].call, platform::sim::DosCall::OPEN);
    EXPECT_EQ(calls[0].name, "HOLIDA01.PIC");
    EXPECT_EQ(calls[0].amount, platform::ACCESS_READ);
    EXPECT_EQ(calls[1].call, platform::sim::DosCall::CLOSE);
    EXPECT_EQ(machine.files.open_handles(), 0U);

    struct ProbeCase {
        std::uint8_t code;
        const std::string& message;
    };
    const std::string ok;
    // A file that is not found is the normal case, as the split has yet to create it. The other
    // codes mean that the place itself cannot be used.
    const ProbeCase faults[] = {
        {platform::DOS_FILE_NOT_FOUND, ok},
        {platform::DOS_PATH_NOT_FOUND, NO_ACCESS},
        {platform::DOS_ACCESS_DENIED, NO_ACCESS},
        {platform::DOS_TOO_MANY_OPEN_FILES, NO_ACCESS},
    };
    for (const ProbeCase& c : faults) {
        // Converted to int because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(int{c.code});
        SimMachine faulty;
        // The probe is the first OPEN on this machine, since validate() skips the test open of the
        // source that a whole run makes. In a whole run the number would differ.
        faulty.files.fail_call(platform::sim::DosCall::OPEN, 1, c.code);
        EXPECT_EQ(validate(faulty, "holiday").message, c.message);
    }
}

TEST(OutputName, ChecksCharactersByTheDosVersion) {
    struct CharCase {
        std::uint8_t character;
        std::uint8_t upper;
        bool valid_dos5;
        bool valid_dos2;
    };
    // The expected capital is the same for all versions and is checked even where the character is
    // refused: 0x81 must give 0x9A under DOS 2 as well, and 0xC6 gives 0xC7 though no version
    // takes it. 0x82 becomes a plain E, which is why DOS 2 accepts it.
    const CharCase cases[] = {
        {'a', 'A', true, true},     {'z', 'Z', true, true},     {'A', 'A', true, true},
        {'0', '0', true, true},     {0x20, 0x20, true, true},   {0x21, 0x21, true, true},
        {0x22, 0x22, false, false}, {0x23, 0x23, true, true},   {0x29, 0x29, true, true},
        {0x2A, 0x2A, false, false}, {0x2C, 0x2C, false, false}, {0x2D, 0x2D, true, true},
        {0x2F, 0x2F, false, false}, {0x3A, 0x3A, false, false}, {0x3F, 0x3F, false, false},
        {0x40, 0x40, true, true},   {0x5B, 0x5B, false, false}, {0x5C, 0x5C, true, true},
        {0x5D, 0x5D, false, false}, {0x5E, 0x5E, true, true},   {0x60, 0x60, true, true},
        {0x7B, 0x7B, true, true},   {0x7C, 0x7C, true, true},   {0x7E, 0x7E, true, true},
        {0x7F, 0x7F, false, false}, {0x00, 0x00, false, false}, {0x01, 0x01, false, false},
        {0x15, 0x15, true, false},  {0x1F, 0x1F, false, false}, {0x80, 0x80, true, false},
        {0x81, 0x9A, true, false},  {0x82, 'E', true, true},    {0x87, 0x80, true, false},
        {0x8D, 'I', true, true},    {0x98, 'Y', true, true},    {0x9B, 0x9D, true, false},
        {0xA4, 0xA5, true, false},  {0xAF, 0xAF, true, false},  {0xB0, 0xB0, false, false},
        {0xB5, 0xB5, true, false},  {0xB9, 0xB9, false, false}, {0xC6, 0xC7, false, false},
        {0xD0, 0xD1, true, false},  {0xD5, 'I', true, true},    {0xDE, 0xDE, true, false},
        {0xDF, 0xDF, false, false}, {0xE4, 0xE5, true, false},  {0xF3, 0xF3, true, false},
        {0xF4, 0xF4, false, false}, {0xF5, 0xF5, true, false},  {0xFD, 0xFD, true, false},
        {0xFE, 0xFE, false, false}, {0xFF, 0xFF, false, false},
    };
    // Versions 3 and 2 sit on either side of the change in the rules, and 5 shows that the later
    // rules go on from 3.
    for (const int version : {5, 3, 2}) {
        SimMachine machine;
        machine.files.set_dos_major_version(static_cast<std::uint8_t>(version));
        split::SplitRun run(fixture::TEST_SPLIT, machine.platform(), "");
        for (const CharCase& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "DOS " << version << ", character 0x" << std::hex << int{c.character});
            const split::NameChar checked = check_name_char(run, c.character);
            EXPECT_EQ(checked.upper, c.upper);
            EXPECT_EQ(checked.valid, version >= 3 ? c.valid_dos5 : c.valid_dos2);
        }
    }
}

TEST(OutputName, KeepsHighCharactersAsDos3AndLaterTakeThem) {
    struct HighCase {
        std::uint8_t version;
        const char* typed;
        const char* name;  // empty when refused
    };
    // The expected name with 0x15 is written as two literals because a hex escape takes in all hex
    // digits that follow it, and would swallow the 01.
    const HighCase cases[] = {
        {5, "\x81x", "\x9AX01.PIC"},
        {2, "\x81x", ""},
        {5, "\x82t\x82", "ETE01.PIC"},
        {2, "\x82t\x82", "ETE01.PIC"},
        {3, "a\x15",
         "A\x15"
         "01.PIC"},
        {2, "a\x15", ""},
    };
    for (const HighCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "DOS " << int{c.version} << " "
                                        << testing::PrintToString(std::string(c.typed)));
        SimMachine machine;
        machine.files.set_dos_major_version(c.version);
        const Validated result = validate(machine, c.typed);
        if (std::string(c.name).empty()) {
            EXPECT_EQ(result.message, NOT_DOS);
        } else {
            EXPECT_EQ(result.message, "");
            EXPECT_EQ(result.name, c.name);
        }
    }
}

}  // namespace
