// A seeded random player drives each program for a million system ticks and
// checks, after every event, what must always hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "fixture.h"

namespace {

using testing_support::Session;
using Set = std::set<std::string>;

// Plays each program with random input and checks its rules as it goes. Run alternates Act, which
// types, clicks and presses keys, with an Advance of the clock, and calls Check after both. When a
// program ends, NewProgram puts a fresh Session in its place and play goes on until the ticks are
// used up. Check compares the open windows with the edition's rules and with what the Check before
// it saw, so it depends on being called after every step. All random choices come from one seeded
// generator.
constexpr long kTicks = 1'000'000;
// A player needs this long to see a window before clicking in it.
constexpr std::uint64_t kReactionTicks = 10;

// Gives the base seed; each program adds its own index to it. To replay a failure, set the
// variable to the base and not to the sum, which the message shows in brackets.
std::uint32_t BaseSeed() {
  const char* env = std::getenv("DK_SOAK_SEED");
  return env ? static_cast<std::uint32_t>(std::strtoul(env, nullptr, 10)) : 20270101u;
}

class Player {
 public:
  Player(const game::Edition& edition, std::uint32_t seed) : edition_(edition), rng_(seed) {}

  // Runs until the budget of ticks is spent; returns a failure text or "".
  std::string Run(long ticks) {
    NewProgram();
    while (ticks_ < ticks) {
      Act();
      // Comes before the test for an ended program, so that the end itself is checked too.
      if (auto why = Check(); !why.empty()) return why;
      if (s_->rt.Ended()) {
        NewProgram();
        continue;
      }
      // Steps are one tick, or in 2% of the turns 1 to 4. The total can therefore pass the budget
      // by up to three.
      const std::uint64_t step = Chance(0.02) ? 1 + rng_() % 4 : 1;  // now and then the view is late
      s_->rt.Advance(step);
      ticks_ += static_cast<long>(step);
      if (auto why = Check(); !why.empty()) return why;
      if (s_->rt.Ended()) NewProgram();
    }
    return "";
  }

  long programs = 0, battles = 0, draws = 0;

 private:
  // Each call draws from the generator, so adding, removing or reordering calls changes what a
  // given seed plays.
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  template <class T>
  const T& Pick(const std::vector<T>& v) {
    // The list must not be empty, since its size is the divisor.
    return v[rng_() % v.size()];
  }

  void NewProgram() {
    s_ = std::make_unique<Session>(edition_);
    // Window ids from the program before would otherwise be missing at the next Check and count as
    // windows that closed by themselves.
    wins_.clear();
    const int order = static_cast<int>(rng_() % 4);
    // Set before Start, so that the order holds from the first tick. The shuffled order takes its
    // seed from the same generator and so replays as well.
    s_->rt.SetTimerOrder(order == 0   ? platform::DesignOrder()
                         : order == 1 ? platform::ReversedOrder()
                         : order == 2 ? platform::NamedFirst({"gotanks", "redkill", "boom22"})
                                      : platform::ShuffledOrder(rng_()));
    seen_.clear();
    s_->Start();
    ++programs;
  }

  // Visible long enough for a person to click in it.
  template <class W>
  W* Ready(platform::WindowRef<W>& ref) {
    W* w = ref.Get();
    if (!w || !w->Visible()) return nullptr;
    // Keeps the tick at which a window was first found visible here; later calls leave it alone. A
    // window first found at tick 50 is ready from tick 60. Hidden windows are not entered.
    auto [it, fresh] = seen_.try_emplace(w->Id(), s_->rt.Now());
    return s_->rt.Now() - it->second >= kReactionTicks ? w : nullptr;
  }

  void Act() {
    game::Game& g = s_->game;
    // The first six codes stand twice in the list, so each is drawn 2 times in 16 and each of the
    // last four once.
    static const std::vector<int> keys{37, 38, 39, 87, 65, 68, 37, 38, 39, 87, 65, 68, 40, 81, 16, 13};
    if (Chance(0.08)) {
      const int key = Pick(keys);
      const int shift = static_cast<int>(rng_() % 8);
      if (Chance(0.5)) s_->rt.KeyDown(key, shift); else s_->rt.KeyUp(key, shift);
    }
    if (auto* menu = Ready(g.Form2)) {
      if (Chance(0.02)) {
        // Names at the edges: empty, with a leading space, 3000 characters long, outside ASCII,
        // and made of control bytes.
        static const std::vector<std::string> names{"", " Зеленый", "Ж", std::string(3000, 'n'),
                                                    "\xF0\x9F\x98\x80 emoji", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
                                                    "a\xCC\x81\xCC\x81", std::string("\x01\x7f\t", 3)};
        s_->Type(Chance(0.5) ? menu->Text1 : menu->Text2, Pick(names));
      }
      // Not every menu has the option buttons; the first one stands for all three.
      if (menu->Option1 && Chance(0.02)) {
        platform::OptionButton* o[] = {menu->Option1.get(), menu->Option2.get(), menu->Option3.get()};
        s_->rt.Select(*o[rng_() % 3]);
      }
      // At most one of these runs in a turn, so menu is not used again after a choice that may
      // have closed it.
      if (Chance(0.03)) s_->Menu(menu->news);
      else if (Chance(0.002)) s_->Menu(menu->exit);
      else if (Chance(0.001)) s_->rt.CloseButton(*menu);
    }
    if (auto* field = Ready(g.Form1)) {
      // Kept very rare, about once in 5000 turns, so that most battles can run on to their own
      // end.
      if (Chance(0.0002)) s_->rt.CloseButton(*field);
    }
    // Holds the clicks of this turn only. Both Checks that follow, after Act and after Advance,
    // need it to tell a clicked window from one that closed by itself.
    clicked_.clear();
    if (auto* w = Ready(g.frmSplash); w && Chance(0.05)) Next(*w);
    if (auto* w = Ready(g.frmSplash1); w && Chance(0.05)) Next(*w);
    if (auto* w = Ready(g.frmSplash3); w && Chance(0.05)) Next(*w);
    // The clicks above may have closed the last window, and Pick needs at least one.
    if (Chance(0.01) && !s_->rt.Windows().empty()) s_->rt.Activate(*Pick(s_->rt.Windows()));
  }

