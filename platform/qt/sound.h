// The sound call on Qt Multimedia. The game's thread decodes and hands the
// samples over; the audio output, and everything of Qt's audio that waits for
// the sound server, lives on a thread of its own.
#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QIODevice>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/sound.h"

class QObject;
class QThread;

namespace platform::qt {

// What the audio output reads, in pull mode: the sound now playing, then
// silence. After a while of nothing but silence it has no data, so the output
// goes idle and stops asking. Written by the game's thread, read by the
// output's.
class SampleFeed : public QIODevice {
 public:
  explicit SampleFeed(const QAudioFormat& format);

  // Replaces whatever plays by these samples, decoded in `format`, from their
  // first byte. Samples of another format than the output's play as silence:
  // the game decodes them again when it hears of the new format. True when
  // the feed had gone idle, so that the output must be told there is data.
  bool Play(std::shared_ptr<const QByteArray> samples, const QAudioFormat& format);
  // The format the output plays in; what plays in another is dropped.
  void SetFormat(const QAudioFormat& format);
  // Called when it runs out of data, from inside the output's read.
  void OnIdle(std::function<void()> idle);
  bool Idle() const;

  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

 private:
  mutable std::mutex mutex_;
  QAudioFormat format_;
  std::shared_ptr<const QByteArray> samples_;
  qint64 position_ = 0;
  qint64 silence_ = 0;  // bytes of silence handed out since the sound ended
  bool idle_ = false;
  std::function<void()> onIdle_;
};

class AudioOutput;
struct SoundMailbox;

class QtSound : public platform::Sound {
 public:
  // Where our own default sound lives; it is compiled into the program.
  static constexpr const char* kDefaultSound = ":/sounds/default.wav";

  // NoOutput never touches an audio device: a test reads Feed() instead.
  enum class Output { Device, NoOutput };

  explicit QtSound(Output output = Output::Device);
  // Lets the output's thread go. If it does not end at once (it waits for a
  // sound server that does not answer) it is left behind, never waited for:
  // see LeftAThreadBehind().
  ~QtSound() override;
  QtSound(const QtSound&) = delete;
  QtSound& operator=(const QtSound&) = delete;

  bool PlayAsync(const std::string& path) override;

  // What the output reads, and in which format.
  SampleFeed& Feed() { return *feed_; }
  QAudioFormat Format() const { return format_; }
  // True while an audio output is open; it closes while the game is silent.
  bool OutputOpen() const;
  // True while the output's thread is inside a call that waits for the sound
  // server (connecting, opening the stream); for tests that stop the server.
  bool OutputWaiting() const;
  // The thread the output lives on, once the first sound started it: a test
  // holds it up to order what it does against what the server does.
  QThread* OutputThread() const { return thread_; }
  // The format the output plays in, as the device it opens asks (16-bit
  // integer; in any other nothing is decoded): every sound is decoded again
  // in it, and the one playing starts again in it. The output's thread tells
  // it; without an output the caller does.
  void UseFormat(const QAudioFormat& format);

  // A sound was destroyed while its output's thread was stuck waiting for a
  // sound server. Qt's audio keeps process-wide state that the stuck thread
  // still uses, so the program must end without running its exit handlers.
  static bool LeftAThreadBehind();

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
  void Wake();

  Output output_;
  QAudioFormat format_;
  std::unordered_map<std::string, Decoded> decoded_;
  std::shared_ptr<const QByteArray> default_;
  std::string playing_;  // the file whose samples the feed holds

  // Shared with the output's thread, which may outlive this sound.
  std::shared_ptr<SampleFeed> feed_;
  std::shared_ptr<SoundMailbox> mailbox_;
  // Receives what the output's thread tells this one; goes first, so no
  // message reaches a sound being destroyed.
  std::unique_ptr<QObject> context_;
  QThread* thread_ = nullptr;     // started at the first sound
  AudioOutput* audio_ = nullptr;  // lives on thread_
};

}  // namespace platform::qt
