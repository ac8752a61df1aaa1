// The computer opponent and its three levels.
#include <gtest/gtest.h>

#include "fixture.h"
#include "game/opponent.h"

namespace {

using game::vk::A;
using game::vk::D;
using game::vk::Left;
using game::vk::Right;
using game::vk::Up;
using game::vk::W;
using testing_support::Session;
using Names = std::vector<std::string>;

enum Lvl { Easy, Medium, Hard };
const game::Level& LevelOf(Lvl l) {
  return l == Easy ? game::EasyLevel() : l == Medium ? game::MediumLevel() : game::HardLevel();
}

TEST(Opponent, LevelsHaveTheirNumberOfTests) {
  EXPECT_EQ(game::EasyLevel().size(), 28u);
  EXPECT_EQ(game::MediumLevel().size(), 47u);
  EXPECT_EQ(game::HardLevel().size(), 87u);
}

// A battle field with the given positions and every timer off, so that one
// opponent tick can be looked at alone.
struct Still {
  Session s;
  Still() {
    s.ToBattle();
    for (platform::Timer* t : s.Field().Timers()) t->Enabled = false;
  }
  game::Module1 Run(Lvl level, float l1, float l2, float p, game::Module1 before = {}) {
    static_cast<game::Module1&>(s.game) = before;
    s.Field().tank1.Left = l1;
    s.Field().tank2.Left = l2;
    s.Field().patron1.Left = p;
    game::RunOpponent(LevelOf(level), s.Field(), s.game);
    return s.game;
  }
};

TEST(Opponent, FireSetsOfTheThreeLevels) {
  // L1 - L2 and whether easy, medium and hard set keyfire2.
  const struct {
    float diff;
    bool fires[3];
  } cases[] = {
      {12, {true, true, true}},    {-8, {true, true, true}},   {10, {false, true, true}},
      {-2, {false, true, true}},   {7, {false, false, true}},  {20, {true, true, true}},
      {-20, {true, true, true}},   {21, {false, false, false}}, {-21, {false, false, false}},
      // Differences that occur in play, where L1 - L2 is one less than a
      // multiple of 3.
      {-16, {true, true, true}},   {-4, {true, true, true}},   {-10, {false, true, true}},
      {14, {false, true, true}},   {-13, {false, false, true}}, {16, {true, true, true}},
  };
  for (const auto& c : cases)
    for (Lvl level : {Easy, Medium, Hard}) {
      Still f;
      const game::Module1 after = f.Run(level, 100 + c.diff, 100, 0);
      EXPECT_EQ(after.keyfire2, c.fires[level] ? -1 : 0) << c.diff << " level " << level;
    }
}

TEST(Opponent, DodgeSetsOfTheThreeLevels) {
  // D = P - L2 and the (keyleft2, keyright2) each level leaves, from (0, 0).
  // The tanks stand level, so that the approach tests write nothing, unless
  // a row sets L1 - L2: then the approach and the dodge act in one tick, and
  // the dodge, which comes last, keeps its -1.
  using LR = std::pair<int, int>;
  const struct {
    float d;
    LR after[3];
    float l1MinusL2 = 0;
  } cases[] = {
      {0, {{-1, 0}, {-1, 0}, {-1, 0}}},  {1, {{0, 0}, {0, 0}, {0, -1}}},
      {2, {{0, 0}, {0, 0}, {0, 0}}},     {3, {{0, 0}, {0, 0}, {-1, 0}}},
      {4, {{0, -1}, {0, -1}, {0, -1}}},  {10, {{0, 0}, {0, -1}, {0, -1}}},
      {37, {{0, 0}, {0, 0}, {-1, 0}}},   {38, {{0, 0}, {0, -1}, {0, -1}}},
      {39, {{0, 0}, {0, 0}, {0, -1}}},   {40, {{0, 0}, {0, 0}, {0, 0}}},
      {-1, {{0, 0}, {0, 0}, {0, 0}}},
      // The middle of the range, where the dodges of play lie (D one more
      // than a multiple of 3: 16, 22, 28, 34), and the end of the easy set.
      {16, {{0, -1}, {0, -1}, {0, -1}}}, {17, {{0, 0}, {0, 0}, {-1, 0}}},
      {18, {{0, 0}, {0, -1}, {0, -1}}},  {19, {{0, 0}, {0, 0}, {-1, 0}}},
      {20, {{0, -1}, {0, -1}, {0, -1}}}, {21, {{0, 0}, {0, 0}, {-1, 0}}},
      {22, {{0, 0}, {0, -1}, {0, -1}}},  {23, {{0, 0}, {0, 0}, {-1, 0}}},
      {24, {{0, -1}, {0, -1}, {0, -1}}}, {25, {{0, 0}, {0, 0}, {-1, 0}}},
      {26, {{0, 0}, {0, -1}, {0, -1}}},  {27, {{0, 0}, {0, 0}, {-1, 0}}},
      {28, {{0, -1}, {0, -1}, {0, -1}}}, {29, {{0, 0}, {0, 0}, {-1, 0}}},
      {30, {{0, 0}, {0, -1}, {0, -1}}},  {31, {{0, 0}, {0, 0}, {-1, 0}}},
      {32, {{0, -1}, {0, -1}, {0, -1}}}, {33, {{0, 0}, {0, 0}, {-1, 0}}},
      {34, {{0, 0}, {0, -1}, {0, -1}}},  {36, {{0, -1}, {0, -1}, {0, -1}}},
      // Exactly 20 px apart: no approach test holds, whichever side.
      {2, {{0, 0}, {0, 0}, {0, 0}}, -20}, {2, {{0, 0}, {0, 0}, {0, 0}}, 20},
      // Approach and dodge in one tick.
      {1, {{-1, 0}, {-1, 0}, {-1, -1}}, -30},  // green far left; hard dodges right
      {4, {{-1, -1}, {-1, -1}, {-1, -1}}, -30},
      {3, {{0, -1}, {0, -1}, {-1, -1}}, 30},   // green far right; hard dodges left
      {0, {{-1, -1}, {-1, -1}, {-1, -1}}, 30},
  };
  for (const auto& c : cases)
    for (Lvl level : {Easy, Medium, Hard}) {
      Still f;
      const game::Module1 after = f.Run(level, 100 + c.l1MinusL2, 100, 100 + c.d);
      EXPECT_EQ(LR(after.keyleft2, after.keyright2), c.after[level])
          << "D " << c.d << " L1 - L2 " << c.l1MinusL2 << " level " << level;
    }
}

TEST(Opponent, ApproachDrivesTowardsTheGreenTankAndHoldsFire) {
  for (Lvl level : {Easy, Medium, Hard}) {
    Still f;
    const game::Module1 fired{0, 0, 0, -1, 0, -1};
    game::Module1 a = f.Run(level, 0, 21, 0, fired);  // green more than 20 px left
    EXPECT_EQ((std::array{a.keyleft2, a.keyright2, a.keyfire2}), (std::array<std::int16_t, 3>{-1, 0, 0}));
    a = f.Run(level, 121, 100, 0, {0, 0, 0, -1, -1, 0});  // more than 20 px right
    EXPECT_EQ((std::array{a.keyleft2, a.keyright2, a.keyfire2}), (std::array<std::int16_t, 3>{0, -1, 0}));
    // Within 20 px the direction is kept.
    a = f.Run(level, 100, 103, 0, {0, 0, 0, 0, -1, 0});
    EXPECT_EQ(a.keyleft2, -1);
    EXPECT_EQ(a.keyright2, 0);
  }
}

// The start menu as the player leaves it, then "Начало".
Session& Battle(Session& s, std::vector<bool> selected) {
  s.ToStartMenu();
  game::Form2& menu = *s.game.Form2.Get();
  platform::OptionButton* buttons[] = {menu.Option1.get(), menu.Option2.get(), menu.Option3.get()};
  for (int i = 0; i < 3; ++i) buttons[i]->Value = selected[i];
  s.Menu(menu.news);
  return s;
}

// "Начало" with one level chosen: 0 easy, 1 medium, 2 hard.
Session& BattleAt(Session& s, int level) {
  std::vector<bool> selected(3, false);
  selected[static_cast<std::size_t>(level)] = true;
  return Battle(s, selected);
}

TEST(LevelChoice, TheSelectedButtonsChooseTheOpponentTimers) {
  const struct {
    std::vector<bool> selected;
    std::vector<bool> running;
  } cases[] = {
      {{true, false, false}, {true, false, false}},
      {{false, true, false}, {false, true, false}},
      {{false, false, true}, {false, false, true}},
      {{false, false, false}, {false, false, false}},  // not allowed by the group
      {{true, true, true}, {true, true, true}},
  };
  for (const auto& c : cases) {
    Session s;
    Battle(s, c.selected);
    EXPECT_EQ((std::vector<bool>{s.TimerOn("bot1"), s.TimerOn("bot2"), s.TimerOn("bot3")}),
              c.running);
  }
}

TEST(LevelChoice, ChoosingOnTheStartMenuAndTheDefaultAfterABattle) {
  Session s;
  s.ToStartMenu();
  s.rt.Select(*s.game.Form2->Option3);
  EXPECT_FALSE(s.game.Form2->Option1->Value);
  s.Menu(s.game.Form2->news);
  EXPECT_TRUE(s.TimerOn("bot3"));
  EXPECT_FALSE(s.TimerOn("bot1"));
  s.rt.CloseButton(s.Field());  // the program ends here; a new one for the rest
  Session t;
  t.ToStartMenu();
  t.rt.Select(*t.game.Form2->Option2);
  t.Menu(t.game.Form2->news);
  t.Ticks(3000);  // the opponent wins against a green tank that stands still
  ASSERT_EQ(t.Shown(), Names{"frmSplash1"});
  t.Button(t.game.frmSplash1->Command1);
  EXPECT_TRUE(t.game.Form2->Option1->Value);
  EXPECT_FALSE(t.game.Form2->Option2->Value);
}

TEST(Opponent, FirstTickOfABattleDrivesLeftWithoutFiring) {
  for (int level = 0; level < 3; ++level) {
    Session s;
    BattleAt(s, level);
    s.Ticks(1);
    EXPECT_EQ(s.game.keyleft2, -1);
    EXPECT_EQ(s.game.keyright2, 0);
    EXPECT_EQ(s.game.keyfire2, 0);
  }
}

TEST(Opponent, EveryLevelDestroysAGreenTankThatStandsStill) {
  for (int level = 0; level < 3; ++level) {
    Session s;
    BattleAt(s, level);
    int ticks = 0;
    while (s.game.Form1.Exists() && ticks < 3000) s.Ticks(1), ++ticks;
    EXPECT_EQ(s.Shown(), Names{"frmSplash1"}) << "level " << level;
    EXPECT_LT(ticks, 200) << "level " << level;
  }
}

// A green player who keeps the red tank in its shell's columns and fires
// whenever its last shell has gone.
TEST(Opponent, AGreenPlayerWhoKeepsTheOpponentInItsColumnsWins) {
  for (int level = 0; level < 3; ++level) {
    Session s;
    BattleAt(s, level);
    for (int tick = 0; tick < 5000 && s.game.Form1.Exists(); ++tick) {
      game::Form1& f = s.Field();
      const float k = f.tank1.Left + 20 - f.tank2.Left;  // our column in the red tank
      s.Release(Left), s.Release(Right), s.Release(Up);
      if (k < 10) s.Press(Left);
      if (k > 30) s.Press(Right);
      if (k >= 1 && k <= 39 && !f.patron1.Visible) s.Press(Up);
      s.Ticks(1);
    }
    EXPECT_EQ(s.Windows().front(), "frmSplash") << "level " << level;
  }
}

TEST(Opponent, TheRedKeysStillActBesideTheOpponent) {
  Session s;
  Battle(s, {true, false, false});
  game::Form1& f = s.Field();
  s.Ticks(1);  // far apart: the opponent drives left
  // Within 20 px and off the easy fire set: the opponent leaves keyfire2 alone.
  f.tank1.Left = 99, f.tank2.Left = 100;
  s.Ticks(1);
  s.Press(W);
  s.Ticks(1);
  EXPECT_TRUE(s.TimerOn("boom21"));
  // The opponent drives left; a key-up of A stops it, as nothing rewrites
  // keyleft2 within 20 px.
  EXPECT_EQ(s.game.keyleft2, -1);
  s.Release(A);
  const float at = f.tank2.Left;
  s.Ticks(2);
  EXPECT_EQ(f.tank2.Left, at);
  s.Press(D);
  s.Ticks(1);
  EXPECT_EQ(f.tank2.Left, at + 3);
}

}  // namespace
