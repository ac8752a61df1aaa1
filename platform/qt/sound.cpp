#include "platform/qt/sound.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QObject>
#include <QThread>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/qt/resources.h"
#include "platform/qt/wave.h"

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace platform::qt {

namespace {

using Clock = std::chrono::steady_clock;

// What the output asks to hold ahead of what is heard (PulseAudio grants about
// three quarters): a new sound is heard within it. Less wakes the sound server
// and Qt's feeding more often: with fire held, 80 ms cost the game and the
// server twice what 160 ms cost. Qt 6.4 writes whole 20 ms periods, and with
// less than three of them the stream can stall before it starts.
constexpr std::chrono::microseconds kOutputBuffer{160'000};
// A stopped output is reopened at most this often, unless the devices changed.
constexpr std::chrono::seconds kRetry{1};

QAudioFormat Stereo16(int rate) {
  QAudioFormat f;
  f.setSampleRate(rate);
  f.setChannelCount(2);
  f.setSampleFormat(QAudioFormat::Int16);
  return f;
}

}  // namespace

// ---- the feed ------------------------------------------------------------------

namespace {

// Silence after a sound before the output goes idle: long enough that even a
// very short sound is pushed through the output's buffer.
constexpr std::chrono::microseconds kSilenceBeforeIdle{500'000};

}  // namespace

SampleFeed::SampleFeed(const QAudioFormat& format) : format_(format) {
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool SampleFeed::Play(std::shared_ptr<const QByteArray> samples, const QAudioFormat& format) {
  std::lock_guard lock(mutex_);
  samples_ = format == format_ ? std::move(samples) : nullptr;
  position_ = 0;
  silence_ = 0;
  return std::exchange(idle_, false);
}

void SampleFeed::SetFormat(const QAudioFormat& format) {
  std::lock_guard lock(mutex_);
  if (format == format_) return;
  format_ = format;
  samples_.reset();
}

void SampleFeed::OnIdle(std::function<void()> idle) {
  std::lock_guard lock(mutex_);
  onIdle_ = std::move(idle);
}

bool SampleFeed::Idle() const {
  std::lock_guard lock(mutex_);
  return idle_;
}

qint64 SampleFeed::readData(char* data, qint64 maxSize) {
  std::function<void()> tell;
  qint64 given = 0;
  {
    std::lock_guard lock(mutex_);
    const qint64 frame = std::max(format_.bytesPerFrame(), 1);
    // Whole frames only: a part frame would shift the channels of the next read.
    const qint64 want = maxSize - maxSize % frame;
    const qint64 left = samples_ ? samples_->size() - position_ : 0;
    const qint64 sound = std::min(want, left);
    if (sound == 0 && silence_ >= format_.bytesForDuration(kSilenceBeforeIdle.count())) {
      if (!std::exchange(idle_, true)) tell = onIdle_;
    } else {
      if (sound > 0) std::memcpy(data, samples_->constData() + position_, static_cast<size_t>(sound));
      std::memset(data + sound, 0, static_cast<size_t>(want - sound));
      position_ += sound;
      silence_ += want - sound;
      given = want;
    }
  }
  if (tell) tell();
  return given;
}

qint64 SampleFeed::writeData(const char*, qint64) { return -1; }

// ---- the sound server ------------------------------------------------------------

namespace {

// Qt 6.4 connects to PulseAudio once, at the first use of its audio: when no
// server answers then, it never tries again in this process. So Qt is not
// asked while the server's socket takes no connection. Costs a failed stat
// per candidate when there is no server, and asks the server nothing.
enum class Server { Listening, Absent, Unknown };

// How a server is looked for: by connecting to its socket (on the output's
// thread), or by the socket's presence alone (on the game's thread, which
// must never wait: a connect to a hung server waits once its backlog is full).
enum class Probe { Connect, Exists };

#ifdef Q_OS_LINUX
bool Listening(const std::string& socket, Probe probe) {
  struct stat st {};
  if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  if (probe == Probe::Exists) return true;
  sockaddr_un address{};
  if (socket.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Where libpulse looks, as far as a socket tells: PULSE_SERVER's list, else
// the user's runtime folder and the system-wide server. Anything else (a
// TCP server, a server named in client.conf, no runtime folder) is left to Qt.
Server FindServer(Probe probe = Probe::Connect) {
  const std::string list = Env("PULSE_SERVER");
  if (!list.empty()) {
    std::size_t at = 0;
    while ((at = list.find_first_not_of(" \t", at)) != std::string::npos) {
      std::string address = list.substr(at, list.find_first_of(" \t", at) - at);
      at += address.size();
      if (address.front() == '{') address.erase(0, address.find('}') + 1);  // a machine id
      if (address.rfind("unix:", 0) == 0) address.erase(0, 5);
      if (address.empty() || address.front() != '/') return Server::Unknown;
      if (Listening(address, probe)) return Server::Listening;
    }
    return Server::Absent;
  }
  std::string runtime = Env("PULSE_RUNTIME_PATH");
  if (runtime.empty() && !Env("XDG_RUNTIME_DIR").empty()) runtime = Env("XDG_RUNTIME_DIR") + "/pulse";
  if (runtime.empty()) return Server::Unknown;
  return Listening(runtime + "/native", probe) || Listening("/var/run/pulse/native", probe)
             ? Server::Listening
             : Server::Absent;
}
#else
// Elsewhere Qt's audio follows the devices itself.
Server FindServer(Probe = Probe::Connect) { return Server::Unknown; }
#endif

// Said once per program, so a silent game is not a mystery.
void SaySilent() {
  static bool said = false;
  if (!std::exchange(said, true)) qInfo("No sound server: the game plays without sound.");
}

}  // namespace

// ---- the output's thread -----------------------------------------------------------

namespace {

// How long a sound being destroyed waits for its output's thread: closing an
// output asks the sound server nothing, so a thread still busy after this is
// waiting for a server that does not answer.
constexpr std::chrono::milliseconds kLetGo{300};

std::atomic<bool> g_leftBehind{false};

// Marks a call that waits for the sound server.
class WaitingFor {
 public:
  explicit WaitingFor(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
  ~WaitingFor() { flag_ = false; }
  WaitingFor(const WaitingFor&) = delete;
  WaitingFor& operator=(const WaitingFor&) = delete;

 private:
  std::atomic<bool>& flag_;
};

}  // namespace

// How the output's thread reaches the sound that started it, for as long as
// that sound lives.
struct SoundMailbox {
  std::mutex mutex;
  QObject* context = nullptr;  // the sound's, on the game's thread
  QtSound* sound = nullptr;

  void NewFormat(const QAudioFormat& format) {
    std::lock_guard lock(mutex);
    if (!context) return;
    QtSound* s = sound;
    QMetaObject::invokeMethod(context, [s, format] { s->UseFormat(format); }, Qt::QueuedConnection);
  }
};

// Everything of Qt's audio that waits for the sound server: the devices, and
// the output's opening. The stream is never corked: Qt 6.4 waits for the
// server to answer a cork, and aborts the process when the stream failed in
// the meantime. An output that rests is stopped instead (that asks the server
// nothing), and the next sound starts it again.
class AudioOutput : public QObject {
 public:
  AudioOutput(std::shared_ptr<SampleFeed> feed, std::shared_ptr<SoundMailbox> mailbox)
      : feed_(std::move(feed)), mailbox_(std::move(mailbox)) {
    feed_->OnIdle([this] { QMetaObject::invokeMethod(this, [this] { Rest(); }, Qt::QueuedConnection); });
  }

  // Read from the game's thread.
  bool Open() const { return open_; }
  bool Waiting() const { return waiting_; }
  // At a sound, on the game's thread: whether Tend() has anything to do. It
  // has not while the output plays on the device it was opened for, unless
  // the feed had run dry; nor while no server's socket is there; nor before
  // the next attempt to open an output that failed. So a held fire key with
  // no sound server costs a stat a tick, and no wake of this thread.
  bool Wanted(bool woke) const {
    if (steady_) return woke;
    if (Clock::now().time_since_epoch().count() < quietUntil_) return false;
    return !absent_ || FindServer(Probe::Exists) != Server::Absent;
  }

  // From the game's thread: Tend() runs once, however often it is asked
  // before it runs, so a thread that waits does not pile up work.
  void Wake() {
    if (!pending_.exchange(true)) QMetaObject::invokeMethod(this, [this] { Tend(); }, Qt::QueuedConnection);
  }

  // On its own thread, as the sound goes: nothing plays on.
  void Close() {
    closing_ = true;
    feed_->OnIdle({});
    CloseSink();
    devices_.reset();
  }

 private:
  void Tend() {
    pending_ = false;
    if (closing_) return;
    // Qt 6.4 runs pending events while it destroys a sink: come back after.
    if (inside_) return Wake();
    inside_ = true;
    TendOutput();
    inside_ = false;
    Publish();
  }

  void TendOutput() {
    if (!asked_) {
      absent_ = FindServer() == Server::Absent;
      if (absent_) {
        SaySilent();
        // A socket that takes no connection (left by a server that died) is
        // tried again at the retry; a socket that appears, at once.
        nextAttempt_ = FindServer(Probe::Exists) == Server::Absent ? Clock::time_point{}
                                                                    : Clock::now() + kRetry;
        return;
      }
      asked_ = true;
      WaitingFor waiting(waiting_);
      devices_ = std::make_unique<QMediaDevices>();
      QObject::connect(devices_.get(), &QMediaDevices::audioOutputsChanged, this, [this] {
        devicesChanged_ = true;
        Publish();
      });
    }
    const bool changed = std::exchange(devicesChanged_, false);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (sink_ && (!changed || device.id() == deviceId_)) {
      if (sink_->state() != QAudio::StoppedState) {
        // An idle output stopped asking when the feed ran dry.
        if (!feed_->Idle()) emit feed_->readyRead();
        return;
      }
      if (std::exchange(rested_, false)) {
        // A server gone while the output rested: tried again as after any
        // lost server.
        if (!ServerUp()) {
          nextAttempt_ = Clock::now() + kRetry;
          return;
        }
        Begin();
        return;
      }
    }
    if (!changed && Clock::now() < nextAttempt_) return;
    nextAttempt_ = Clock::now() + kRetry;
    CloseSink();
    // Qt has said why, if it knows; a null device is asked again at the retry.
    if (device.isNull() || !ServerUp()) return;
    int rate = device.preferredFormat().sampleRate();
    if (rate < 8000 || rate > 192000) rate = 44100;
    QAudioFormat format = Stereo16(rate);
    if (!device.isFormatSupported(format)) {
      format = device.preferredFormat();
      format.setSampleFormat(QAudioFormat::Int16);
      if (!device.isFormatSupported(format)) return;
    }
    // What the feed holds in another format plays as silence until the
    // game's thread has decoded it again.
    feed_->SetFormat(format);
    mailbox_->NewFormat(format);
    sink_ = std::make_unique<QAudioSink>(device, format);
    QObject::connect(sink_.get(), &QAudioSink::stateChanged, this, [this] { Publish(); });
    deviceId_ = device.id();
    Begin();
  }

  // A server gone takes no new stream, and Qt 6.4 waits for ever for a
  // stream whose server dies while it opens: what is dead already is not
  // asked.
  static bool ServerUp() { return FindServer() != Server::Absent; }

  // Opening waits for the server until the stream is ready. Asked anew each
  // time: Qt 6.4 keeps what the server granted (about three quarters of what
  // was asked) as the next request, so a sink started again and again would
  // ask less each time, down to a buffer too short to play.
  void Begin() {
    sink_->setBufferSize(sink_->format().bytesForDuration(kOutputBuffer.count()));
    WaitingFor waiting(waiting_);
    sink_->start(feed_.get());
  }

  // Nothing to play for a while: the server, and the sound card behind it,
  // rest until the next sound.
  void Rest() {
    if (inside_ || closing_ || !sink_ || !feed_->Idle() || sink_->state() != QAudio::IdleState) return;
    rested_ = true;
    sink_->stop();
    Publish();
  }

  void CloseSink() {
    rested_ = false;
    if (!sink_) return;
    sink_->stop();
    // Qt 6.4 runs pending events while it destroys a sink; by then sink_ is null.
    sink_.reset();
    deviceId_.clear();
  }

  void Publish() {
    open_ = sink_ && sink_->state() != QAudio::StoppedState;
    steady_ = open_ && !devicesChanged_;
    // A rested output starts again at the next sound; one that failed, or
    // never opened, at its next attempt.
    const bool waits = !open_ && !rested_ && !devicesChanged_;
    quietUntil_ = waits ? nextAttempt_.time_since_epoch().count() : 0;
  }

  std::shared_ptr<SampleFeed> feed_;
  std::shared_ptr<SoundMailbox> mailbox_;
  std::unique_ptr<QMediaDevices> devices_;
  std::unique_ptr<QAudioSink> sink_;
  QByteArray deviceId_;
  bool asked_ = false;  // Qt's audio has been asked for a device
  bool devicesChanged_ = false;
  bool rested_ = false;  // stopped by Rest(), not by a lost server
  bool closing_ = false;
  bool inside_ = false;
  Clock::time_point nextAttempt_{};
  std::atomic<bool> pending_{false};
  std::atomic<bool> open_{false};
  std::atomic<bool> steady_{false};
  std::atomic<bool> waiting_{false};
  std::atomic<bool> absent_{false};  // no server was there when Qt was to be asked
  std::atomic<Clock::rep> quietUntil_{0};
};

// ---- the sound -------------------------------------------------------------------

QtSound::QtSound(Output output)
    : output_(QCoreApplication::instance() ? output : Output::NoOutput),
      format_(Stereo16(44100)),
      feed_(std::make_shared<SampleFeed>(format_)),
      mailbox_(std::make_shared<SoundMailbox>()),
      context_(std::make_unique<QObject>()) {
  UseResources();
  mailbox_->context = context_.get();
  mailbox_->sound = this;
}

// The output's thread closes the output and ends, or is left behind if it
// waits for a sound server: the game never waits for one.
QtSound::~QtSound() {
  {
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->context = nullptr;
  }
  context_.reset();
  if (!thread_) return;
  AudioOutput* audio = audio_;
  QMetaObject::invokeMethod(
      audio,
      [audio] {
        audio->Close();
        audio->deleteLater();
        QThread::currentThread()->quit();
      },
      Qt::QueuedConnection);
  if (thread_->wait(QDeadlineTimer(kLetGo.count()))) {
    delete thread_;
    return;
  }
  // It keeps the feed and the mailbox it shares, and finishes if it ever can.
  g_leftBehind = true;
}

bool QtSound::LeftAThreadBehind() { return g_leftBehind; }

bool QtSound::OutputOpen() const { return audio_ && audio_->Open(); }

bool QtSound::OutputWaiting() const { return audio_ && audio_->Waiting(); }

bool QtSound::PlayAsync(const std::string& path) {
  std::shared_ptr<const QByteArray> samples = Samples(path);
  const bool own = samples != nullptr;
  if (!own) samples = DefaultSamples();
  playing_ = path;
  const bool woke = feed_->Play(std::move(samples), format_);
  // Costs next to nothing while the output plays, and when there is no
  // device at all.
  if (output_ == Output::Device && (!audio_ || audio_->Wanted(woke))) Wake();
  return own;
}

void QtSound::Wake() {
  if (!thread_) {
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("sound"));
    audio_ = new AudioOutput(feed_, mailbox_);
    audio_->moveToThread(thread_);
    thread_->start();
  }
  audio_->Wake();
}

std::optional<QtSound::Stamp> QtSound::StampOf(const std::string& path) {
#ifdef Q_OS_LINUX
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
  return Stamp{st.st_size, ns(st.st_mtim), ns(st.st_ctim), st.st_ino};
#else
  const QFileInfo info(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
  if (!info.isFile()) return std::nullopt;
  return Stamp{info.size(), info.lastModified().toMSecsSinceEpoch(),
               info.metadataChangeTime().toMSecsSinceEpoch(), 0};
#endif
}

// Decoded once per version of the file: a stat tells whether it is still the
// one decoded. A file too large to be a sound is refused from that stat, and
// the refusal kept like any other, so a held fire key costs a stat a tick.
std::shared_ptr<const QByteArray> QtSound::Samples(const std::string& path) {
  const std::optional<Stamp> stamp = StampOf(path);
  if (!stamp) {
    decoded_.erase(path);
    return nullptr;
  }
  Decoded& d = decoded_[path];
  if (d.stamp == *stamp) return d.samples;
  d = Decoded{*stamp, nullptr};
  if (stamp->size > kLargestWave) return nullptr;
  QFile f(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
  if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return nullptr;
  // One byte more than the stat saw, so at most one more than the largest: a
  // file that grew since is still read no further than that.
  QByteArray bytes(static_cast<qsizetype>(stamp->size + 1), Qt::Uninitialized);
  const qint64 got = f.read(bytes.data(), bytes.size());
  if (got < 0 || got > kLargestWave) return nullptr;
  bytes.truncate(static_cast<qsizetype>(got));
  if (std::optional<QByteArray> pcm = Decode(bytes))
    d.samples = std::make_shared<const QByteArray>(std::move(*pcm));
  return d.samples;
}

std::optional<QByteArray> QtSound::Decode(const QByteArray& file) const {
  // The decoder writes 16-bit integers only.
  if (format_.sampleFormat() != QAudioFormat::Int16) return std::nullopt;
  return DecodeWave(file, format_.sampleRate(), format_.channelCount());
}

std::shared_ptr<const QByteArray> QtSound::DefaultSamples() {
  if (!default_) {
    QFile f(QString::fromLatin1(kDefaultSound));
    std::optional<QByteArray> pcm;
    if (f.open(QIODevice::ReadOnly)) pcm = Decode(f.readAll());
    // A build without its resource stays silent rather than failing.
    default_ = std::make_shared<const QByteArray>(pcm ? std::move(*pcm) : QByteArray());
  }
  return default_;
}

// The output's format decides the samples: what is playing starts again in it.
void QtSound::UseFormat(const QAudioFormat& format) {
  if (output_ == Output::NoOutput) feed_->SetFormat(format);
  if (format == format_) return;
  format_ = format;
  decoded_.clear();
  default_.reset();
  if (playing_.empty()) return;
  std::shared_ptr<const QByteArray> samples = Samples(playing_);
  const bool woke = feed_->Play(samples ? std::move(samples) : DefaultSamples(), format_);
  if (woke && output_ == Output::Device) Wake();
}

}  // namespace platform::qt
