// Wave files to the samples the audio output plays: bytes in, bytes out, and
// bounded, since a sound is decoded inside a game handler on the UI thread.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace platform::qt {

// No sound of a game lasts longer; ours last under two seconds. A header
// asking for more (a rate of a few hertz) is refused before anything is
// allocated, and what is decoded stays within a tick at any output rate.
inline constexpr int kLongestSound = 10;  // seconds

// No wave file of a game is larger: it holds the longest sound in
// 48 kHz stereo 16-bit (1.92 MB), the richest format sounds commonly come in.
// A larger file is refused from its size alone, before it is read.
inline constexpr qint64 kLargestWave = qint64{2} << 20;

// The samples of a wave file's bytes as 16-bit integers of `channels`
// interleaved channels at `rate` hertz, or nothing when the bytes are no
// integer-PCM wave: a RIFF/WAVE file of 8, 16, 24 or 32-bit integer samples,
// plain or WAVE_FORMAT_EXTENSIBLE, with at least one whole frame, lasting at
// most kLongestSound. The rate is converted by taking the nearest earlier
// sample: enough for a toy game.
std::optional<QByteArray> DecodeWave(const QByteArray& file, int rate, int channels);

}  // namespace platform::qt
