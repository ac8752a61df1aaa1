#include "platform/qt/sound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <array>
#include <cstdint>

#include "platform/qt/resources.h"

namespace platform::qt {

namespace {

std::uint32_t Le32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
bool Tag(const unsigned char* p, const char (&tag)[5]) {
  return p[0] == tag[0] && p[1] == tag[1] && p[2] == tag[2] && p[3] == tag[3];
}

// Asked at each sound: a sound server may come or go while the game runs.
bool HaveDevice() { return !QMediaDevices::defaultAudioOutput().isNull(); }

QUrl Url(const QString& source) {
  return source.startsWith(QLatin1String("qrc:")) ? QUrl(source) : QUrl::fromLocalFile(source);
}

bool ReadExactly(QFile& f, unsigned char* into, qint64 n) {
  return f.read(reinterpret_cast<char*>(into), n) == n;
}

// The format chunk: integer PCM, directly or inside WAVE_FORMAT_EXTENSIBLE,
// in a shape the player can decode.
bool PcmFormat(const unsigned char* fmt, std::uint32_t size) {
  if (size < 16) return false;
  const std::uint16_t tag = Le16(fmt);
  const std::uint16_t channels = Le16(fmt + 2);
  const std::uint32_t rate = Le32(fmt + 4);
  const std::uint16_t bits = Le16(fmt + 14);
  bool pcm = tag == 1;
  if (tag == 0xFFFE) pcm = size >= 40 && Le16(fmt + 24) == 1;  // sub-format GUID starts 01 00
  return pcm && channels >= 1 && rate > 0 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

}  // namespace

bool LooksLikePcmWave(const std::string& path) {
  const QString name = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
  const QFileInfo info(name);
  if (!info.isFile()) return false;
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly)) return false;
  std::array<unsigned char, 12> riff{};
  if (!ReadExactly(f, riff.data(), 12) || !Tag(riff.data(), "RIFF") ||
      !Tag(riff.data() + 8, "WAVE"))
    return false;
  bool format = false;
  // Real files carry a handful of chunks; a bound keeps a damaged file cheap.
  for (int chunk = 0; chunk < 64; ++chunk) {
    std::array<unsigned char, 8> head{};
    if (!ReadExactly(f, head.data(), 8)) return false;
    const std::uint32_t size = Le32(head.data() + 4);
    const qint64 body = f.pos();
    if (Tag(head.data(), "fmt ")) {
      std::array<unsigned char, 40> fmt{};
      const std::uint32_t take = size < fmt.size() ? size : static_cast<std::uint32_t>(fmt.size());
      if (!ReadExactly(f, fmt.data(), take) || !PcmFormat(fmt.data(), size)) return false;
      format = true;
    } else if (Tag(head.data(), "data")) {
      return format && size > 0 && body + size <= f.size();
    }
    // Chunks are padded to an even length.
    const qint64 next = body + size + (size & 1);
    if (next > f.size() || !f.seek(next)) return false;
  }
  return false;
}

QtSound::QtSound() {
  UseResources();
  // Loading the default sound now also brings up the sound system, so the
  // first shot of a battle does not wait for it.
  if (QCoreApplication::instance() && HaveDevice()) Load(QString::fromLatin1(kDefaultSound));
}

// The effects go before the application object they live in.
QtSound::~QtSound() {
  playing_.reset();
  loaded_.clear();
}

bool QtSound::Playable(const std::string& path) {
  auto it = playable_.find(path);
  if (it == playable_.end()) it = playable_.emplace(path, LooksLikePcmWave(path)).first;
  return it->second;
}

void QtSound::Load(const QString& source) {
  std::unique_ptr<QSoundEffect>& holder = loaded_[source];
  if (holder) return;
  // Loads in the background.
  holder = std::make_unique<QSoundEffect>();
  holder->setSource(Url(source));
}

bool QtSound::PlayAsync(const std::string& path) {
  const bool own = Playable(path);
  const QString source = own ? QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()))
                             : QString::fromLatin1(kDefaultSound);
  // No device is no error: the game goes on silently, and Qt is not asked to
  // play, as it would warn about each sound.
  if (!HaveDevice()) return own;
  Load(source);
  // Two effects would mix: the one still playing stops first. Its state is
  // not asked: without a sound server it claims to play for ever.
  if (playing_) playing_->stop();
  // A loaded file is ready at once; one still loading starts when it is in.
  playing_ = std::make_unique<QSoundEffect>();
  playing_->setSource(Url(source));
  playing_->play();
  return own;
}

}  // namespace platform::qt
