// The sound layer. Without a device, the feed is read directly, as the audio
// output would read it. With PulseAudio installed, a server of the test's own
// (a null sink, no sound card) comes, goes and comes back while it plays.
#include "platform/qt/sound.h"
#include "platform/qt/wave.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::qt::QtSound;
using platform::qt::SampleFeed;

// ---- wave files of the test's own -----------------------------------------------

QByteArray Le(std::int64_t v, int bytes) {
  QByteArray b;
  for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xFF));
  return b;
}
QByteArray Chunk(const char* id, const QByteArray& body) {
  QByteArray c = QByteArray(id, 4) + Le(body.size(), 4) + body;
  if (body.size() % 2) c.append('\0');
  return c;
}
QByteArray Riff(const QByteArray& chunks) { return "RIFF" + Le(chunks.size() + 4, 4) + "WAVE" + chunks; }

struct Shape {
  int tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible
  int bits = 16;
  int channels = 1;
  int rate = 44100;
};
QByteArray Fmt(const Shape& s) {
  const int block = s.channels * s.bits / 8;
  QByteArray f = Le(s.tag, 2) + Le(s.channels, 2) + Le(s.rate, 4) + Le(s.rate * block, 4) +
                 Le(block, 2) + Le(s.bits, 2);
  if (s.tag == 0xFFFE) {
    static const unsigned char pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    f += Le(22, 2) + Le(s.bits, 2) + Le(0, 4) + QByteArray(reinterpret_cast<const char*>(pcm), 16);
  }
  return Chunk("fmt ", f);
}
// Samples as integers of the shape's width, interleaved; 8-bit ones unsigned.
QByteArray Wave(const Shape& s, const std::vector<std::int64_t>& samples) {
  QByteArray data;
  for (std::int64_t v : samples) data += Le(v, s.bits / 8);
  return Riff(Fmt(s) + Chunk("data", data));
}
QByteArray Mono16(const std::vector<std::int64_t>& samples) { return Wave(Shape{}, samples); }

std::vector<int> Int16s(const QByteArray& b) {
  std::vector<int> v;
  for (qsizetype i = 0; i + 1 < b.size(); i += 2)
    v.push_back(static_cast<std::int16_t>(std::uint16_t(std::uint8_t(b[i])) |
                                          std::uint16_t(std::uint8_t(b[i + 1])) << 8));
  return v;
}
// What a mono 16-bit sound becomes on the stereo output: each sample twice,
// then silence up to `size` samples.
std::vector<int> Stereo(const std::vector<int>& mono, std::size_t size = 0) {
  std::vector<int> v;
  for (int s : mono) v.insert(v.end(), {s, s});
  if (v.size() < size) v.resize(size, 0);
  return v;
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// The next `samples` 16-bit samples the output would get.
std::vector<int> Next(QtSound& sound, int samples) { return Int16s(sound.Feed().read(samples * 2)); }

std::vector<int> DefaultSoundStart(const QtSound& sound, int samples) {
  QFile f(QString::fromLatin1(QtSound::kDefaultSound));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const std::optional<QByteArray> pcm =
      platform::qt::DecodeWave(f.readAll(), sound.Format().sampleRate(), sound.Format().channelCount());
  return pcm ? Int16s(pcm->left(samples * 2)) : std::vector<int>{};
}

// Runs the event loop until `done` holds, for at most `limit`.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
  return true;
}

// ---- decoding ---------------------------------------------------------------------

