// The frame's console output: the message catalogue of the frame and the
// splitter, the printer, the error report, the beep and the key reader with
// the yes/no key rules of the two prompts.
#pragma once

#include <cstddef>
#include <cstdint>

#include <string>
#include <string_view>

#include "core/deliverable.hpp"
#include "core/message_text.hpp"

class UtilityRun;

// 21 asterisks, a blank, "ERROR", a blank, 21 asterisks.
inline constexpr MessageText ERROR_BANNER{
    "********************* ERROR *********************\r\n\xF4"};
inline constexpr MessageText MSG_NOTICE{
    "Linux host edition, built from the DOS code of the utilities.\r\n\n\xF4"};
inline constexpr MessageText MSG_CANNOT_FIND_SOURCE{"Cannot find the source file.\r\n\n\xF4"};
inline constexpr MessageText MSG_CANNOT_READ_SOURCE{"Cannot read from source file.\r\n\n\xF4"};
inline constexpr MessageText MSG_CANNOT_WRITE_TARGET{"Cannot write to target file.\r\n\n\xF4"};
inline constexpr MessageText MSG_TARGET_DRIVE_FULL{"Target drive is full.\r\n\n\xF4"};
inline constexpr MessageText MSG_PICTURES_SAVED_IN{"Pictures will be saved in:\r\n\xF4"};
inline constexpr MessageText MSG_CONTINUE_PROMPT{
    "\r\nwhere 01 represents picture position in the CAP file.\r\nContinue? (y/n) \xF4"};
inline constexpr MessageText MSG_NOT_DOS_FORMAT{
    "Target drive/path/filename is not in DOS format.\r\n\n\xF4"};
inline constexpr MessageText MSG_CANNOT_ACCESS_TARGET{"Cannot access target drive/path.\r\n\n\xF4"};
// "Saving Picture", a blank and the two-character counter, a blank and "1"
// at the start of a run. The splitter prints its own copy of this text and
// steps the counter inside it.
inline constexpr char SAVING_PICTURE_TEXT[] = "\r\nSaving Picture  1\r\n\xF4";
inline constexpr std::size_t SAVING_COUNTER_OFFSET = 17;
inline constexpr MessageText MSG_OVERWRITE_PROMPT{
    "Target file exists already. Overwrite? (y/n) \xF4"};
inline constexpr MessageText MSG_INCOMPLETE_PICTURE{
    "Incomplete picture detected in source file.\r\n\n\xF4"};
inline constexpr MessageText MSG_NOT_CAP_FORMAT{
    "The source file is not in supported CAP format.\r\n\n\xF4"};
// Printed with a beep when a capture record follows the 99th file, which
// the two-digit names cannot number.
inline constexpr MessageText MSG_PICTURES_NOT_SAVED{
    "More than 99 pictures in source file; the rest were not saved.\r\n\n\xF4"};

inline constexpr std::uint8_t KEY_ESCAPE = 0x1B;
inline constexpr std::uint8_t KEY_CR = 0x0D;
inline constexpr std::uint8_t KEY_LF = 0x0A;

// "yYnN": the first two are the yes keys, the last two the no keys.
inline constexpr char YES_NO_KEYS[4] = {'y', 'Y', 'n', 'N'};

inline constexpr std::uint16_t BEEP_FREQUENCY = 300;
inline constexpr std::uint16_t BEEP_WAIT_LOOPS = 49152;

enum class KeyAnswer : std::uint8_t { YES, NO, OTHER };

// What every run prints first: the deliverable's banner and the notice.
std::string opening_text(const Deliverable& deliverable);
// What a run printed after its opening; all of it when it does not start
// with the opening.
std::string_view after_opening(const Deliverable& deliverable, std::string_view printed);

// One byte through the teletype, page 0, colour 0.
void put_char(UtilityRun& run, std::uint8_t byte);
// The text up to its terminator, with the run's before_message hook (the
// display mode's way back to text mode) before every byte, the terminator
// included.
void print_message(UtilityRun& run, MessageText text);
// Error banner, the message, a beep; the run has failed.
void report_error(UtilityRun& run, MessageText text);
// One short tone on the speaker.
void beep(UtilityRun& run);
// Waits for a key and gives its character code, 0 for keys without one.
std::uint8_t read_key(UtilityRun& run);
// Escape first, then the yes keys, then the no keys: only the character code
// counts, so the shift state makes no difference.
KeyAnswer classify_yes_no_key(std::uint8_t key);

// What a prompt does with a key that is neither a yes nor a no.
enum class OtherKeys : std::uint8_t { IGNORED, BEEP };
// The key loop of a yes/no prompt: keys until a yes or a no one. True for a
// yes, which is echoed, then CR and LF.
bool read_yes_no(UtilityRun& run, OtherKeys others);
