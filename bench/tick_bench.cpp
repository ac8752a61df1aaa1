// The real clock of the single-player edition: battles played for a while
// in a real window, with the moment of every movement tick recorded. The
// movement timer fires at every system tick, so its intervals are the
// intervals at which the view hands the game its ticks.
//   tick_bench [seconds]   prints the median and 99th percentile interval
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "editions/editions.h"
#include "game/form1.h"
#include "game/form2.h"
#include "game/game.h"
#include "game/splash.h"
#include "platform/qt/application.h"

namespace {
using Clock = std::chrono::steady_clock;
}

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
  const game::Edition& edition = editions::Single();
  platform::qt::Application app(argc, argv, {edition.programName, "1.00", edition.desktopId});
  if (!app.DisplayAvailable()) return 1;
  platform::Runtime& rt = app.Runtime();
  game::Game game(rt, edition);
  game.Start();

  // Intervals between movement ticks of one battle field; the gap from one
  // battle to the next is no tick interval.
  std::vector<double> ms;
  ms.reserve(4096);
  std::uint64_t hooked = 0;
  const Clock::time_point end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));

  // A player who starts every battle, moves about and clicks on to the next.
  QTimer player;
  player.setInterval(100);
  QObject::connect(&player, &QTimer::timeout, [&] {
    if (Clock::now() > end) {
      QCoreApplication::exit(0);
      return;
    }
    if (game::Form2* menu = game.Form2.Get(); menu && menu->Visible()) rt.Click(menu->news);
    if (game::frmSplash* w = game.frmSplash.Get()) rt.Click(w->Command1);
    if (game::frmSplash1* w = game.frmSplash1.Get()) rt.Click(w->Command1);
    if (game::frmSplash3* w = game.frmSplash3.Get()) rt.Click(w->Command1);
    if (game::Form1* field = game.Form1.Get(); field && field->Id() != hooked) {
      hooked = field->Id();
      auto handler = field->gotanks.Tick;
      field->gotanks.Tick = [&ms, handler, last = Clock::time_point{}]() mutable {
        const Clock::time_point now = Clock::now();
        if (last != Clock::time_point{})
          ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        handler();
      };
      rt.Activate(*field);
      rt.KeyDown(game::vk::Right);
    }
  });
  player.start();
  app.Run();

  if (ms.empty()) {
    std::printf("no ticks recorded\n");
    return 1;
  }
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))]; };
  std::printf("intervals %zu  median %.3f ms  p99 %.3f ms  max %.3f ms  (system tick 15.625 ms)\n",
              ms.size(), at(0.5), at(0.99), ms.back());
  return 0;
}