TEST(SoundDecode, IntegerPcmOfAnyWidthChannelsAndRateBecomesTheOutputFormat) {
  struct Case {
    const char* what;
    QByteArray file;
    std::vector<int> out;  // 16-bit samples of a 44100 Hz output
    int outChannels = 2;
  } cases[] = {
      {"16-bit mono", Mono16({1000, -2000}), {1000, 1000, -2000, -2000}},
      {"8-bit, unsigned", Wave({1, 8}, {0xC0, 0x40, 0x80}), {16384, 16384, -16384, -16384, 0, 0}},
      {"24-bit stereo", Wave({1, 24, 2}, {0x123456, 0x800000}), {0x1234, -32768}},
      {"32-bit, loudest clipped", Wave({1, 32}, {0x12345678, 0x7FFFFFFF}), {0x1234, 0x1234, 32767, 32767}},
      {"three channels keep the front pair", Wave({1, 16, 3}, {1, 2, 3, 4, 5, 6}), {1, 2, 4, 5}},
      {"extensible", Wave({0xFFFE, 16}, {7, -7}), {7, 7, -7, -7}},
      {"22050 Hz, each sample twice", Wave({1, 16, 1, 22050}, {10, 20}), {10, 10, 10, 10, 20, 20, 20, 20}},
      {"88200 Hz, every other sample", Wave({1, 16, 1, 88200}, {1, 2, 3, 4}), {1, 1, 3, 3}},
      {"stereo on a mono output", Wave({1, 16, 2}, {100, 300, -50, -150}), {200, -100}, 1},
  };
  for (const Case& c : cases) {
    const std::optional<QByteArray> pcm = platform::qt::DecodeWave(c.file, 44100, c.outChannels);
    ASSERT_TRUE(pcm) << c.what;
    EXPECT_EQ(Int16s(*pcm), c.out) << c.what;
  }
}

// The decoder writes every byte of its output itself: the memory it gets may
// hold anything, and a wider output's extra channels must still be silent.
TEST(SoundDecode, ChannelsBeyondTheFrontPairAreSilentWhateverTheMemoryHeld) {
  // Fresh memory is mostly zero, which would hide a channel left unwritten.
  // glibc's M_PERTURB fills each allocation (beyond its small per-thread
  // caches) with the complement of the byte given; the address sanitizer
  // fills the first 4 KiB of each allocation with 0xbe of its own accord.
#ifdef M_PERTURB
  struct Perturbed {
    Perturbed() { mallopt(M_PERTURB, 0xA5); }
    ~Perturbed() { mallopt(M_PERTURB, 0); }
  } perturbed;
#endif
  const int frames = 1000;  // 12 kB of output on six channels
  ASSERT_NE(QByteArray(frames * 12, Qt::Uninitialized).left(4096), QByteArray(4096, '\0'))
      << "fresh memory here is zero: the test would not see an unwritten channel";
  std::vector<std::int64_t> samples;
  std::vector<int> out;
  for (int i = 1; i <= frames; ++i) {
    samples.insert(samples.end(), {i, -i});
    out.insert(out.end(), {i, -i, 0, 0, 0, 0});
  }
  const std::optional<QByteArray> pcm = platform::qt::DecodeWave(Wave({1, 16, 2}, samples), 44100, 6);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(Int16s(*pcm), out);
}

TEST(SoundDecode, OnlyIntegerPcmWavesWithAWholeFrameAreSounds) {
  const QByteArray data = Chunk("data", Le(0x1234, 2));
  // Ten seconds, the longest a sound may last, in 44100 Hz mono 16-bit.
  const qsizetype longest = qsizetype{44100} * 10 * 2;
  struct Case {
    const char* what;
    QByteArray file;
  } cases[] = {
      {"float samples", Wave({3, 32}, {0})},
      {"12-bit samples", Riff(Fmt({1, 12}) + data)},
      {"no channels", Riff(Fmt({1, 16, 0}) + data)},
      {"data before its format", Riff(data + Fmt({}))},
      {"no data", Riff(Fmt({}))},
      {"less than one frame", Riff(Fmt({1, 16, 2}) + data)},
      {"an hour at 1 Hz, a damaged rate", Wave({1, 16, 1, 1}, std::vector<std::int64_t>(3600, 1))},
      {"a frame longer than the longest sound",
       Riff(Fmt({}) + Chunk("data", QByteArray(longest + 2, '\0')))},
      {"cut short", Mono16({1, 2, 3, 4}).chopped(3)},
      {"not RIFF", QByteArray("ID3\x03 this is no wave file at all")},
      {"empty", QByteArray()},
  };
  const QAudioFormat format = QtSound(QtSound::Output::NoOutput).Format();
  const auto decode = [&](const QByteArray& file) {
    return platform::qt::DecodeWave(file, format.sampleRate(), format.channelCount());
  };
  for (const Case& c : cases) EXPECT_FALSE(decode(c.file)) << c.what;
  // The longest sound itself still plays, whole.
  const std::optional<QByteArray> longestSound =
      decode(Riff(Fmt({}) + Chunk("data", QByteArray(longest, '\0'))));
  ASSERT_TRUE(longestSound);
  EXPECT_EQ(longestSound->size(), format.bytesForDuration(10'000'000));
}

