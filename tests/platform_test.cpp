// The run time's own rules, on a small window of the tests' own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime.h"

namespace {

// Drives a Runtime by hand and checks the order in which events, loads and timers run. Each test
// gives Start a lambda that touches or shows windows, then feeds in clicks, keys and ticks.
// Handlers write to one journal shared by both windows, and most tests compare it with the
// expected order. Time passes only where a test calls Tick or Advance, so nothing depends on a
// real clock.
class NullSound : public platform::Sound {
 public:
  bool PlayAsync(const std::string&) override { return true; }
};

std::vector<std::string> journal;

class Probe : public platform::Window {
 public:
  // The handlers are set here, so each newly made Probe starts with them. A handler that a test
  // puts in their place is lost with that object.
  explicit Probe(platform::Runtime& rt) : platform::Window(rt) {
    ClassName = "Probe";
    Load = [this] { journal.push_back("load, value " + std::to_string(value)); };
    a.Tick = [this] { journal.push_back("a"); };
    b.Tick = [this] { journal.push_back("b"); };
  }
  int value = 7;
  // Both timers start switched off. 1 ms comes to one system tick and 100 ms to seven; a before b
  // is the design order that the tests count on.
  platform::Timer a{*this, "a", 1, false};
  platform::Timer b{*this, "b", 100, false};
  platform::CommandButton close{*this, "close"};
};

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
  NullSound sound;
  // Members are built in the order declared: the run time needs the sound, and the window
  // references need the run time. They are destroyed in reverse.
  platform::Runtime rt{sound, "/x"};
  platform::WindowRef<Probe> probe{rt, [this] { return std::make_unique<Probe>(rt); }};
  platform::WindowRef<Probe> other{rt, [this] { return std::make_unique<Probe>(rt); }};
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) rt.Tick();
  }
};

TEST_F(PlatformTest, TouchCreatesHiddenAndLoadsInsideTheTouch) {
  rt.Start([&] {
    EXPECT_FALSE(probe.Exists());
    EXPECT_FALSE(probe.Visible());
    EXPECT_FALSE(probe.Exists());  // asking created nothing
    journal.push_back("before");
    // The arrow creates the window, and Load has finished before value is read. That puts the load
    // entry between "before" and "after".
    const int v = probe->value;
    journal.push_back("after, read " + std::to_string(v));
    EXPECT_TRUE(probe.Exists());
    EXPECT_FALSE(probe.Visible());
    probe.Show();
    probe.Show();  // showing again does not load again
  });
  EXPECT_EQ(journal, (std::vector<std::string>{"before", "load, value 7", "after, read 7"}));
  EXPECT_TRUE(probe.Visible());
  EXPECT_FALSE(rt.Ended());
}

TEST_F(PlatformTest, ProgramEndsOnlyWhenAnEventReturnsWithNoWindow) {
  rt.Start([&] { probe.Show(); });
  // Between the Unload and the Show no window is left, yet the program must not end: the count
  // matters only once the handler has returned.
  probe->close.Click = [&] {
    probe.Unload();
    EXPECT_FALSE(probe.Exists());
    other.Show();  // the last window gone, then another shown: still running
  };
  rt.Click(probe.Get()->close);
  EXPECT_FALSE(rt.Ended());
  EXPECT_EQ(rt.Windows().size(), 1u);
  rt.CloseButton(*other.Get());
  EXPECT_TRUE(rt.Ended());
}

TEST_F(PlatformTest, HandlerMayUnloadItsOwnWindowAndGoOn) {
  rt.Start([&] { probe.Show(); });
  Probe* p = probe.Get();
  // Holds the plain pointer, because going through probe after the Unload would touch it and
  // create a second window.
  p->close.Click = [p] {
    p->Unload();
    p->value = 8;  // the object lives until the event has been dispatched
    journal.push_back(p->Loaded() ? "loaded" : "unloaded");
  };
  rt.Click(p->close);
  EXPECT_EQ(journal, (std::vector<std::string>{"load, value 7", "unloaded"}));
  EXPECT_TRUE(rt.Ended());
  // A touch now makes a fresh window from its design.
  EXPECT_EQ(probe->value, 7);
}

TEST_F(PlatformTest, IntervalsRoundUpToWholeSystemTicks) {
  // 2000 ms make 128 ticks, so a tick is 15.625 ms. 100 ms is 6.4 ticks and rounds up to 7; 2000
  // ms divides evenly and gets no extra tick.
  const std::pair<int, std::uint64_t> cases[] = {{1, 1}, {15, 1}, {16, 2}, {100, 7}, {2000, 128}};
  for (auto [ms, ticks] : cases) EXPECT_EQ(platform::Runtime::TicksFor(ms), ticks) << ms << " ms";
}

TEST_F(PlatformTest, TimerSwitchedOnFiresAtALaterTickAndSwitchingOnAgainChangesNothing) {
  rt.Start([&] {
    probe.Show();
    probe->b.Enabled = true;  // 100 ms: due 7 ticks from now
  });
  Ticks(3);
  // A restart here, at tick 3, would move b from tick 7 to tick 10, and the last Tick below, the
  // seventh, would find no "b".
  probe->b.Enabled = true;  // already on: no restart
  Ticks(3);
  EXPECT_TRUE(journal.size() == 1);  // only the load so far
  rt.Tick();
  EXPECT_EQ(journal.back(), "b");
}

