// The sound call on Qt Multimedia.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/sound.h"

class QSoundEffect;

namespace platform::qt {

// True when the file is a RIFF/WAVE file with PCM samples and a data chunk.
// Reads only the chunk headers, so it is cheap enough to run on every path.
bool LooksLikePcmWave(const std::string& path);

class QtSound : public platform::Sound {
 public:
  // Where our own default sound lives; it is compiled into the program.
  static constexpr const char* kDefaultSound = "qrc:/sounds/default.wav";

  QtSound();
  ~QtSound() override;
  QtSound(const QtSound&) = delete;
  QtSound& operator=(const QtSound&) = delete;

  bool PlayAsync(const std::string& path) override;

 private:
  bool Playable(const std::string& path);
  void Load(const QString& url);

  std::unordered_map<std::string, bool> playable_;  // checked once per path
  // One effect per file that is never played: it holds the samples in Qt's
  // cache, so each file is read once.
  std::map<QString, std::unique_ptr<QSoundEffect>> loaded_;
  // Each sound plays on an effect of its own: Qt 6.4 loses a restart on an
  // effect whose previous start came while it was still loading.
  std::unique_ptr<QSoundEffect> playing_;
};

}  // namespace platform::qt
