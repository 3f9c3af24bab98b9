// The functions of the resident interface of a high-resolution adapter, by
// their index in its entry table: what the display path calls and what the
// simulated adapter's driver answers.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t AI_SET_COLOUR = 7;
inline constexpr std::uint8_t AI_OPEN = 8;
inline constexpr std::uint8_t AI_SETUP_9 = 9;
inline constexpr std::uint8_t AI_SETUP_14 = 14;
inline constexpr std::uint8_t AI_LOAD_PALETTE = 19;
inline constexpr std::uint8_t AI_SETUP_20 = 20;
inline constexpr std::uint8_t AI_BEGIN_BLOCK_WRITE = 21;
inline constexpr std::uint8_t AI_BLOCK_DATA = 24;
inline constexpr std::uint8_t AI_QUERY_DEPTH = 29;
inline constexpr std::uint8_t AI_QUERY_30 = 30;
inline constexpr std::uint8_t AI_FILL_RECTANGLE = 32;
inline constexpr std::uint8_t AI_CLOSE = 34;
inline constexpr std::uint8_t AI_INIT = 48;