// ---- the feed -----------------------------------------------------------------------

TEST(SoundFeed, ASecondSoundReplacesTheFirstAtItsStart) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString first = dir.filePath(QStringLiteral("fire.wav"));
  const QString second = dir.filePath(QStringLiteral("boom.wav"));
  Write(first, Mono16({100, 101, 102, 103, 104, 105, 106, 107}));
  Write(second, Mono16({-300, -301, -302}));
  QtSound sound(QtSound::Output::NoOutput);

  ASSERT_TRUE(sound.PlayAsync(first.toStdString()));
  EXPECT_EQ(Next(sound, 6), Stereo({100, 101, 102}));
  ASSERT_TRUE(sound.PlayAsync(second.toStdString()));
  EXPECT_EQ(Next(sound, 6), Stereo({-300, -301, -302}));
  // Once it has ended: silence, not the rest of the first.
  EXPECT_EQ(Next(sound, 4), Stereo({0, 0}));
  // The same sound again starts again: a held fire key restarts it each tick.
  ASSERT_TRUE(sound.PlayAsync(second.toStdString()));
  EXPECT_EQ(Next(sound, 2), Stereo({-300}));
  ASSERT_TRUE(sound.PlayAsync(second.toStdString()));
  EXPECT_EQ(Next(sound, 4), Stereo({-300, -301}));
}

TEST(SoundFeed, SilenceAfterASoundThenNothingUntilTheNextWakesTheOutput) {
  // Stereo 16-bit frames at 4 Hz: idle after half a second, two silent frames.
  QAudioFormat format;
  format.setSampleRate(4);
  format.setChannelCount(2);
  format.setSampleFormat(QAudioFormat::Int16);
  SampleFeed feed(format);
  int idles = 0;
  feed.OnIdle([&] { ++idles; });
  const auto sound = std::make_shared<const QByteArray>(QByteArray(12, '\x11'));

  EXPECT_FALSE(feed.Play(sound, format));
  EXPECT_EQ(feed.read(16), QByteArray(12, '\x11') + QByteArray(4, '\0'));
  // Only whole frames: a part frame would swap the channels of what follows.
  EXPECT_EQ(feed.read(7), QByteArray(4, '\0'));
  EXPECT_EQ(idles, 0);
  EXPECT_EQ(feed.read(16).size(), 0);  // idle: the output stops asking
  EXPECT_EQ(idles, 1);
  EXPECT_EQ(feed.read(16).size(), 0);
  EXPECT_EQ(idles, 1) << "told once that it ran dry";
  EXPECT_TRUE(feed.Play(sound, format)) << "the next sound must wake the output";
  EXPECT_EQ(feed.read(4), QByteArray(4, '\x11'));
  // While it plays there is nothing to wake.
  EXPECT_FALSE(feed.Play(sound, format));

  // Samples of another format than the output's are never played: they
  // would be noise at the wrong speed.
  QAudioFormat mono = format;
  mono.setChannelCount(1);
  EXPECT_FALSE(feed.Play(sound, mono));
  EXPECT_EQ(feed.read(8), QByteArray(8, '\0'));
  feed.Play(sound, format);
  feed.SetFormat(mono);
  EXPECT_EQ(feed.read(4), QByteArray(4, '\0')) << "a new output format drops what plays";
}