  // "Далее" on a result or draw window.
  template <class W>
  void Next(W& w) {
    // The id is noted before the click, because the handler may unload the window.
    clicked_.insert(w.Id());
    s_->Button(w.Command1);
  }

  std::string Check() {
    game::Game& g = s_->game;
    // Where no win window closes itself, a win window leaves only by its button.
    std::set<std::uint64_t> wins;
    for (const platform::Window* w : s_->rt.Windows())
      if (w->ClassName == "frmSplash" || w->ClassName == "frmSplash1") wins.insert(w->Id());
    if (edition_.redWinTick == game::RedWinTick::DrawByPictures)
      for (std::uint64_t id : wins_)
        if (!wins.count(id) && !clicked_.count(id) && !s_->rt.Ended())
          return "a win window closed by itself";
    // Replaced only after the comparison above, which needs the ids from the Check before.
    wins_ = wins;
    for (std::int16_t f : s_->Flags())
      if (f != 0 && f != -1) return "a flag holds " + std::to_string(f);
    if (s_->rt.Ended() != s_->rt.Windows().empty()) return "program end and window count disagree";
    Set windows;
    for (const platform::Window* w : s_->rt.Windows()) windows.insert(w->ClassName);
    if (windows.empty()) return "";  // the program has ended
    if (windows.count("frmSplash2") && windows.size() > 1) return "the intro beside another window";
    if (!edition_.drawWindow && windows.count("frmSplash3")) return "a draw window in a program without one";
    const bool closesItself = edition_.battleEnd == game::BattleEnd::WithDrawTest &&
                              edition_.redWinTick == game::RedWinTick::ClosesOnDrawWindow;
    if (closesItself) {
      // One window at a time, but for a win window beside the draw window
      // until the win window's first tick.
      static const std::set<Set> allowed{{"frmSplash2"}, {"Form2"}, {"Form1"}, {"frmSplash"},
                                         {"frmSplash1"}, {"frmSplash3"},
                                         {"frmSplash", "frmSplash3"}, {"frmSplash1", "frmSplash3"}};
      if (!allowed.count(windows)) return "windows " + Join(windows) + " together";
      if (windows.size() == 2) {
        // Counts Checks, not ticks. A pair that appears during an Advance is seen right after it
        // and again after the next Act; the tick that follows must close the win window, so a
        // third sighting fails.
        if (++pairTicks_ > 2) return "a win window stayed beside the draw window";
      } else {
        pairTicks_ = 0;
      }
    }
    // Counts the change from no battle window to one, not every Check that finds it. Exists is
    // used because it does not create the window.
    if (g.Form1.Exists() && !inBattle_) ++battles;
    if (windows.count("frmSplash3") && !drawSeen_) ++draws;
    inBattle_ = g.Form1.Exists();
    drawSeen_ = windows.count("frmSplash3") > 0;
    return "";
  }

  static std::string Join(const Set& s) {
    std::string out;
    for (const auto& n : s) out += (out.empty() ? "" : "+") + n;
    return out;
  }

  // Only a reference, so the edition must outlive the player.
  const game::Edition& edition_;
  std::mt19937 rng_;
  std::unique_ptr<Session> s_;
  std::map<std::uint64_t, std::uint64_t> seen_;
  std::set<std::uint64_t> wins_, clicked_;
  long ticks_ = 0;
  int pairTicks_ = 0;
  bool inBattle_ = false, drawSeen_ = false;
};

class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, AMillionTicksOfRandomPlay) {
  const game::Edition& edition = *editions::All()[static_cast<std::size_t>(GetParam())];
  const std::uint32_t seed = BaseSeed() + static_cast<std::uint32_t>(GetParam());
  Player player(edition, seed);
  const std::string failure = player.Run(kTicks);
  EXPECT_EQ(failure, "") << edition.programName << ": replay with DK_SOAK_SEED="
                         << BaseSeed() << " (seed " << seed << ")";
  // The player really played: battles started, and some ended in a draw.
  EXPECT_GT(player.battles, 100) << edition.programName;
  EXPECT_GT(player.programs, 2) << edition.programName;
  // Only programs with a draw window can count draws; for the others Check fails if one appears.
  if (edition.drawWindow) {
    EXPECT_GT(player.draws, 0) << edition.programName;
  }
  std::printf("%s: %ld programs, %ld battles, %ld draws\n", edition.programName.c_str(),
              player.programs, player.battles, player.draws);
}

// The end is not included: the indexes are 0 to 3. A further program is played only if this end is
// raised.
INSTANTIATE_TEST_SUITE_P(EveryProgram, Soak, ::testing::Range(0, 4));

}  // namespace
