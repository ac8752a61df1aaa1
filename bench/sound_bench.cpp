// The first play of a wave file, which runs inside a game handler and must
// fit in a tick (15.6 ms): our own sounds, the costliest wave the bounds admit,
// and files whose header or size ask for far more.
//
// Each iteration gives the file a new modification time, so the sound sees a
// new version and reads and decodes it again. Large blocks are mapped afresh
// each time, so the times include touching new pages, as a first play does.
// peak_MiB is how far the resident memory rose above where it stood before
// the benchmark (Linux); a play's includes the sound still playing before it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QAudioFormat>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/qt/sound.h"
#include "platform/qt/wave.h"

namespace {

using platform::qt::kLargestWave;
using platform::qt::kLongestSound;
using platform::qt::QtSound;

QByteArray Le(std::int64_t v, int bytes) {
  QByteArray b;
  for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xFF));
  return b;
}

// A plain PCM wave of noise.
QByteArray Wave(int rate, int channels, int bits, std::int64_t frames) {
  const int block = channels * bits / 8;
  const QByteArray fmt = Le(1, 2) + Le(channels, 2) + Le(rate, 4) + Le(std::int64_t{rate} * block, 4) +
                         Le(block, 2) + Le(bits, 2);
  QByteArray data(static_cast<qsizetype>(frames * block), Qt::Uninitialized);
  std::mt19937 noise(1);
  for (char& c : data) c = static_cast<char>(noise());
  const QByteArray chunks = "fmt " + Le(fmt.size(), 4) + fmt + "data" + Le(data.size(), 4) + data;
  return "RIFF" + Le(chunks.size() + 4, 4) + "WAVE" + chunks;
}

// The game's own explosion: 22050 Hz mono 16-bit, 1.65 s, 72 KB.
QByteArray Boom() { return Wave(22050, 1, 16, 36382); }

// As long as a sound may last and as large as a file may be, stereo, at the
// rate that fills the file: the most samples to convert and the most to read.
QByteArray Costliest(int bits) {
  const int rate = static_cast<int>((kLargestWave - 44) / (std::int64_t{kLongestSound} * 2 * bits / 8));
  return Wave(rate, 2, bits, std::int64_t{rate} * kLongestSound);
}

// 300 frames that claim to last five minutes: 644 bytes.
QByteArray OneHertz() { return Wave(1, 1, 16, 300); }

QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}

std::string Place(const char* name, const QByteArray& bytes, qint64 padTo = 0) {
  const QString path = Dir().filePath(QString::fromLatin1(name));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
      (padTo > 0 && !f.resize(padTo)))
    return {};
  return path.toStdString();
}

// Resident memory in KiB from /proc/self/status, 0 where there is none.
long Status(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) != 0) continue;
    std::istringstream in(line.substr(std::string(field).size()));
    long kib = 0;
    in >> kib;
    return kib;
  }
  return 0;
}

// The peak is set back to what is resident now (Linux 4.0 on).
struct Peak {
  Peak() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    std::ofstream("/proc/self/clear_refs") << "5";
    base = Status("VmRSS:");
  }
  void Report(benchmark::State& state) const {
    const long peak = Status("VmHWM:");
    if (base > 0 && peak >= base) state.counters["peak_MiB"] = static_cast<double>(peak - base) / 1024;
  }
  long base;
};

// Through QtSound, on an output of range(0) Hz stereo 16-bit.
void PlayFirst(benchmark::State& state, const std::string& path, bool playable) {
  if (path.empty()) {
    state.SkipWithError("could not write the wave file");
    return;
  }
  const Peak peak;
  QtSound sound(QtSound::Output::NoOutput);
  QAudioFormat format = sound.Format();
  format.setSampleRate(static_cast<int>(state.range(0)));
  sound.UseFormat(format);
  std::int64_t second = 0;
  for (auto _ : state) {
    const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000 + ++second, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    if (sound.PlayAsync(path) != playable) {
      state.SkipWithError("the file was not played as expected");
      return;
    }
  }
  peak.Report(state);
}

void BM_PlayBoom(benchmark::State& state) {
  static const std::string path = Place("boom.wav", Boom());
  PlayFirst(state, path, true);
}
void BM_PlayCostliest(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(1));
  const std::string path = Place("costliest.wav", Costliest(bits));
  PlayFirst(state, path, true);
}
void BM_PlayOneHertz(benchmark::State& state) {
  static const std::string path = Place("one hertz.wav", OneHertz());
  PlayFirst(state, path, false);
}
// A wave, then zeros, sparse.
void BM_PlayPadded300MB(benchmark::State& state) {
  static const std::string path = Place("padded.wav", Boom(), 300'000'000);
  PlayFirst(state, path, false);
}

BENCHMARK(BM_PlayBoom)->Arg(44100)->Arg(192000)->ArgName("rate")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayCostliest)
    ->ArgsProduct({{44100, 192000}, {8, 16, 24, 32}})
    ->ArgNames({"rate", "bits"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayOneHertz)->Arg(44100)->Arg(192000)->ArgName("rate")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayPadded300MB)->Arg(44100)->ArgName("rate")->Unit(benchmark::kMicrosecond);

// The decode alone, from bytes in memory, on an output of range(0) Hz stereo.
void Decode(benchmark::State& state, const QByteArray& file, bool playable) {
  const int rate = static_cast<int>(state.range(0));
  const Peak peak;
  for (auto _ : state) {
    const std::optional<QByteArray> pcm = platform::qt::DecodeWave(file, rate, 2);
    if (pcm.has_value() != playable) {
      state.SkipWithError("the file was not decoded as expected");
      return;
    }
    benchmark::DoNotOptimize(pcm);
  }
  peak.Report(state);
}

void BM_DecodeBoom(benchmark::State& state) { Decode(state, Boom(), true); }
void BM_DecodeCostliest(benchmark::State& state) { Decode(state, Costliest(static_cast<int>(state.range(1))), true); }
void BM_DecodeOneHertz(benchmark::State& state) { Decode(state, OneHertz(), false); }

BENCHMARK(BM_DecodeBoom)->Arg(44100)->Arg(192000)->ArgName("rate")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeCostliest)
    ->ArgsProduct({{44100, 192000}, {8, 16, 24, 32}})
    ->ArgNames({"rate", "bits"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeOneHertz)->Arg(44100)->Arg(192000)->ArgName("rate")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Large blocks always mapped and given back when freed, so the resident
  // peak shows what one play holds rather than what earlier ones left.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  // No audio device is touched, but the sound wants an application.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