TEST_F(PlatformTest, SwitchedOffStopsForTheRestOfTheTick) {
  rt.Start([&] { probe.Show(); });
  Probe& p = *probe.Get();
  // Both timers are due at tick 1 and a goes first, so b is switched off while already due. The
  // journal keeps just the load and "a".
  p.a.Tick = [&] { journal.push_back("a"); p.b.Enabled = false; };
  p.b.Interval = 1;
  p.a.Enabled = true;
  p.b.Enabled = true;
  rt.Tick();
  EXPECT_EQ(journal.back(), "a");
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(PlatformTest, TimerSwitchedOnDuringATickWaitsForTheNextOne) {
  rt.Start([&] { probe.Show(); });
  Probe& p = *probe.Get();
  p.b.Interval = 1;
  // At tick 2 this handler sets b on again, just before b is due. That must not restart it, or b
  // would miss the tick.
  p.a.Tick = [&] { journal.push_back("a"); p.b.Enabled = true; };
  p.a.Enabled = true;
  rt.Tick();
  EXPECT_EQ(journal, (std::vector<std::string>{"load, value 7", "a"}));
  rt.Tick();
  EXPECT_EQ(journal, (std::vector<std::string>{"load, value 7", "a", "a", "b"}));
}

TEST_F(PlatformTest, LateViewFiresEachDueTimerOnce) {
  rt.Start([&] { probe.Show(); });
  probe->a.Enabled = true;
  probe->b.Enabled = true;
  // One jump of 20 ticks passes twenty due times of a and two of b (7 and 14), yet each handler
  // runs once.
  rt.Advance(20);
  EXPECT_EQ(journal, (std::vector<std::string>{"load, value 7", "a", "b"}));
  EXPECT_EQ(rt.Now(), 20u);
}

TEST_F(PlatformTest, DueTimersFireInDesignOrderUnlessATestChoosesAnother) {
  rt.Start([&] { probe.Show(); other.Show(); });
  for (Probe* p : {probe.Get(), other.Get()}) {
    p->b.Interval = 1;
    p->a.Enabled = true;
    p->b.Enabled = true;
  }
  // Gives the second window's a its own text, so that the order across windows can be read; both b
  // timers still write "b".
  other->a.Tick = [] { journal.push_back("other a"); };
  // All four timers are due at every tick. Design order goes window by window, reversed order is
  // its exact mirror, and NamedFirst moves both b timers to the front and leaves the rest in
  // design order.
  const struct {
    platform::TimerOrder order;
    std::vector<std::string> fired;
  } cases[] = {
      {platform::DesignOrder(), {"a", "b", "other a", "b"}},
      {platform::ReversedOrder(), {"b", "other a", "b", "a"}},
      {platform::NamedFirst({"b"}), {"b", "b", "a", "other a"}},
  };
  for (const auto& c : cases) {
    journal.clear();
    rt.SetTimerOrder(c.order);
    rt.Tick();
    EXPECT_EQ(journal, c.fired);
  }
}

TEST_F(PlatformTest, NextHandlerTickSkipsTimersThatRunNothing) {
  rt.Start([&] { probe.Show(); });
  Probe& p = *probe.Get();
  EXPECT_FALSE(rt.NextHandlerTick());  // nothing on
  p.a.Tick = nullptr;
  p.a.Enabled = true;  // on, but with no handler
  EXPECT_FALSE(rt.NextHandlerTick());
  p.b.Enabled = true;  // 100 ms: 7 ticks on
  // The result is a tick number, not a distance: after Advance(7) the next one is 14. Timer a is
  // due at every tick but has no handler, so it does not count.
  EXPECT_EQ(rt.NextHandlerTick(), 7u);
  // A view that slept until then sees the same as one that ticked throughout.
  rt.Advance(7);
  EXPECT_EQ(journal.back(), "b");
  EXPECT_EQ(rt.NextHandlerTick(), 14u);
}

TEST_F(PlatformTest, KeysReachOnlyTheActiveWindowAndCloseButtonRunsNoHandler) {
  // The window shown last is the active one, so the first key goes to other.
  rt.Start([&] { probe.Show(); other.Show(); });
  std::vector<std::string> keys;
  probe->KeyDown = [&](int k, int) { keys.push_back("probe " + std::to_string(k)); };
  other->KeyDown = [&](int k, int) { keys.push_back("other " + std::to_string(k)); };
  rt.KeyDown(38);
  rt.Activate(*probe.Get());
  rt.KeyDown(39);
  // Closing the active window hands the keys to the one still in front.
  rt.CloseButton(*probe.Get());
  rt.KeyDown(37);
  EXPECT_EQ(keys, (std::vector<std::string>{"other 38", "probe 39", "other 37"}));
  EXPECT_FALSE(rt.Ended());
}
}  // namespace
