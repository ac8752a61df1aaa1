#include "platform/qt/wave.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform::qt {

namespace {

std::uint32_t Le32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
bool Tag(const unsigned char* p, const char (&tag)[5]) { return std::memcmp(p, tag, 4) == 0; }

struct Wave {
  int channels = 0;
  std::uint32_t rate = 0;
  int bytesPerSample = 0;
  const unsigned char* data = nullptr;
  qint64 frames = 0;
};

// The format chunk: integer PCM, directly or inside WAVE_FORMAT_EXTENSIBLE.
bool ReadFormat(const unsigned char* fmt, std::uint32_t size, Wave& wave) {
  if (size < 16) return false;
  const std::uint16_t tag = Le16(fmt);
  const std::uint16_t bits = Le16(fmt + 14);
  bool pcm = tag == 1;
  if (tag == 0xFFFE) pcm = size >= 40 && Le16(fmt + 24) == 1;  // sub-format GUID starts 01 00
  wave.channels = Le16(fmt + 2);
  wave.rate = Le32(fmt + 4);
  wave.bytesPerSample = bits / 8;
  return pcm && wave.channels >= 1 && wave.rate > 0 &&
         (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

std::optional<Wave> ParseWave(const QByteArray& file) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.constData());
  const qint64 end = file.size();
  if (end < 12 || !Tag(bytes, "RIFF") || !Tag(bytes + 8, "WAVE")) return std::nullopt;
  Wave wave;
  bool format = false;
  qint64 at = 12;
  // Real files carry a handful of chunks; a bound keeps a damaged file cheap.
  for (int chunk = 0; chunk < 64 && at + 8 <= end; ++chunk) {
    const std::uint32_t size = Le32(bytes + at + 4);
    const qint64 body = at + 8;
    if (body + size > end) return std::nullopt;
    if (Tag(bytes + at, "fmt ")) {
      if (!ReadFormat(bytes + body, size, wave)) return std::nullopt;
      format = true;
    } else if (Tag(bytes + at, "data")) {
      if (!format) return std::nullopt;
      wave.data = bytes + body;
      wave.frames = size / (qint64{wave.channels} * wave.bytesPerSample);
      if (wave.frames == 0) return std::nullopt;
      return wave;
    }
    // Chunks are padded to an even length.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

// One sample of `Width` bytes as a signed integer of 8 * Width bits; 8-bit
// samples are unsigned.
template <int Width>
std::int64_t Sample(const unsigned char* p) {
  if constexpr (Width == 1) {
    return p[0] - 128;
  } else if constexpr (Width == 2) {
    return static_cast<std::int16_t>(Le16(p));
  } else if constexpr (Width == 3) {
    // The top byte shifted into place, then back down with its sign.
    const std::uint32_t v =
        std::uint32_t{p[0]} << 8 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 24;
    return static_cast<std::int32_t>(v) >> 8;
  } else {
    return static_cast<std::int32_t>(Le32(p));
  }
}

// A sample holding `Bits` bits of fraction as 16-bit: the fraction times 32768,
// rounded half away from zero and clipped. Exact in integers, the same as
// lround on the double it once was.
template <int Bits>
std::int16_t ToInt16(std::int64_t v) {
  if constexpr (Bits <= 15) {
    v *= std::int64_t{1} << (15 - Bits);
  } else {
    constexpr int shift = Bits - 15;
    v = (v + (std::int64_t{1} << (shift - 1)) - (v < 0)) >> shift;
  }
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

void Put(unsigned char*& to, std::int16_t s) {
  const auto u = static_cast<std::uint16_t>(s);
  *to++ = static_cast<unsigned char>(u & 0xFF);
  *to++ = static_cast<unsigned char>(u >> 8);
}

// A mono output hears both sides; channels beyond the front pair stay quiet.
enum class Layout { Mono, Stereo, Wider };

// The output frame i takes the input frame i * wave.rate / rate, stepped
// without a division: a whole step and a remainder carried over.
template <int Width, Layout L>
void Convert(const Wave& wave, std::int64_t rate, int channels, qint64 frames, unsigned char* to) {
  constexpr int bits = 8 * Width - 1;
  const qint64 inFrame = qint64{wave.channels} * Width;
  const qint64 right = wave.channels > 1 ? Width : 0;
  const qint64 step = wave.rate / rate * inFrame;
  const std::int64_t carry = wave.rate % rate;
  std::int64_t owed = 0;
  qint64 at = 0;
  for (qint64 i = 0; i < frames; ++i) {
    const unsigned char* from = wave.data + at;
    const std::int64_t l = Sample<Width>(from);
    const std::int64_t r = Sample<Width>(from + right);
    if constexpr (L == Layout::Mono) {
      // Half the sum: one more bit of fraction.
      Put(to, ToInt16<bits + 1>(l + r));
    } else {
      Put(to, ToInt16<bits>(l));
      Put(to, ToInt16<bits>(r));
      if constexpr (L == Layout::Wider) {
        std::memset(to, 0, static_cast<size_t>(channels - 2) * 2);
        to += (channels - 2) * 2;
      }
    }
    at += step;
    owed += carry;
    if (owed >= rate) {
      owed -= rate;
      at += inFrame;
    }
  }
}

template <int Width>
void ConvertTo(const Wave& wave, std::int64_t rate, int channels, qint64 frames, unsigned char* to) {
  if (channels == 1)
    Convert<Width, Layout::Mono>(wave, rate, channels, frames, to);
  else if (channels == 2)
    Convert<Width, Layout::Stereo>(wave, rate, channels, frames, to);
  else
    Convert<Width, Layout::Wider>(wave, rate, channels, frames, to);
}

}  // namespace

std::optional<QByteArray> DecodeWave(const QByteArray& file, int rate, int channels) {
  const std::optional<Wave> wave = ParseWave(file);
  if (!wave || channels < 1 || rate <= 0) return std::nullopt;
  const auto out = static_cast<qint64>(rate);
  // Below 2^32 frames times a rate below 2^31: no overflow.
  const qint64 frames = (wave->frames * out + wave->rate - 1) / wave->rate;
  if (frames > out * kLongestSound) return std::nullopt;
  QByteArray pcm(static_cast<qsizetype>(frames * channels * 2), Qt::Uninitialized);
  auto* to = reinterpret_cast<unsigned char*>(pcm.data());
  switch (wave->bytesPerSample) {
    case 1: ConvertTo<1>(*wave, out, channels, frames, to); break;
    case 2: ConvertTo<2>(*wave, out, channels, frames, to); break;
    case 3: ConvertTo<3>(*wave, out, channels, frames, to); break;
    default: ConvertTo<4>(*wave, out, channels, frames, to); break;
  }
  return pcm;
}

}  // namespace platform::qt