TEST(SoundFeed, ANewOutputFormatDecodesEverySoundAgainInIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString wave = dir.filePath(QStringLiteral("fire.wav"));
  Write(wave, Wave({1, 16, 1, 22050}, {10, 20, 30}));
  const std::string missing = dir.filePath(QStringLiteral("missing.wav")).toStdString();
  QtSound sound(QtSound::Output::NoOutput);
  ASSERT_EQ(sound.Format().sampleRate(), 44100);
  ASSERT_TRUE(sound.PlayAsync(wave.toStdString()));
  ASSERT_FALSE(sound.PlayAsync(missing));
  ASSERT_TRUE(sound.PlayAsync(wave.toStdString()));
  EXPECT_EQ(Next(sound, 4), Stereo({10, 10}));

  const struct {
    int rate;
    int channels;
    std::vector<int> samples;  // the wave on that output, from its start
  } outputs[] = {
      {22050, 1, {10, 20, 30}},
      {11025, 2, {10, 10, 30, 30}},
      {44100, 2, {10, 10, 10, 10, 20, 20, 20, 20, 30, 30, 30, 30}},
  };
  for (const auto& o : outputs) {
    SCOPED_TRACE(o.rate);
    QAudioFormat format;
    format.setSampleRate(o.rate);
    format.setChannelCount(o.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    sound.UseFormat(format);
    // What was playing starts again in the new format.
    const auto size = static_cast<int>(o.samples.size());
    EXPECT_EQ(Next(sound, size + 2), [&] {
      std::vector<int> v = o.samples;
      v.resize(o.samples.size() + 2, 0);
      return v;
    }());
    // The default sound too.
    ASSERT_FALSE(sound.PlayAsync(missing));
    EXPECT_EQ(Next(sound, 64), DefaultSoundStart(sound, 64));
    ASSERT_TRUE(sound.PlayAsync(wave.toStdString()));
    EXPECT_EQ(Next(sound, size), o.samples);
  }
  // The decoder writes 16-bit integers: in another format nothing plays.
  QAudioFormat floats = sound.Format();
  floats.setSampleFormat(QAudioFormat::Float);
  sound.UseFormat(floats);
  EXPECT_FALSE(sound.PlayAsync(wave.toStdString()));
}

// ---- which file plays -------------------------------------------------------------------

TEST(SoundFiles, EachKindOfBadFilePlaysTheDefaultSound) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString good = dir.filePath(QStringLiteral("fire.wav"));
  Write(good, Mono16({500, 501, 502, 503}));
  struct Case {
    const char* name;
    std::function<void(const QString&)> make;
  } cases[] = {
      {"missing.wav", [](const QString&) {}},
      {"a folder.wav", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }},
      {"float.wav", [](const QString& p) { Write(p, Wave({3, 32}, {0x3F000000})); }},
      {"cut short.wav", [](const QString& p) { Write(p, Mono16({1, 2, 3, 4}).chopped(3)); }},
      {"not a wave.wav", [](const QString& p) { Write(p, "ID3\x03 no wave"); }},
      {"empty.wav", [](const QString& p) { Write(p, {}); }},
      // A wave, then zeros: sparse, so it costs no disk.
      {"larger than any sound.wav",
       [](const QString& p) {
         Write(p, Mono16({1, 2, 3, 4}));
         ASSERT_TRUE(QFile::resize(p, platform::qt::kLargestWave + 1));
       }},
      // Far larger than any memory: refused from its size, never read.
      {"a terabyte.wav",
       [](const QString& p) {
         Write(p, Mono16({1, 2, 3, 4}));
         ASSERT_TRUE(QFile::resize(p, qint64{1} << 40));
       }},
      {"unreadable.wav",
       [](const QString& p) {
         Write(p, Mono16({1, 2}));
         ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::WriteOwner));
       }},
  };
  QtSound sound(QtSound::Output::NoOutput);
  const std::vector<int> fallback = DefaultSoundStart(sound, 64);
  ASSERT_EQ(fallback.size(), 64u) << "our default sound is a playable wave";
  ASSERT_NE(fallback, std::vector<int>(64, 0)) << "and is heard from its start";
  for (const Case& c : cases) {
    const QString path = dir.filePath(QString::fromUtf8(c.name));
    c.make(path);
    if (QByteArrayView(c.name) == "unreadable.wav" && QFile(path).open(QIODevice::ReadOnly))
      continue;  // as root every file is readable
    // It stands in for the sound still playing, from its start.
    ASSERT_TRUE(sound.PlayAsync(good.toStdString()));
    EXPECT_FALSE(sound.PlayAsync(path.toStdString())) << c.name;
    EXPECT_EQ(Next(sound, 64), fallback) << c.name;
  }
}

