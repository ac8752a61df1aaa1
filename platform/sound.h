// The sound call: plays a wave file asynchronously.
#pragma once

#include <string>

namespace platform {

class Sound {
 public:
  virtual ~Sound() = default;
  // Returns at once. Starting a sound stops the one still playing. A file
  // that cannot be found or read is replaced by the default sound; the
  // result is false then. No sound device is no error.
  virtual bool PlayAsync(const std::string& path) = 0;
};

// Joins the program folder and a file name the platform's way.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

}  // namespace platform
