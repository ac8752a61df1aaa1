// Finds when a sound reaches a sound server's null sink, in the wall clock a
// shell script reads ($EPOCHREALTIME), from a recording of the sink's monitor.
//
//   parec ... --raw --format=s16le --channels=2 | monitor record RAW CLOCK
//     copies the samples to RAW and writes, for each read, the wall time it
//     returned (ns since the epoch) and the frames read so far to CLOCK.
//   monitor onsets RAW CLOCK RATE KEYS
//     KEYS holds "label ns" lines, one a key press. For each, prints the
//     label, the ms from the press to the first frame that is not silence,
//     and the ms of silence just before that frame (at least the whole gap
//     since the press: otherwise an earlier sound was still heard).
//   monitor clock RAW CLOCK RATE
//     how the recording kept time: frames per wall second, reads, how late
//     the reads came after the earliest, and the frames a read brings.
//   monitor tones FILE
//     writes raw 44.1 kHz stereo to play with pacat, to check the above on:
//     300 ms of silence, 50 ms of a tone, 500 ms of silence, the tone, 300 ms
//     of silence; so the tones start 300 ms and 850 ms into the stream.
//
// The wall time of frame n: the monitor hands over a block of frames once the
// sink has rendered it, and a block is heard from when it is rendered. A read
// returns frames no earlier than the moment the sink rendered the first of
// them, so the earliest wall time any read could have started at (its frames
// already counted back from its end, then the frames it brought) bounds the
// recording's start from above; that is what the frames are counted from.
// The figures are late by at most the least time a read takes to arrive.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kChannels = 2;
constexpr int kFrameBytes = 2 * kChannels;
// Above this, a sample is sound: our shot starts at full swing within a
// millisecond, and a null sink's silence is exact zeros.
constexpr int kThreshold = 64;

struct Read {
  std::int64_t ns;
  std::int64_t frames;  // read so far, this read included
};

