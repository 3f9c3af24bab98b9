/*
 * Sends text byte by byte to the console and reads single keys for the yes/no prompts. Printing,
 * error reports and the echo of a yes all pass through put_char, while read_yes_no loops over
 * read_key and classify_yes_no_key until an answer comes. An error report also marks the run as
 * failed.
 */
#include "core/messages.hpp"

#include "core/utility_run.hpp"

void put_char(UtilityRun& run, std::uint8_t byte) {
    run.platform.console.put_char(byte);
}

void print_message(UtilityRun& run, MessageText text) {
    for (const char* next = text.bytes();; ++next) {
        const auto byte = static_cast<std::uint8_t>(*next);
        // The hook runs before the terminator test, so even an empty text calls it once.
        run.before_message();
        if (byte == MESSAGE_END) {
            return;
        }
        put_char(run, byte);
    }
}

void report_error(UtilityRun& run, MessageText text) {
    run.outcome = RunOutcome::FAILED;
    print_message(run, ERROR_BANNER);
    print_message(run, text);
    beep(run);
}

// The division comes first and is exact: 12000 / 300 = 40, times 100 gives a divisor of 4000, a
// tone of about 298 Hz.
void beep(UtilityRun& run) {
    // The timer's input clock of about 1.19 MHz divided by the frequency.
    constexpr std::uint16_t TIMER_DIVISOR = (12000 / BEEP_FREQUENCY) * 100;
    run.platform.console.sound_beep(TIMER_DIVISOR, BEEP_WAIT_LOOPS);
}

std::uint8_t read_key(UtilityRun& run) {
    // The low byte is the character code: 0x1C0D gives 0x0D.
    return static_cast<std::uint8_t>(run.platform.keyboard.read_key() & 0xFF);
}

bool read_yes_no(UtilityRun& run, OtherKeys others) {
    for (;;) {
        const std::uint8_t key = read_key(run);
        switch (classify_yes_no_key(key)) {
            case KeyAnswer::NO:
                return false;
            case KeyAnswer::YES:
                put_char(run, key);
                put_char(run, KEY_CR);
                put_char(run, KEY_LF);
                return true;
            case KeyAnswer::OTHER:
                if (others == OtherKeys::BEEP) {
                    beep(run);
                }
                // Leaves only the switch; the loop then waits for another key.
                break;
        }
    }
}

KeyAnswer classify_yes_no_key(std::uint8_t key) {
    if (key == KEY_ESCAPE) {
        return KeyAnswer::NO;
    }
    if (key == static_cast<std::uint8_t>(YES_NO_KEYS[0]) ||
        key == static_cast<std::uint8_t>(YES_NO_KEYS[1])) {
        return KeyAnswer::YES;
    }
    if (key == static_cast<std::uint8_t>(YES_NO_KEYS[2]) ||
        key == static_cast<std::uint8_t>(YES_NO_KEYS[3])) {
        return KeyAnswer::NO;
    }
    return KeyAnswer::OTHER;
}

// Must join the texts in the order run_steps prints them, or after_opening no longer recognises
// the opening.
std::string opening_text(const Deliverable& deliverable) {
    std::string opening(deliverable.banner.text());
    opening += MSG_NOTICE.text();
    return opening;
}

std::string_view after_opening(const Deliverable& deliverable, std::string_view printed) {
    const std::string opening = opening_text(deliverable);
    return printed.starts_with(opening) ? printed.substr(opening.size()) : printed;
}