TEST(SoundFiles, AFileChangedBetweenTwoCallsPlaysAsItIsNow) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray before = Mono16({11, 12, 13, 14});
  struct Case {
    const char* what;
    bool there;  // before the change
    std::function<void(const QString&)> change;
    std::vector<int> after;  // mono samples; empty: the default sound
  } cases[] = {
      {"rewritten longer", true, [](const QString& p) { Write(p, Mono16({21, 22, 23, 24, 25})); },
       {21, 22, 23, 24, 25}},
      {"a new file renamed over it", true,
       [](const QString& p) {
         Write(p + ".new", Mono16({31, 32, 33, 34}));
         ASSERT_TRUE(::rename(QFile::encodeName(p + ".new"), QFile::encodeName(p)) == 0);
       },
       {31, 32, 33, 34}},
      {"rewritten at the same size, later", true,
       [](const QString& p) {
         const QDateTime was = QFileInfo(p).lastModified();
         Write(p, Mono16({41, 42, 43, 44}));
         // Two writes within one clock tick of the file system look alike.
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         ASSERT_TRUE(f.setFileTime(was.addSecs(5), QFileDevice::FileModificationTime));
       },
       {41, 42, 43, 44}},
      {"padded to the largest wave read", true,
       [](const QString& p) { ASSERT_TRUE(QFile::resize(p, platform::qt::kLargestWave)); },
       {11, 12, 13, 14}},
      {"removed", true, [](const QString& p) { ASSERT_TRUE(QFile::remove(p)); }, {}},
      {"spoilt", true, [](const QString& p) { Write(p, "RIFF...."); }, {}},
      {"put in place", false, [](const QString& p) { Write(p, Mono16({51, 52, 53, 54})); },
       {51, 52, 53, 54}},
  };
  QtSound sound(QtSound::Output::NoOutput);
  const std::vector<int> fallback = DefaultSoundStart(sound, 64);
  ASSERT_NE(fallback, std::vector<int>(64, 0));
  int n = 0;
  for (const Case& c : cases) {
    const QString path = dir.filePath(QStringLiteral("sound%1.wav").arg(++n));
    if (c.there) Write(path, before);
    EXPECT_EQ(sound.PlayAsync(path.toStdString()), c.there) << c.what;
    EXPECT_EQ(Next(sound, 64), c.there ? Stereo({11, 12, 13, 14}, 64) : fallback) << c.what;
    c.change(path);
    EXPECT_EQ(sound.PlayAsync(path.toStdString()), !c.after.empty()) << c.what;
    EXPECT_EQ(Next(sound, 64), c.after.empty() ? fallback : Stereo(c.after, 64)) << c.what;
  }
}

// ---- the device ---------------------------------------------------------------------------

// Sets an environment variable for one scope.
class Env {
 public:
  Env(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  ~Env() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }
  Env(const Env&) = delete;
  Env& operator=(const Env&) = delete;

 private:
  const char* name_;
  QByteArray old_;
  bool had_;
};

// Counts what Qt prints.
std::vector<QString>* g_messages = nullptr;
void Collect(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (g_messages) g_messages->push_back(text);
}

TEST(SoundDevice, WithoutASoundServerTheGameGoesOnSilentlyAndQuietly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Env server("PULSE_SERVER", "unix:" + QFile::encodeName(dir.filePath(QStringLiteral("native"))));
  const QString good = dir.filePath(QStringLiteral("fire.wav"));
  Write(good, Mono16({1, 2, 3}));
  std::vector<QString> messages;
  g_messages = &messages;
  const QtMessageHandler previous = qInstallMessageHandler(Collect);
  {
    QtSound sound;
    // A held fire key: a sound at every tick.
    for (int tick = 0; tick < 128; ++tick) {
      EXPECT_TRUE(sound.PlayAsync(good.toStdString()));
      EXPECT_FALSE(sound.PlayAsync(dir.filePath(QStringLiteral("missing.wav")).toStdString()));
      QCoreApplication::processEvents();
    }
    EXPECT_FALSE(sound.OutputOpen());
  }
  qInstallMessageHandler(previous);
  g_messages = nullptr;
  EXPECT_LE(messages.size(), 1u) << (messages.empty() ? "" : messages.back().toStdString());
}