std::int64_t WallNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int Record(const char* rawPath, const char* clockPath) {
  std::FILE* raw = std::fopen(rawPath, "wb");
  std::FILE* clock = std::fopen(clockPath, "w");
  if (!raw || !clock) {
    std::perror("monitor record");
    return 1;
  }
  std::vector<char> buffer(1 << 16);
  std::int64_t bytes = 0;
  for (;;) {
    const ssize_t n = ::read(0, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::int64_t ns = WallNs();
    bytes += n;
    std::fwrite(buffer.data(), 1, static_cast<size_t>(n), raw);
    std::fprintf(clock, "%lld %lld\n", static_cast<long long>(ns),
                 static_cast<long long>(bytes / kFrameBytes));
    // Flushed as it goes: the script reads both while the recording runs on.
    std::fflush(raw);
    std::fflush(clock);
  }
  std::fclose(raw);
  std::fclose(clock);
  return 0;
}

std::vector<Read> LoadClock(const char* path) {
  std::vector<Read> reads;
  std::ifstream in(path);
  Read r{};
  while (in >> r.ns >> r.frames) reads.push_back(r);
  return reads;
}

// Loudness of each frame: the larger channel's magnitude.
std::vector<int> LoadFrames(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int> frames(bytes.size() / kFrameBytes);
  for (size_t i = 0; i < frames.size(); ++i) {
    int loudest = 0;
    for (int c = 0; c < kChannels; ++c) {
      std::int16_t s;
      std::memcpy(&s, &bytes[i * kFrameBytes + 2 * c], 2);
      loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    }
    frames[i] = loudest;
  }
  return frames;
}

// Wall ns of frame 0, from the earliest-arriving read within a second of
// `around` (see the top). Only those: a sink that rendered ahead while nobody
// listened hands frames over early for a while, and a null sink's clock runs
// fast by about 2 in 10^4 (it counts each block's length in whole us).
double StartNs(const std::vector<Read>& reads, double rate, double around) {
  double start = 1e30;
  std::int64_t before = 0;
  for (const Read& r : reads) {
    if (std::abs(static_cast<double>(r.ns) - around) <= 1e9)
      start = std::min(start, static_cast<double>(r.ns) - before / rate * 1e9);
    before = r.frames;
  }
  return start;
}

int Onsets(const char* rawPath, const char* clockPath, double rate, const char* keysPath) {
  const std::vector<Read> reads = LoadClock(clockPath);
  const std::vector<int> frames = LoadFrames(rawPath);
  if (reads.empty() || frames.empty()) {
    std::cerr << "monitor onsets: nothing recorded\n";
    return 1;
  }
  std::ifstream keys(keysPath);
  std::string line;
  while (std::getline(keys, line)) {
    std::istringstream in(line);
    std::string label;
    double keyNs = 0;
    if (!(in >> label >> keyNs)) continue;
    const double start = StartNs(reads, rate, keyNs);
    if (start > 1e29) {
      std::cout << label << " - - (outside the recording)\n";
      continue;
    }
    const double first = (keyNs - start) / 1e9 * rate;
    std::int64_t from = std::max<std::int64_t>(0, static_cast<std::int64_t>(first));
    if (from >= static_cast<std::int64_t>(frames.size())) {
      std::cout << label << " - - (after the recording)\n";
      continue;
    }
    std::int64_t at = from;
    while (at < static_cast<std::int64_t>(frames.size()) && frames[at] <= kThreshold) ++at;
    if (at == static_cast<std::int64_t>(frames.size())) {
      std::cout << label << " - - (no sound after it)\n";
      continue;
    }
    std::int64_t quiet = at;
    while (quiet > 0 && frames[quiet - 1] <= kThreshold) --quiet;
    const double latency = (start + at / rate * 1e9 - keyNs) / 1e6;
    std::printf("%s %.1f %.1f\n", label.c_str(), latency, (at - quiet) / rate * 1e3);
  }
  return 0;
}

int Clock(const char* rawPath, const char* clockPath, double rate) {
  const std::vector<Read> reads = LoadClock(clockPath);
  const std::vector<int> frames = LoadFrames(rawPath);
  if (reads.size() < 2) {
    std::cerr << "monitor clock: too few reads\n";
    return 1;
  }
  std::vector<double> late;
  std::vector<std::int64_t> sizes;
  std::int64_t before = 0;
  for (const Read& r : reads) {
    late.push_back((r.ns - (StartNs(reads, rate, r.ns) + before / rate * 1e9)) / 1e6);
    sizes.push_back(r.frames - before);
    before = r.frames;
  }
  std::sort(late.begin(), late.end());
  std::sort(sizes.begin(), sizes.end());
  // From 5 s on: the first reads may bring what the sink rendered ahead.
  size_t from = 0;
  while (from + 1 < reads.size() && reads[from].ns < reads.front().ns + 5'000'000'000) ++from;
  if (from + 1 >= reads.size()) from = 0;
  const double seconds = (reads.back().ns - reads[from].ns) / 1e9;
  const double perSecond = (reads.back().frames - reads[from].frames) / seconds;
  std::printf(
      "%.1f s recorded, %.1f frames per wall second from 5 s on (asked %.0f), %zu reads, a read late by "
      "median %.2f ms, 99th %.2f ms, most %.2f ms (against the earliest within 1 s), frames a "
      "read median %lld, most %lld\n",
      frames.size() / rate, perSecond, rate, reads.size(), late[late.size() / 2],
      late[late.size() * 99 / 100], late.back(), static_cast<long long>(sizes[sizes.size() / 2]),
      static_cast<long long>(sizes.back()));
  return 0;
}

int Tones(const char* path) {
  constexpr int kRate = 44100;
  std::FILE* out = std::fopen(path, "wb");
  if (!out) {
    std::perror("monitor tones");
    return 1;
  }
  auto silence = [&](int ms) {
    const std::int16_t zero[kChannels] = {};
    for (int i = 0; i < kRate * ms / 1000; ++i) std::fwrite(zero, sizeof zero, 1, out);
  };
  // A square wave: loud from its very first frame, so its start is exact.
  auto tone = [&](int ms) {
    for (int i = 0; i < kRate * ms / 1000; ++i) {
      const std::int16_t s = (i / 22) % 2 ? -8000 : 8000;
      const std::int16_t frame[kChannels] = {s, s};
      std::fwrite(frame, sizeof frame, 1, out);
    }
  };
  silence(300);
  tone(50);
  silence(500);
  tone(50);
  silence(300);
  std::fclose(out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "record" && argc == 4) return Record(argv[2], argv[3]);
  if (mode == "onsets" && argc == 6) return Onsets(argv[2], argv[3], std::atof(argv[4]), argv[5]);
  if (mode == "clock" && argc == 5) return Clock(argv[2], argv[3], std::atof(argv[4]));
  if (mode == "tones" && argc == 3) return Tones(argv[2]);
  std::cerr << "usage: monitor record RAW CLOCK | onsets RAW CLOCK RATE KEYS | clock RAW CLOCK RATE"
               " | tones FILE\n";
  return 2;
}
