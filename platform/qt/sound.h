// The sound call on Qt Multimedia: one audio output for the program's life,
// fed from the samples of the sound now playing.
#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/sound.h"

class QAudioSink;
class QMediaDevices;
class QObject;

namespace platform::qt {

// What the audio output reads, in pull mode: the sound now playing, then
// silence. After a while of nothing but silence it has no data, so the output
// goes idle and stops asking; the next sound wakes it.
class SampleFeed : public QIODevice {
 public:
  SampleFeed(int bytesPerFrame, qint64 silenceBeforeIdle);

  // Replaces whatever plays by these samples, from their first byte.
  void Play(std::shared_ptr<const QByteArray> samples);
  void SetShape(int bytesPerFrame, qint64 silenceBeforeIdle);
  // Called when it runs out of data, from inside the output's read.
  void OnIdle(std::function<void()> idle) { onIdle_ = std::move(idle); }
  bool Idle() const { return idle_; }

  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

 private:
  std::shared_ptr<const QByteArray> samples_;
  qint64 position_ = 0;
  qint64 silence_ = 0;  // bytes of silence handed out since the sound ended
  int bytesPerFrame_;
  qint64 silenceBeforeIdle_;
  bool idle_ = false;
  std::function<void()> onIdle_;
};

class QtSound : public platform::Sound {
 public:
  // Where our own default sound lives; it is compiled into the program.
  static constexpr const char* kDefaultSound = ":/sounds/default.wav";

  // NoOutput never touches an audio device: a test reads Feed() instead.
  enum class Output { Device, NoOutput };

  explicit QtSound(Output output = Output::Device);
  ~QtSound() override;
  QtSound(const QtSound&) = delete;
  QtSound& operator=(const QtSound&) = delete;

  bool PlayAsync(const std::string& path) override;

  // What the output reads, and in which format.
  SampleFeed& Feed() { return feed_; }
  QAudioFormat Format() const { return format_; }
  // True while an audio output is open and not stopped by a lost device.
  bool OutputOpen() const;
  // The format the output plays in, as the device it opens asks (16-bit
  // integer; in any other nothing is decoded): every sound is decoded again
  // in it, and the one playing starts again in it.
  void UseFormat(const QAudioFormat& format);

 private:
  // Enough of a stat to see that a file was put in place, replaced or removed.
  struct Stamp {
    std::int64_t size = -1;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    std::uint64_t node = 0;
    bool operator==(const Stamp&) const = default;
  };
  // Decoded in format_ (always 16-bit): a new output format empties the cache.
  struct Decoded {
    Stamp stamp;
    std::shared_ptr<const QByteArray> samples;  // null: not a playable wave
  };

  static std::optional<Stamp> StampOf(const std::string& path);
  std::shared_ptr<const QByteArray> Samples(const std::string& path);
  std::shared_ptr<const QByteArray> DefaultSamples();
  std::optional<QByteArray> Decode(const QByteArray& file) const;
  void KeepOutput();
  void Queue(void (QtSound::*what)());
  void Tend();
  void Rest();
  void CloseSink();

  Output output_;
  QAudioFormat format_;
  std::unordered_map<std::string, Decoded> decoded_;
  std::shared_ptr<const QByteArray> default_;
  std::string playing_;  // the file whose samples the feed holds

  SampleFeed feed_;
  std::unique_ptr<QMediaDevices> devices_;
  std::unique_ptr<QAudioSink> sink_;
  QByteArray deviceId_;
  bool asked_ = false;          // Qt's audio has been asked for a device
  bool tendQueued_ = false;
  bool devicesChanged_ = false;
  std::chrono::steady_clock::time_point nextAttempt_{};
  // Receives queued calls and device signals; goes first, so none of them
  // reaches a sound being destroyed.
  std::unique_ptr<QObject> context_;
};

}  // namespace platform::qt