bool Listening(const QString& socket) {
  sockaddr_un address{};
  const QByteArray path = QFile::encodeName(socket);
  if (static_cast<size_t>(path.size()) >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

// The server that a test runs, if any.
std::atomic<pid_t> g_server{0};

// A PulseAudio server with a null sink, run as the test's child so that it is
// stopped by its process id whatever happens.
class SoundServer {
 public:
  explicit SoundServer(const QString& dir) : dir_(dir) {}
  ~SoundServer() { Stop(SIGTERM); }
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  QString Socket() const { return dir_ + QStringLiteral("/native"); }

  // Started and taking connections, or a reason why not.
  std::string Start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir_);
    env.remove(QStringLiteral("PULSE_SERVER"));
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(env);
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(dir_ + QStringLiteral("/server.log"), QIODevice::Append);
    process_->start(QStringLiteral("pulseaudio"),
                    {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--load=module-null-sink sink_name=null"),
                     QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + Socket()});
    if (!process_->waitForStarted(10000)) return "pulseaudio did not start";
    g_server = static_cast<pid_t>(process_->processId());
    const bool up = WaitFor(
        [&] { return Listening(Socket()) || process_->state() == QProcess::NotRunning; },
        std::chrono::seconds(20));
    if (up && Listening(Socket())) return "";
    QFile log(dir_ + QStringLiteral("/server.log"));
    (void)log.open(QIODevice::ReadOnly);
    return "pulseaudio is not taking connections: " + log.readAll().toStdString();
  }
  void Stop(int signal) {
    if (!process_ || process_->state() == QProcess::NotRunning) return;
    // A stopped server would not act on a SIGTERM; SIGKILL acts on any.
    if (signal != SIGKILL) Signal(SIGCONT);
    Signal(signal);
    process_->waitForFinished(10000);
  }
  // SIGSTOP and SIGCONT: the server hangs, or goes on.
  void Signal(int signal) {
    if (process_ && process_->state() != QProcess::NotRunning)
      ::kill(static_cast<pid_t>(process_->processId()), signal);
  }

 private:
  QString dir_;
  std::unique_ptr<QProcess> process_;
};

// This process's stream as pactl lists it; empty when the server plays none.
QByteArray OurStream() {
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
  if (!pactl.waitForFinished(10000)) return {};
  const QByteArray ours = "application.process.id = \"" + QByteArray::number(QCoreApplication::applicationPid()) + '"';
  for (const QByteArray& stream : pactl.readAllStandardOutput().split('#'))
    if (stream.contains(ours)) return stream;
  return {};
}
bool ServerPlaysOurStream() { return !OurStream().isEmpty(); }

