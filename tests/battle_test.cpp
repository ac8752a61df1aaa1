// Shells, hits, explosions and the end of a battle.
#include <gtest/gtest.h>

#include "fixture.h"

namespace {

using game::vk::A;
using game::vk::D;
using game::vk::Left;
using game::vk::Right;
using game::vk::Up;
using game::vk::W;
using testing_support::Session;
using testing_support::Wave;
using Names = std::vector<std::string>;

// The mechanics are the same in every program; the two-player one has no
// opponent to move the red tank meanwhile.
const game::Edition& TwoPlayer() { return editions::DrevonKaltis3(); }

// Holds a key for whole movement ticks.
void Hold(Session& s, int key, int ticks) {
  s.Press(key);
  s.Ticks(ticks);
  s.Release(key);
}

// One shot: the fire key is down for exactly one movement tick.
void Fire(Session& s, int key) { Hold(s, key, 1); }

TEST(Flight, GreenShellClimbsThirtyPixelsAndStopsPastTheTop) {
  Session s(TwoPlayer());
  s.ToBattle();
  Fire(s, Up);
  s.Ticks(1);  // the launch
  game::Form1& f = s.Field();
  EXPECT_EQ(f.patron1.Top, 416);
  EXPECT_EQ(f.patron1.Left, 20);
  EXPECT_TRUE(f.patron1.Visible);
  std::vector<float> tops;
  for (int i = 0; i < 100 && s.TimerOn("boom12"); ++i) {
    s.Ticks(1);
    tops.push_back(f.patron1.Top);
    if (f.patron1.Top > -34) {
      EXPECT_TRUE(f.patron1.Visible) << f.patron1.Top;
    }
  }
  EXPECT_EQ(tops, (std::vector<float>{386, 356, 326, 296, 266, 236, 206, 176, 146, 116, 86, 56, 26,
                                      -4, -34}));
  EXPECT_FALSE(f.patron1.Visible);
}

TEST(Flight, RedShellFallsThirtyPixelsAndStopsPastTheBottom) {
  Session s(TwoPlayer());
  s.ToBattle();
  Fire(s, W);
  s.Ticks(1);
  game::Form1& f = s.Field();
  EXPECT_EQ(f.patron2.Top, 80);
  EXPECT_EQ(f.patron2.Left, 228);
  std::vector<float> tops;
  for (int i = 0; i < 100 && s.TimerOn("boom22"); ++i) {
    s.Ticks(1);
    tops.push_back(f.patron2.Top);
  }
  EXPECT_EQ(tops, (std::vector<float>{110, 140, 170, 200, 230, 260, 290, 320, 350, 380, 410, 440,
                                      470, 500}));
  EXPECT_FALSE(f.patron2.Visible);
  EXPECT_EQ(s.game.keyfire2, 0);  // cleared by the first flight tick
}

TEST(Flight, ThresholdsAreStrict) {
  Session s(TwoPlayer());
  s.ToBattle();
  game::Form1& f = s.Field();
  f.patron1.Top = 10, f.patron1.Visible = true, f.boom12.Enabled = true;
  f.patron2.Top = 466, f.patron2.Visible = true, f.boom22.Enabled = true;
  s.Ticks(1);
  EXPECT_EQ(f.patron1.Top, -20);
  EXPECT_EQ(f.patron2.Top, 496);
  EXPECT_TRUE(f.patron1.Visible && f.patron2.Visible);
  EXPECT_TRUE(s.TimerOn("boom12") && s.TimerOn("boom22"));
}

TEST(Flight, ColumnTestMatchesWholeOffsetsZeroToThirtyNine) {
  const struct {
    float offset;
    bool match;
  } cases[] = {{0, true}, {1, true}, {39, true}, {40, false}, {-1, false}, {0.5f, false}};
  for (const auto& c : cases) {
    Session s(TwoPlayer());
    s.ToBattle();
    game::Form1& f = s.Field();
    // Both shells far from the tanks vertically: the column test ignores Top.
    f.patron1.Left = f.tank2.Left + c.offset, f.patron1.Top = 300, f.boom12.Enabled = true;
    f.patron2.Left = f.tank1.Left + c.offset, f.patron2.Top = 100, f.boom22.Enabled = true;
    s.Ticks(1);
    EXPECT_EQ(s.TimerOn("tank2kill"), c.match) << c.offset;
    EXPECT_EQ(s.TimerOn("tank1kill"), c.match) << c.offset;
  }
}

TEST(Confirmation, ShellLeftOfTheTankOrPastColumn39Cancels) {
  const struct {
    float d;
    bool confirmationOn, hitOn;
  } cases[] = {{-3, false, false}, {-1, false, false}, {0, true, false}, {1, true, true},
               {21, true, true},   {39, true, true},   {40, false, false}, {48, false, false}};
  for (const auto& c : cases) {
    Session s(TwoPlayer());
    s.ToBattle();
    game::Form1& f = s.Field();
    // Shells level with nothing: no hit can be drawn, only the switches move.
    f.patron1.Left = f.tank2.Left + c.d, f.patron1.Top = 300;
    f.patron2.Left = f.tank1.Left + c.d, f.patron2.Top = 0;
    f.tank2kill.Enabled = true;
    f.tank1kill.Enabled = true;
    s.Ticks(1);
    EXPECT_EQ(s.TimerOn("tank2kill"), c.confirmationOn) << c.d;
    EXPECT_EQ(s.TimerOn("tank2kill2"), c.hitOn) << c.d;
    EXPECT_EQ(s.TimerOn("tank1kill"), c.confirmationOn) << c.d;
    EXPECT_EQ(s.TimerOn("tank2kill22"), c.hitOn) << c.d;
  }
}

TEST(Explosion, HitConditionsAreStrict) {
  // (shell top relative to the edge it must pass, hit?)
  const struct {
    float beyond;
    bool hit;
  } cases[] = {{0, false}, {1, true}};
  for (const auto& c : cases) {
    Session s(TwoPlayer());
    s.ToBattle();
    game::Form1& f = s.Field();
    f.patron1.Top = f.tank2.Top + 80 - c.beyond;
    f.patron2.Top = f.tank1.Top + c.beyond;
    f.tank2kill2.Enabled = true;
    f.tank2kill22.Enabled = true;
    s.Ticks(1);
    EXPECT_EQ(f.tank2.Picture == f.boomka.Picture, c.hit) << c.beyond;
    EXPECT_EQ(f.tank1.Picture == f.boomka.Picture, c.hit) << c.beyond;
    EXPECT_EQ(s.TimerOn("redkill"), c.hit);
    EXPECT_EQ(s.TimerOn("greenkill"), c.hit);
  }
}

TEST(Explosion, RedShellFromTheDesignRowHitsTheGreenTankAt440) {
  Session s(TwoPlayer());
  s.ToBattle();
  Hold(s, A, 69);  // red tank from 208 to 1: its shell lands at column 21
  game::Form1& f = s.Field();
  ASSERT_EQ(f.tank2.Left, 1);
  Fire(s, W);
  s.Ticks(1);  // launch at 80
  for (int i = 0; i < 20 && f.patron2.Top < 440; ++i) {
    EXPECT_NE(f.tank1.Picture, f.boomka.Picture) << f.patron2.Top;
    s.Ticks(1);
  }
  ASSERT_EQ(f.patron2.Top, 440);
  // The hit timer stands before the flight in the default order: the hit is
  // drawn at the next tick, on the shell at 440; the movement tick that
  // follows in the same tick already takes the tank 3 px back towards the field.
  s.sound.played.clear();
  s.Ticks(1);
  EXPECT_EQ(f.tank1.Picture, f.boomka.Picture);
  EXPECT_EQ(f.tank1.Width(), 146);
  EXPECT_EQ(f.tank1.Height(), 197);
  EXPECT_EQ(f.tank1.Left, -37 + 3);
  EXPECT_EQ(f.tank1.Top, 346);
  EXPECT_TRUE(s.TimerOn("greenkill"));
  EXPECT_EQ(s.sound.played, Names{Wave("boom.wav")});
  // 100 ms after the first hit tick the battle field closes.
  s.Ticks(6);
  EXPECT_TRUE(s.game.Form1.Exists());
  s.Ticks(1);
  EXPECT_FALSE(s.game.Form1.Exists());
  EXPECT_EQ(s.Shown(), Names{"frmSplash1"});
  EXPECT_EQ(s.game.frmSplash1->Label1.Caption,
            " Красный одержал победу! К сожалению убит  Зеленый!");
}

// The green tank under the red one: its shell flies up the red tank's columns.
void AimedGreenShot(Session& s) {
  Hold(s, Right, 63);  // to Left 189: the shell's column 209 is k = 1 of the red tank
  Fire(s, Up);
}

TEST(Explosion, AimedGreenShotDestroysTheRedTankAndEndsTheBattle) {
  Session s(TwoPlayer());
  s.ToBattle();
  AimedGreenShot(s);
  game::Form1& f = s.Field();
  for (int i = 0; i < 20 && f.tank2.Picture != f.boomka.Picture; ++i) s.Ticks(1);
  ASSERT_EQ(f.tank2.Picture, f.boomka.Picture);
  // All of the hit is drawn on the first hit tick, the move left included.
  EXPECT_EQ(f.tank2.Top, -37);
  EXPECT_EQ(f.tank2.Left, 208 - 70);
  EXPECT_TRUE(s.TimerOn("redkill"));
  EXPECT_EQ(s.sound.played.back(), Wave("boom1.wav"));
  s.Ticks(7);
  EXPECT_EQ(s.Shown(), Names{"frmSplash"});
  EXPECT_EQ(s.game.frmSplash->Label1.Caption,
            " Зеленый одержал победу! К сожалению убит  Красный!");
}

TEST(Explosion, AimedGreenShotWinsInEveryTimerOrder) {
  for (std::uint32_t seed = 0; seed < 24; ++seed) {
    Session s(TwoPlayer());
    s.rt.SetTimerOrder(seed == 0 ? platform::ReversedOrder() : platform::ShuffledOrder(seed));
    s.ToBattle();
    AimedGreenShot(s);
    s.Ticks(40);
    EXPECT_EQ(s.Shown(), Names{"frmSplash"}) << "seed " << seed;
  }
}

TEST(Explosion, TankThatMovesOutOfTheColumnsIsNotHit) {
  Session s(TwoPlayer());
  s.ToBattle();
  Hold(s, A, 69);
  Fire(s, W);           // lands at column 21 of the green tank at 0
  Hold(s, Right, 10);   // the green tank leaves: the shell lies left of it
  s.Ticks(20);
  game::Form1& f = s.Field();
  EXPECT_NE(f.tank1.Picture, f.boomka.Picture);
  EXPECT_FALSE(s.TimerOn("greenkill"));
  EXPECT_EQ(s.Shown(), Names{"Form1"});
}

TEST(Flight, HeldUpKeepsTheGreenShellAtItsTankUntilARedLaunchReleasesIt) {
  Session s(TwoPlayer());
  s.ToBattle();
  game::Form1& f = s.Field();
  s.Press(Up);
  s.Ticks(10);
  // Relaunched at every movement tick: it never gets far from the tank.
  EXPECT_GE(f.patron1.Top, 386);
  s.Press(Right);
  s.Ticks(3);
  s.Release(Right);
  s.Ticks(2);
  EXPECT_EQ(f.patron1.Left, f.tank1.Left + 20);  // the column follows the tank
  Fire(s, W);  // the red launch clears the green tank's fire flag
  s.Ticks(1);
  EXPECT_EQ(s.game.keyfire1, 0);
  s.Ticks(20);
  EXPECT_FALSE(f.patron1.Visible);  // flew its full course
  EXPECT_LT(f.patron1.Top, -20);
  // The next key-down of Up (a repeat) holds it again.
  s.Press(Up);
  s.Ticks(3);
  EXPECT_TRUE(f.patron1.Visible);
  EXPECT_GE(f.patron1.Top, 386);
}

// Both tanks aimed at each other, both shots fired: the draw.
void Draw(Session& s, int greenFirstBy) {
  Hold(s, A, 69);  // red tank to 1: its shell lands at column 21 of the green tank
  // Green at 0 shoots up column 20, which is k = 19 of the red tank at 1.
  if (greenFirstBy >= 0) {
    Fire(s, Up);
    s.Ticks(greenFirstBy);
    Fire(s, W);
  } else {
    Fire(s, W);
    s.Ticks(-greenFirstBy);
    Fire(s, Up);
  }
  s.Ticks(40);
}

TEST(EndOfBattle, DrawLeavesTheDrawWindowAloneWhicheverEndTimerFiresFirst) {
  // Green fires first, both at once, or red first: the hits come within the
  // 100 ms before the first end-of-battle timer fires.
  for (int lead : {3, 0, -3}) {
    Session s;  // the single-player edition; its opponent is switched off below
    s.ToBattle();
    s.Field().bot1->Enabled = false;
    Draw(s, lead);
    EXPECT_EQ(s.Windows(), Names{"frmSplash3"}) << lead;
    s.Button(s.game.frmSplash3->Command1);
    EXPECT_EQ(s.Windows(), Names{"Form2"});
    s.Menu(s.game.Form2->exit);
    EXPECT_TRUE(s.rt.Ended());
  }
}

TEST(EndOfBattle, BothEndTimersDueTogetherTheTimerOrderPicksTheWinWindow) {
  const struct {
    platform::TimerOrder order;
    const char* firstWin;
  } cases[] = {{platform::DesignOrder(), "frmSplash1"},  // greenkill stands first
               {platform::NamedFirst({"redkill"}), "frmSplash"}};
  for (const auto& c : cases) {
    Session s(editions::DrevonKaltis2());  // keeps both windows: shows who won first
    s.rt.SetTimerOrder(c.order);
    s.ToBattle();
    game::Form1& f = s.Field();
    f.patron1.Top = 0, f.patron2.Top = 480;  // both shells inside their targets
    f.tank2kill2.Enabled = true;
    f.tank2kill22.Enabled = true;
    s.Ticks(1);
    ASSERT_TRUE(s.TimerOn("greenkill") && s.TimerOn("redkill"));
    s.Ticks(8);
    EXPECT_EQ(s.Shown(), (Names{c.firstWin, "frmSplash3"}));
  }
}

TEST(EndOfBattle, SwitchingOnAnEndTimerAgainDoesNotPostponeTheEnd) {
  Session s(TwoPlayer());
  s.ToBattle();
  game::Form1& f = s.Field();
  f.patron2.Top = 480;  // stays inside the green tank: a hit at every tick
  f.tank2kill22.Enabled = true;
  s.Ticks(1);
  ASSERT_TRUE(s.TimerOn("greenkill"));
  s.Ticks(6);
  EXPECT_TRUE(s.game.Form1.Exists());
  s.Ticks(1);
  EXPECT_FALSE(s.game.Form1.Exists());
}

TEST(Messages, NamesGoIntoTheMessageUnchanged) {
  const struct {
    std::string green, red, message;
  } cases[] = {
      {" Зеленый", " Красный", " Зеленый одержал победу! К сожалению убит  Красный!"},
      {"", "Боб", " одержал победу! К сожалению убит Боб!"},
      {"Аня", "", "Аня одержал победу! К сожалению убит !"},
  };
  for (const auto& c : cases) {
    Session s(TwoPlayer());
    s.ToStartMenu();
    s.Type(s.game.Form2->Text1, c.green);
    s.Type(s.game.Form2->Text2, c.red);
    s.Menu(s.game.Form2->news);
    AimedGreenShot(s);
    s.Ticks(40);
    ASSERT_EQ(s.Shown(), Names{"frmSplash"});
    EXPECT_EQ(s.game.frmSplash->Label1.Caption, c.message);
  }
}

TEST(AfterBattle, NextBattleStartsFreshWhileAHeldKeyCarriesOver) {
  Session s(TwoPlayer());
  s.ToBattle();
  AimedGreenShot(s);
  s.Press(Left);  // still down when the battle ends
  s.Ticks(40);
  ASSERT_EQ(s.Shown(), Names{"frmSplash"});
  // Released over the win window: the battle field never hears of it.
  s.Release(Left);
  EXPECT_EQ(s.game.keyleft1, -1);
  s.Button(s.game.frmSplash->Command1);
  EXPECT_EQ(s.Windows(), Names{"Form2"});
  EXPECT_EQ(s.game.Form2->Text1.Text, " Зеленый");
  s.Menu(s.game.Form2->news);
  game::Form1& f = s.Field();
  EXPECT_EQ(f.tank1.Left, 0);
  EXPECT_EQ(f.tank2.Left, 208);
  EXPECT_EQ(f.tank2.Top, 0);
  EXPECT_NE(f.tank2.Picture, f.boomka.Picture);
  EXPECT_FALSE(f.patron1.Visible);
  // The green tank still drives left: against the bound it stands at 0.
  s.Press(Right);
  s.Ticks(2);
  EXPECT_EQ(f.tank1.Left, 0);
  s.Release(Right);
  s.Ticks(2);
  EXPECT_EQ(f.tank1.Left, 0);
}

TEST(AfterBattle, NextAndExitEndTheProgramAfterAWin) {
  Session s(TwoPlayer());
  s.ToBattle();
  AimedGreenShot(s);
  s.Ticks(40);
  s.Button(s.game.frmSplash->Command1);
  s.Menu(s.game.Form2->exit);
  EXPECT_TRUE(s.rt.Ended());
}


TEST(Explosion, GreenHitAt440MovesTheTankTo346AndMinus37) {
  Session s(TwoPlayer());
  s.ToBattle();
  game::Form1& f = s.Field();
  f.gotanks.Enabled = false;  // no bound test after the hit
  f.patron2.Top = 440;
  f.tank2kill22.Enabled = true;
  s.Ticks(1);
  EXPECT_EQ(f.tank1.Left, -37);
  EXPECT_EQ(f.tank1.Top, 346);
  // Hit again while the shell still lies below the tank's top edge.
  s.Ticks(1);
  EXPECT_EQ(f.tank1.Left, -74);
  EXPECT_EQ(f.tank1.Top, 276);
}

}  // namespace
