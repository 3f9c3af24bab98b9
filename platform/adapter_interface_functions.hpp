// The functions of the resident interface of a high-resolution adapter, by
// their index in its entry table: what the display path calls and what the
// simulated adapter's driver answers. Each takes one parameter block (a
// length word, then that many bytes); offsets below count from the block's
// start.
#pragma once

#include <cstdint>

enum AiFunction : std::uint8_t {
    // +2: the colour (32 bits) of the fills that follow.
    AI_SET_COLOUR = 7,
    // +2: open flags, +3: mode byte 1; answers a status byte at +4, 0 when
    // the adapter opened.
    AI_OPEN = 8,
    // Three set-up calls of the board after the open, with fixed contents:
    // +2: bytes 2 and 2; +2: bytes 0x00 and 0x08; +2: the words 0, 1,024,
    // 1,024 and 0. They answer nothing the display path reads.
    AI_SETUP_9 = 9,
    AI_SETUP_14 = 14,
    AI_SETUP_20 = 20,
    // +4: first palette entry, +6: their count, +8: far address of the
    // entries (red, blue, green, filler; 8 bits each).
    AI_LOAD_PALETTE = 19,
    // +2: pixel format 8, +4: width, +6: height, +8: x, +10: y of the
    // rectangle the block data fill, row after row.
    AI_BEGIN_BLOCK_WRITE = 21,
    // +2: far address and +6: byte count of pixels for that rectangle.
    AI_BLOCK_DATA = 24,
    // Answers at +9 the bits per pixel the adapter offers.
    AI_QUERY_DEPTH = 29,
    // Answers the driver's identification in the block; never read.
    AI_QUERY_30 = 30,
    // +2: x, +4: y, +6: width, +8: height of a rectangle filled with the
    // colour set last.
    AI_FILL_RECTANGLE = 32,
    // Ends the drawing the open began.
    AI_CLOSE = 34,
    // +2: the paragraph of the state area the driver keeps for itself.
    AI_INIT = 48,
};
