// The floor any Qt game stands on: one window woken 64 times a second,
// nothing else. On SIGTERM it prints how often it woke, so a measurement can
// check that its floor really ran at 64 Hz.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>

namespace {
using Clock = std::chrono::steady_clock;
constexpr std::chrono::nanoseconds kTick{15'625'000};

volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Floor");
  window.resize(257, 537);
  window.show();

  // A repeating QTimer counts whole milliseconds (16 ms is 62.5 Hz), so the
  // timer is re-armed to each 15.625 ms boundary, as the game's clock does.
  // Late, it wakes once for the next boundary, not once per missed tick.
  const Clock::time_point start = Clock::now();
  long ticks = 0;
  QTimer timer;
  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  auto arm = [&] {
    const Clock::time_point now = Clock::now();
    const Clock::time_point next = start + kTick * ((now - start) / kTick + 1);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
    timer.start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)));
  };
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // The signal only sets a flag: quitting from inside a handler is unsafe.
    if (stopRequested) {
      QApplication::quit();
      return;
    }
    ++ticks;
    arm();
  });
  std::signal(SIGTERM, RequestStop);
  arm();
  const int rc = app.exec();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("floor woke %ld times in %.2f s: %.2f Hz\n", ticks, seconds, ticks / seconds);
  return rc;
}
