// The key-state flags: -1 while the key is down, 0 otherwise. They live
// outside every window, so they survive from one battle to the next.
#pragma once

#include <cstdint>

namespace game {

struct Module1 {
  std::int16_t keyleft1 = 0;   // Left arrow: green tank moves left
  std::int16_t keyright1 = 0;  // Right arrow: green tank moves right
  std::int16_t keyfire1 = 0;   // Up arrow: green tank fires
  std::int16_t keyfire2 = 0;   // W: red tank fires
  std::int16_t keyleft2 = 0;   // A: red tank moves left
  std::int16_t keyright2 = 0;  // D: red tank moves right
};

// Virtual-key codes of the six game keys.
namespace vk {
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int A = 65;
inline constexpr int D = 68;
inline constexpr int W = 87;
}  // namespace vk

}  // namespace game
