/*
 * Turns the typed target of a split into the name of the first numbered file, and prints that
 * name. validate_output_name sets the typed text aside, NameParser reads that copy while it writes
 * over target_name, and a trial open then tells whether drive and path answer. The parser takes
 * the path one component at a time from scan_name_component, which hands its result over in the
 * shared NameParserState. Printing shows target_name as it stands, so it belongs after validation.
 */
#include "split/output_name.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include "core/messages.hpp"
#include "split/split_run.hpp"

namespace split {

namespace {

constexpr char BLANK = ' ';
constexpr char BACKSLASH = '\\';
// Code page 850 puts the section sign at 0x15; DOS 3 takes it in names.
constexpr std::uint8_t SECTION_SIGN = 0x15;
constexpr std::size_t TYPED_COPY_BYTES = 80;
// The two budgets are the 8.3 limits: a ninth name character or a fourth extension character makes
// the component invalid.
constexpr std::uint8_t NAME_PART_BUDGET = 8;
constexpr std::uint8_t EXTENSION_BUDGET = 3;
constexpr char FIRST_NUMBER_AND_EXTENSION[] = "01.PIC";

bool is_separator(char c) {
    return c == BACKSLASH || c == '/';
}

// Walks the (low, high) pairs: invalid at the end byte or at a pair that
// starts above the character, valid at the first pair that reaches it.
bool in_ranges(std::span<const std::uint8_t> ranges, std::uint8_t character) {
    for (std::size_t at = 0; at + 1 < ranges.size(); at += 2) {
        // The pairs rise, so a low bound above the character rules out the rest: a comma (0x2C)
        // passes 0x20-0x21 and 0x23-0x29, then stops at 0x2D.
        if (ranges[at] == RANGES_END || ranges[at] > character) {
            return false;
        }
        if (ranges[at + 1] >= character) {
            return true;
        }
    }
    return false;
}

// Writes the output name into `target_name` while it reads the typed copy.
class NameParser {
  public:
    explicit NameParser(SplitRun& run) : run_(run), parser_(run.split.parser) {}

    bool parse();

  private:
    [[nodiscard]] char typed(std::size_t at) const { return parser_.typed_copy[at]; }
    // Nothing is left to read at `at`: the window or the typed text ends.
    [[nodiscard]] bool at_end(std::size_t at) const { return at >= NAME_WINDOW || typed(at) == 0; }
    void emit(char c);