// Ends the test process when the game's thread has not come back in time:
// a thread that waits for the sound server cannot say that it does.
class Watchdog {
 public:
  explicit Watchdog(const char* what)
      : what_(what), thread_([this] {
          std::unique_lock lock(mutex_);
          if (!done_cv_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) {
            std::fprintf(stderr, "FAIL: %s (10 s)\n", what_);
            if (g_server > 0) ::kill(g_server, SIGKILL);  // no server outlives its test
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  const char* what_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

// A sound and a server of the test's own, the server at PULSE_SERVER before
// the sound's first use, as a desktop session would set it.
class Served : public ::testing::Test {
 public:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
      GTEST_SKIP() << "pulseaudio is not installed (Debian: pulseaudio); the sound server cases need one";
    // Short: a socket's path has room for about a hundred bytes.
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/dk-pulse-XXXXXX"));
    ASSERT_TRUE(dir_->isValid());
    wave_ = dir_->filePath(QStringLiteral("fire.wav")).toStdString();
    Write(QString::fromStdString(wave_), Mono16(std::vector<std::int64_t>(22050, 1000)));
    server_ = std::make_unique<SoundServer>(dir_->path());
    address_ = std::make_unique<Env>("PULSE_SERVER", "unix:" + QFile::encodeName(server_->Socket()));
  }
  void TearDown() override {
    server_.reset();
    address_.reset();
  }

  // Sounds, as a battle plays them, until the server plays our stream.
  bool Heard(QtSound& sound) {
    return WaitFor(
        [&] {
          EXPECT_TRUE(sound.PlayAsync(wave_));
          return sound.OutputOpen() && ServerPlaysOurStream();
        },
        std::chrono::seconds(20));
  }
  // The output closes after half a second of silence: the server plays no
  // stream of ours while the game is silent.
  bool Rested(QtSound& sound) {
    return WaitFor([&] { return !sound.OutputOpen() && !ServerPlaysOurStream(); }, std::chrono::seconds(20));
  }
  // Qt 6.4 connects again once, 3 s after it lost the server: a server
  // slower than that to come back is not heard until the game starts again.
  void Restart(const QElapsedTimer& lost) {
    ASSERT_EQ(server_->Start(), "");
    if (lost.elapsed() > 2500)
      GTEST_SKIP() << "the server took " << lost.elapsed() << " ms to restart: Qt 6.4 reconnects "
                   << "only once, 3 s after losing it";
  }
  // The game's thread still runs its events: a call queued now runs within
  // the bound, which a wait for the server (up to a minute) would pass.
  static bool EventLoopRuns() {
    const Watchdog dog("the game's events waited for the sound server");
    bool ran = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    QElapsedTimer clock;
    clock.start();
    while (!ran && clock.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ran;
  }

  std::unique_ptr<QTemporaryDir> dir_;
  std::string wave_;
  std::unique_ptr<SoundServer> server_;
  std::unique_ptr<Env> address_;
};

TEST_F(Served, AServerThatStartsLateIsHeardAndTheOutputRestsBetweenSounds) {
  {
    QtSound sound;
    // The first sound: no server yet.
    EXPECT_TRUE(sound.PlayAsync(wave_));
    QCoreApplication::processEvents();
    EXPECT_FALSE(sound.OutputOpen());

    ASSERT_EQ(server_->Start(), "");
    EXPECT_TRUE(Heard(sound)) << "the sound did not reach the server started after the first sound";
    EXPECT_TRUE(Rested(sound)) << "the output did not rest after its sound";
    // Each next sound opens it again, and the output reads it to its end,
    // however often it rested before.
    for (int rest = 1; rest <= 6; ++rest) {
      SCOPED_TRACE(rest);
      EXPECT_TRUE(sound.PlayAsync(wave_));
      EXPECT_FALSE(sound.Feed().Idle());
      EXPECT_TRUE(WaitFor([] { return ServerPlaysOurStream(); }, std::chrono::seconds(20)))
          << "a sound after a rest was not played";
      ASSERT_TRUE(WaitFor([&] { return sound.Feed().Idle(); }, std::chrono::seconds(20)))
          << "the output did not read the sound after its rest";
      ASSERT_TRUE(Rested(sound));
    }
  }
  // No sound outlives its player.
  EXPECT_TRUE(WaitFor([] { return !ServerPlaysOurStream(); }, std::chrono::seconds(20)));
}

// Holds the output's thread up from its construction to its destruction:
// what is queued to it meanwhile runs afterwards, in the order queued.
class Hold {
 public:
  explicit Hold(QThread* thread) : held_(std::make_shared<Gates>()) {
    QAbstractEventDispatcher* loop = thread ? QAbstractEventDispatcher::instance(thread) : nullptr;
    if (!loop) return;
    QMetaObject::invokeMethod(
        loop,
        [gates = held_] {
          gates->held.release();
          gates->go.acquire();
        },
        Qt::QueuedConnection);
    ok_ = held_->held.try_acquire_for(std::chrono::seconds(20));
  }
  ~Hold() { held_->go.release(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
  bool Holding() const { return ok_; }

 private:
  struct Gates {
    std::binary_semaphore held{0};
    std::binary_semaphore go{0};
  };
  std::shared_ptr<Gates> held_;
  bool ok_ = false;
};

// Killed at any moment of the output's life, the server costs the game
// nothing but the sound, and the sound comes back with the server. At each
// moment a sound is queued to the output's thread, and the server dies
// before that thread takes it up, so that it meets a stream whose server is
// gone before Qt has heard of it.
TEST_F(Served, AServerKilledAtAnyMomentCostsOnlyTheSoundUntilItIsBack) {
  ASSERT_EQ(server_->Start(), "");
  QtSound sound;
  const struct {
    const char* moment;
    std::function<bool()> reach;
  } moments[] = {
      {"while a sound plays", [&] { return Heard(sound); }},
      // The output may have rested already when the test sees the feed run
      // dry; the next moment is that one for certain.
      {"as the output goes to rest",
       [&] { return Heard(sound) && WaitFor([&] { return sound.Feed().Idle(); }, std::chrono::seconds(20)); }},
      {"while the output rests", [&] { return Heard(sound) && Rested(sound); }},
  };
  for (const auto& m : moments) {
    SCOPED_TRACE(m.moment);
    ASSERT_TRUE(m.reach());
    QElapsedTimer lost;
    {
      Hold hold(sound.OutputThread());
      ASSERT_TRUE(hold.Holding());
      EXPECT_TRUE(sound.PlayAsync(wave_));
      server_->Stop(SIGKILL);
      lost.start();
    }
    EXPECT_TRUE(EventLoopRuns());
    EXPECT_TRUE(WaitFor(
        [&] {
          EXPECT_TRUE(sound.PlayAsync(wave_));
          return !sound.OutputOpen();
        },
        std::chrono::seconds(20)))
        << "the output did not close with the server";
    Restart(lost);
    if (IsSkipped()) return;
    EXPECT_TRUE(Heard(sound)) << "the sound did not come back with the server";
  }
}

TEST_F(Served, AStoppedServerHoldsUpNeitherTheSoundCallNorTheGame) {
  ASSERT_EQ(server_->Start(), "");
  QtSound sound;
  ASSERT_TRUE(Heard(sound));
  ASSERT_TRUE(Rested(sound));
  server_->Signal(SIGSTOP);
  {
    const Watchdog dog("the game's thread waited for the stopped server");
    QElapsedTimer call;
    call.start();
    EXPECT_TRUE(sound.PlayAsync(wave_));
    EXPECT_LT(call.elapsed(), 1000) << "the sound call waited for the server";
    // The output's thread waits for the server, and only it.
    EXPECT_TRUE(WaitFor([&] { return sound.OutputWaiting(); }, std::chrono::seconds(5)));
    for (int tick = 0; tick < 16; ++tick) {
      EXPECT_TRUE(sound.PlayAsync(wave_));
      ASSERT_TRUE(EventLoopRuns()) << "the game's events waited for the server";
    }
  }
  server_->Signal(SIGCONT);
  EXPECT_TRUE(Heard(sound)) << "the sound did not come with the server";
}

// Qt 6.4 waits for ever for a stream whose server dies while it opens: the
// output's thread is lost, and so is the sound until the game starts again.
// The game goes on, and its end is not held up: the sound lets the thread go
// and says so, and the program then ends without its exit handlers. In a
// child process of its own, since that thread stays behind.
void KilledWhileTheOutputOpens(Served& test) {
  const auto fail = [](const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::_Exit(1);
  };
  if (test.server_->Start() != "") fail("no server");
  auto sound = std::make_unique<QtSound>();
  if (!test.Heard(*sound) || !test.Rested(*sound)) fail("the output neither played nor rested");
  test.server_->Signal(SIGSTOP);
  sound->PlayAsync(test.wave_);
  if (!WaitFor([&] { return sound->OutputWaiting(); }, std::chrono::seconds(20)))
    fail("the output did not wait for the stopped server");
  test.server_->Stop(SIGKILL);
  for (int tick = 0; tick < 32; ++tick) {
    if (!sound->PlayAsync(test.wave_)) fail("a sound call failed");
    if (!Served::EventLoopRuns()) fail("the game's events waited for the dead server");
  }
  {
    const Watchdog dog("the sound's end waited for its output's thread");
    sound.reset();
  }
  if (!QtSound::LeftAThreadBehind()) fail("the sound did not say it left its thread behind");
  std::fflush(nullptr);
  std::_Exit(0);
}

TEST_F(Served, AServerKilledWhileTheOutputOpensLosesTheSoundButNotTheGame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(KilledWhileTheOutputOpens(*this), ::testing::ExitedWithCode(0), "");
}

}  // namespace

int main(int argc, char** argv) {
  // Tests that want a sound server start their own; none reaches the desktop's.
  qputenv("PULSE_SERVER", "unix:/nonexistent/dk-sound-test/native");
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
