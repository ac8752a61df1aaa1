// The cost of the game's core: one system tick of a running battle, and a
// whole headless battle.
#include <benchmark/benchmark.h>

#include <memory>

#include "editions/editions.h"
#include "game/form1.h"
#include "game/form2.h"
#include "game/game.h"
#include "platform/runtime.h"

namespace {

class SilentSound : public platform::Sound {
 public:
  bool PlayAsync(const std::string&) override { return true; }
};

struct Program {
  explicit Program(const game::Edition& e) : game(rt, e) {}
  SilentSound sound;
  platform::Runtime rt{sound, "/opt/dk"};
  game::Game game;

  void ToBattle(int level) {
    game.Start();
    while (!game.Form2.Exists()) rt.Tick();
    if (game.Form2->Option1) {
      platform::OptionButton* o[] = {game.Form2->Option1.get(), game.Form2->Option2.get(),
                                     game.Form2->Option3.get()};
      rt.Select(*o[level]);
    }
    rt.Click(game.Form2->news);
  }
};

// One tick with every battle timer running: both shells in flight, both
// confirmation timers watching, the chosen opponent driving.
void BM_BattleTick(benchmark::State& state) {
  Program p(editions::Single());
  p.ToBattle(static_cast<int>(state.range(0)));
  game::Form1& f = *p.game.Form1.Get();
  for (auto _ : state) {
    f.tank1.Left = 99, f.tank2.Left = 100;
    f.patron1.Top = 300, f.patron2.Top = 100;
    f.boom12.Enabled = true, f.boom22.Enabled = true;
    f.tank2kill.Enabled = true, f.tank1kill.Enabled = true;
    p.rt.Tick();
    benchmark::DoNotOptimize(p.game.keyfire2);
  }
}
BENCHMARK(BM_BattleTick)->Arg(0)->Arg(1)->Arg(2)->ArgName("level");

// Whole battles against a green tank that stands still, to their result.
void BM_HeadlessBattle(benchmark::State& state) {
  std::int64_t ticks = 0;
  for (auto _ : state) {
    Program p(editions::Single());
    p.ToBattle(static_cast<int>(state.range(0)));
    while (p.game.Form1.Exists()) {
      p.rt.Tick();
      ++ticks;
    }
  }
  state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessBattle)->Arg(0)->Arg(1)->Arg(2)->ArgName("level");

}  // namespace

BENCHMARK_MAIN();