    SplitRun& run_;
    NameParserState& parser_;
    std::size_t at_ = 0;
};

void NameParser::emit(char c) {
    // A name too long to keep is counted on, so that it is refused at the end.
    if (parser_.output_length < MAX_OUTPUT_NAME_LENGTH) {
        run_.state.target_name[parser_.output_length] = c;
    }
    ++parser_.output_length;
}

bool NameParser::parse() {
    parser_.output_length = 0;
    while (!at_end(at_) && typed(at_) == BLANK) {
        ++at_;
    }
    if (at_end(at_)) {
        return false;
    }
    if (at_ + 2 <= NAME_WINDOW && typed(at_ + 1) == ':') {
        auto drive = static_cast<std::uint8_t>(typed(at_));
        if (drive > 0x60) {
            drive = static_cast<std::uint8_t>(drive - 0x20);
        }
        if (drive < 'A' || drive > 'Z') {
            return false;
        }
        emit(static_cast<char>(drive));
        emit(':');
        at_ += 2;
        if (at_end(at_)) {
            return false;
        }
    }
    if (is_separator(typed(at_))) {
        emit(BACKSLASH);
        ++at_;
        if (at_end(at_)) {
            return false;
        }
    }
    for (;;) {
        const ComponentKind kind = scan_name_component(run_, at_, NAME_WINDOW);
        // A final component of length 0 is refused too, so `pics\` fails: nothing follows the
        // separator.
        if (kind == ComponentKind::INVALID || parser_.component_length == 0) {
            return false;
        }
        if (kind == ComponentKind::DIRECTORY) {
            for (std::uint16_t i = 0; i < parser_.component_length; ++i) {
                emit(parser_.component[i]);
            }
            if (at_ >= NAME_WINDOW) {
                return false;  // a name ends with its file-name part
            }
            continue;
        }
        // extension_length counts the dot, so HOLIDAY.CAP has 11 - 4 = 7 characters in its name
        // part. The typed extension is dropped, and the stem is cut to six to leave room for two
        // digits.
        const std::size_t name_part = parser_.component_length - parser_.extension_length;
        for (std::size_t i = 0; i < std::min(name_part, MAX_STEM_LENGTH); ++i) {
            emit(parser_.component[i]);
        }
        // Index of the first digit, taken before the digits go out: 11 in PICS\HOLIDA01.PIC.
        run_.state.name_digits = parser_.output_length;
        for (const char c : std::string_view(FIRST_NUMBER_AND_EXTENSION)) {
            emit(c);
        }
        // A length of exactly 79 still fits: the zero then takes index 79, the last of the first
        // 80 bytes.
        if (parser_.output_length > MAX_OUTPUT_NAME_LENGTH) {
            return false;
        }
        run_.state.target_name[parser_.output_length] = 0;
        return true;
    }
}

}  // namespace

NameChar check_name_char(SplitRun& run, std::uint8_t character) {
    std::uint8_t upper = character;
    if (character >= 'a' && character <= 'z') {
        upper = static_cast<std::uint8_t>(character - 0x20);
    } else if (character >= 0x80) {
        // The tests below see the upper-case form, so 0x82, which maps to E (0x45), is valid
        // before DOS 3 as well.
        upper = NAME_UPCASE_HIGH[character - 0x80];
    }
    const std::uint8_t major = run.platform.files.dos_major_version();
    if (major >= 3) {
        // Needs its own test, since 0x15 lies below the first range and in_ranges would refuse it.
        if (upper == SECTION_SIGN) {
            return {upper, true};
        }
        return {upper, upper >= 0x80 ? in_ranges(NAME_CHAR_RANGES_HIGH, upper)
                                     : in_ranges(NAME_CHAR_RANGES, upper)};
    }
    return {upper, upper < 0x80 && in_ranges(NAME_CHAR_RANGES, upper)};
}

ComponentKind scan_name_component(SplitRun& run, std::size_t& at, std::size_t window) {
    NameParserState& parser = run.split.parser;
    parser.component_length = 0;
    parser.extension_length = 0;
    std::uint8_t budget = NAME_PART_BUDGET;
    // The budgets keep a component to 8 characters, a dot, 3 more and a backslash: 13 of the 20
    // bytes in `component`.
    const auto store = [&parser](char c) {
        parser.component[parser.component_length] = c;
        ++parser.component_length;
    };
    for (;;) {
        // The end of the window ends the component as a blank does.
        const char c = at < window ? parser.typed_copy[at] : BLANK;
        if (c == '.') {
            // Refuses a second dot and a leading one, so `.` and `..` do not pass as directories.
            if (parser.extension_length != 0 || parser.component_length == 0) {
                return ComponentKind::INVALID;
            }
            store(c);
            parser.extension_length = 1;
            budget = EXTENSION_BUDGET;
            ++at;
            if (at >= window) {
                return ComponentKind::INVALID;
            }
            continue;
        }
        if (is_separator(c)) {
            store(BACKSLASH);
            ++at;
            return ComponentKind::DIRECTORY;
        }
        if (c == BLANK || c == 0) {
            return ComponentKind::FINAL;
        }
        // Tested after dot, separator and blank, so a full part of eight may still be followed by
        // one of these.
        if (budget == 0) {
            return ComponentKind::INVALID;
        }
        const NameChar checked = check_name_char(run, static_cast<std::uint8_t>(c));
        if (!checked.valid) {
            return ComponentKind::INVALID;
        }
        store(static_cast<char>(checked.upper));
        if (parser.extension_length != 0) {
            ++parser.extension_length;
        }
        --budget;
        ++at;
        if (at >= window) {
            return ComponentKind::FINAL;
        }
    }
}

std::optional<core::MessageText> validate_output_name(SplitRun& run) {
    core::ProgramState& state = run.state;
    NameParserState& parser = run.split.parser;
    // A target the window cannot hold whole would be cut short without a word.
    if (::strnlen(state.target_name.data(), state.target_name.size()) > NAME_WINDOW) {
        return core::MSG_NOT_DOS_FORMAT;
    }
    parser.typed_copy.fill(0);
    std::copy_n(state.target_name.begin(), TYPED_COPY_BYTES, parser.typed_copy.begin());
    if (!NameParser(run).parse()) {
        return core::MSG_NOT_DOS_FORMAT;
    }
    // The open creates nothing. A file already there counts as success, and so does
    // file-not-found, which shows that the path was reached; other errors refuse the target.
    const platform::DosResult probe =
        run.platform.files.open_file(state.target_name.data(), platform::ACCESS_READ);
    if (probe.ok()) {
        run.platform.files.close_file(probe.value);
        return std::nullopt;
    }
    if (probe.error == platform::DOS_FILE_NOT_FOUND) {
        return std::nullopt;
    }
    return core::MSG_CANNOT_ACCESS_TARGET;
}

void print_output_name(SplitRun& run) {
    // Its end is looked for within the first 80 bytes.
    core::FileName& name = run.state.target_name;
    const std::size_t length = ::strnlen(name.data(), MAX_OUTPUT_NAME_LENGTH + 1);
    // print_message looks for MESSAGE_END, so the mark takes the place of the closing zero; the
    // zero must come back, or the name has no end for later DOS calls.
    name[length] = static_cast<char>(core::MESSAGE_END);
    print_message(run, core::MessageText::in_place(name.data()));
    name[length] = 0;
}

}  // namespace split
