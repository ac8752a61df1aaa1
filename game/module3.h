// The program's one sound routine.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sound.h"

namespace game {

class Module3 {
 public:
  explicit Module3(platform::Sound& sound) : sound_(sound) {}
  // Plays the wave file asynchronously; non-zero when the file itself plays.
  // No caller looks at the result.
  std::int32_t PlayWave(const std::string& path) { return sound_.PlayAsync(path) ? 1 : 0; }

 private:
  platform::Sound& sound_;
};

}  // namespace game
