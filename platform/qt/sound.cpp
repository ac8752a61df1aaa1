#include "platform/qt/sound.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QObject>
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
// Silence after a sound before the output goes idle: long enough that even a
// very short sound is pushed through the output's buffer.
constexpr std::chrono::microseconds kSilenceBeforeIdle{500'000};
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

SampleFeed::SampleFeed(int bytesPerFrame, qint64 silenceBeforeIdle)
    : bytesPerFrame_(bytesPerFrame), silenceBeforeIdle_(silenceBeforeIdle) {
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void SampleFeed::SetShape(int bytesPerFrame, qint64 silenceBeforeIdle) {
  bytesPerFrame_ = bytesPerFrame;
  silenceBeforeIdle_ = silenceBeforeIdle;
}

void SampleFeed::Play(std::shared_ptr<const QByteArray> samples) {
  samples_ = std::move(samples);
  position_ = 0;
  silence_ = 0;
  // An idle output asks again when told there is data.
  if (std::exchange(idle_, false)) emit readyRead();
}

qint64 SampleFeed::readData(char* data, qint64 maxSize) {
  // Whole frames only: a part frame would shift the channels of the next read.
  const qint64 want = maxSize - maxSize % bytesPerFrame_;
  const qint64 left = samples_ ? samples_->size() - position_ : 0;
  const qint64 sound = std::min(want, left);
  if (sound == 0 && silence_ >= silenceBeforeIdle_) {
    if (!std::exchange(idle_, true) && onIdle_) onIdle_();
    return 0;
  }
  if (sound > 0) std::memcpy(data, samples_->constData() + position_, static_cast<size_t>(sound));
  std::memset(data + sound, 0, static_cast<size_t>(want - sound));
  position_ += sound;
  silence_ += want - sound;
  return want;
}

qint64 SampleFeed::writeData(const char*, qint64) { return -1; }

// ---- the sound server ------------------------------------------------------------

namespace {

// Qt 6.4 connects to PulseAudio once, at the first use of its audio: when no
// server answers then, it never tries again in this process. So Qt is not
// asked while the server's socket takes no connection. Costs a failed stat
// per candidate when there is no server, and asks the server nothing.
enum class Server { Listening, Absent, Unknown };

#ifdef Q_OS_LINUX
bool Listening(const std::string& socket) {
  struct stat st {};
  if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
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
Server FindServer() {
  const std::string list = Env("PULSE_SERVER");
  if (!list.empty()) {
    std::size_t at = 0;
    while ((at = list.find_first_not_of(" \t", at)) != std::string::npos) {
      std::string address = list.substr(at, list.find_first_of(" \t", at) - at);
      at += address.size();
      if (address.front() == '{') address.erase(0, address.find('}') + 1);  // a machine id
      if (address.rfind("unix:", 0) == 0) address.erase(0, 5);
      if (address.empty() || address.front() != '/') return Server::Unknown;
      if (Listening(address)) return Server::Listening;
    }
    return Server::Absent;
  }
  std::string runtime = Env("PULSE_RUNTIME_PATH");
  if (runtime.empty() && !Env("XDG_RUNTIME_DIR").empty()) runtime = Env("XDG_RUNTIME_DIR") + "/pulse";
  if (runtime.empty()) return Server::Unknown;
  return Listening(runtime + "/native") || Listening("/var/run/pulse/native") ? Server::Listening
                                                                               : Server::Absent;
}
#else
// Elsewhere Qt's audio follows the devices itself.
Server FindServer() { return Server::Unknown; }
#endif

// Said once per program, so a silent game is not a mystery.
void SaySilent() {
  static bool said = false;
  if (!std::exchange(said, true)) qInfo("No sound server: the game plays without sound.");
}

}  // namespace

// ---- the sound -------------------------------------------------------------------

QtSound::QtSound(Output output)
    : output_(QCoreApplication::instance() ? output : Output::NoOutput),
      format_(Stereo16(44100)),
      feed_(format_.bytesPerFrame(), format_.bytesForDuration(kSilenceBeforeIdle.count())),
      context_(std::make_unique<QObject>()) {
  UseResources();
  feed_.OnIdle([this] { Queue(&QtSound::Rest); });
}

// Nothing outlives the sound: queued calls go first, then the output stops
// before the samples it reads.
QtSound::~QtSound() {
  context_.reset();
  CloseSink();
  devices_.reset();
}

bool QtSound::OutputOpen() const { return sink_ && sink_->state() != QAudio::StoppedState; }

bool QtSound::PlayAsync(const std::string& path) {
  std::shared_ptr<const QByteArray> samples = Samples(path);
  const bool own = samples != nullptr;
  if (!own) samples = DefaultSamples();
  playing_ = path;
  feed_.Play(std::move(samples));
  KeepOutput();
  return own;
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
  if (format == format_) return;
  format_ = format;
  decoded_.clear();
  default_.reset();
  feed_.SetShape(format_.bytesPerFrame(), format_.bytesForDuration(kSilenceBeforeIdle.count()));
  if (playing_.empty()) return;
  std::shared_ptr<const QByteArray> samples = Samples(playing_);
  feed_.Play(samples ? std::move(samples) : DefaultSamples());
}

// Called at each sound, so it must cost next to nothing when the output is
// open, and when there is no device at all.
void QtSound::KeepOutput() {
  if (output_ == Output::NoOutput || tendQueued_) return;
  if (sink_ && sink_->state() == QAudio::SuspendedState) {
    Queue(&QtSound::Tend);
    return;
  }
  if (OutputOpen() && !devicesChanged_) return;
  if (!asked_) {
    if (FindServer() == Server::Absent) {
      SaySilent();
      return;
    }
  } else if (!devicesChanged_ && Clock::now() < nextAttempt_) {
    return;
  }
  Queue(&QtSound::Tend);
}

// Opening, resuming and suspending wait for the sound server: they run from
// the event loop, not inside the game's handler or the output's read.
void QtSound::Queue(void (QtSound::*what)()) {
  if (what == &QtSound::Tend) {
    if (std::exchange(tendQueued_, true)) return;
  }
  QMetaObject::invokeMethod(context_.get(), [this, what] { (this->*what)(); }, Qt::QueuedConnection);
}

void QtSound::Tend() {
  tendQueued_ = false;
  if (sink_ && sink_->state() == QAudio::SuspendedState) sink_->resume();
  if (!std::exchange(asked_, true)) {
    devices_ = std::make_unique<QMediaDevices>();
    // May come from Qt's PulseAudio thread: the context queues it to ours.
    QObject::connect(devices_.get(), &QMediaDevices::audioOutputsChanged, context_.get(),
                     [this] { devicesChanged_ = true; });
  }
  const bool changed = std::exchange(devicesChanged_, false);
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (OutputOpen() && (!changed || device.id() == deviceId_)) return;
  nextAttempt_ = Clock::now() + kRetry;
  CloseSink();
  // Qt has said why, if it knows; a null device is asked again at the retry.
  if (device.isNull()) return;
  int rate = device.preferredFormat().sampleRate();
  if (rate < 8000 || rate > 192000) rate = 44100;
  QAudioFormat format = Stereo16(rate);
  if (!device.isFormatSupported(format)) {
    format = device.preferredFormat();
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return;
  }
  UseFormat(format);
  sink_ = std::make_unique<QAudioSink>(device, format);
  sink_->setBufferSize(format.bytesForDuration(kOutputBuffer.count()));
  deviceId_ = device.id();
  sink_->start(&feed_);
}

// Nothing to play for a while: a suspended stream lets the sound server, and
// the sound card behind it, rest until the next sound.
void QtSound::Rest() {
  if (sink_ && feed_.Idle() && sink_->state() == QAudio::IdleState) sink_->suspend();
}

void QtSound::CloseSink() {
  if (!sink_) return;
  sink_->stop();
  // Qt 6.4 runs pending events while it destroys a sink; by then sink_ is null.
  sink_.reset();
  deviceId_.clear();
}

}  // namespace platform::qt
