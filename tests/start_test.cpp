// Start-up, the start menu, keys and movement.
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

// The start menu's slot is filled by the intro's tick, so the menu is read only after Ticks(1).
// The list of shown windows is compared whole, so an intro still on screen beside the menu would
// fail too.
TEST(StartUp, IntroLastsOneTickThenTheStartMenuOpensWithItsDesign) {
  Session s;
  s.Start();
  EXPECT_EQ(s.Shown(), Names{"frmSplash2"});
  s.Ticks(1);
  EXPECT_EQ(s.Shown(), Names{"Form2"});
  game::Form2& menu = *s.game.Form2.Get();
  EXPECT_EQ(menu.Text1.Text, " Зеленый");
  EXPECT_EQ(menu.Text2.Text, " Красный");
  EXPECT_TRUE(menu.Option1->Value);
  EXPECT_FALSE(menu.Option2->Value);
  EXPECT_FALSE(menu.Option3->Value);
  EXPECT_EQ(menu.ClientHeight, 165);
}

TEST(StartUp, ExitStraightAfterTheStartEndsTheProgram) {
  Session s;
  s.ToStartMenu();
  s.Menu(s.game.Form2->exit);
  EXPECT_TRUE(s.rt.Ended());
  EXPECT_TRUE(s.Windows().empty());
}

TEST(StartUp, CloseButtonOfStartMenuOrBattleFieldEndsTheProgram) {
  Session menu;
  menu.ToStartMenu();
  menu.rt.CloseButton(*menu.game.Form2.Get());
  EXPECT_TRUE(menu.rt.Ended());

  // An ended program cannot go on to a battle, so the second window gets a session of its own.
  Session battle;
  battle.ToBattle();
  battle.Ticks(5);
  battle.rt.CloseButton(battle.Field());
  EXPECT_TRUE(battle.rt.Ended());
}

TEST(StartUp, NamesAreCopiedAsTheyStand) {
  const std::string longName(5000, 'x');
  const struct {
    std::string green, red;
  } cases[] = {
      {" Зеленый", " Красный"},  // the defaults, leading blank kept
      {"", "  two  blanks  "},
      {longName, "Ж"},
  };
  // Each case starts a fresh session, because choosing the battle replaces the start menu, and the
  // names must be typed before that.
  for (const auto& c : cases) {
    Session s;
    s.ToStartMenu();
    s.Type(s.game.Form2->Text1, c.green);
    s.Type(s.game.Form2->Text2, c.red);
    s.Menu(s.game.Form2->news);
    EXPECT_EQ(s.Shown(), Names{"Form1"});
    EXPECT_EQ(s.Field().text1.Caption, c.green);
    EXPECT_EQ(s.Field().text2.Caption, c.red);
    EXPECT_EQ(s.Field().text1.Width, 97);  // the label keeps its size
  }
}

TEST(Keys, EachGameKeySetsAndClearsItsOwnFlag) {
  const struct {
    int key;
    std::size_t flag;  // index in Session::Flags()
  } cases[] = {{Left, 0}, {Right, 1}, {Up, 2}, {W, 3}, {A, 4}, {D, 5}};
  for (const auto& c : cases) {
    Session s;
    s.ToBattle();
    s.Press(c.key);
    std::array<std::int16_t, 6> down{};
    // A held key's flag is -1, not 1. Comparing all six values also shows that the other five stay
    // 0.
    down[c.flag] = -1;
    EXPECT_EQ(s.Flags(), down) << c.key;
    s.Press(c.key);  // auto-repeat: another key-down, no key-up between
    EXPECT_EQ(s.Flags(), down) << c.key;
    // A further key-down with Shift held, for each key but Up, must not stop the plain release
    // from clearing the flag.
    s.Press(c.key, game::vk::Up == c.key ? 0 : platform::kShiftMask);
    s.Release(c.key);
    EXPECT_EQ(s.Flags(), (std::array<std::int16_t, 6>{})) << c.key;
  }
  Session other;
  other.ToBattle();
  // Keys outside the six leave every flag at 0.
  other.Tap('Q');
  other.Tap(40);  // Down arrow
  EXPECT_EQ(other.Flags(), (std::array<std::int16_t, 6>{}));
}

TEST(Movement, ThreePixelsPerTickWithinTheBounds) {
  // (key, start Left, Left after one tick held) for both tanks.
  const struct {
    int key;
    bool green;
    float from, to;
  } cases[] = {
      {Left, true, 0, 0},      // -3 is taken back within the tick
      {Left, true, 3, 0},
      {Right, true, 213, 216},
      {Right, true, 216, 216},  // 219 + 39 = 258 > 256
      {A, false, 1, 1},         // -2 taken back
      {A, false, 208, 205},
      {D, false, 214, 217},     // 217 + 39 = 256 is inside
      {D, false, 217, 217},
  };
  for (const auto& c : cases) {
    Session s;
    s.ToBattle();
    // The opponent would drive the red tank: take its timer out of play.
    s.Field().bot1->Enabled = false;
    // A reference, so that setting Left below moves the tank on the field and not a copy.
    platform::Image& tank = c.green ? s.Field().tank1 : s.Field().tank2;
    tank.Left = c.from;
    s.Press(c.key);
    s.Ticks(1);
    EXPECT_EQ(tank.Left, c.to) << c.key << " from " << c.from;
  }
}

TEST(Movement, LeftAndRightTogetherStandStill) {
  Session s;
  s.ToBattle();
  s.Field().bot1->Enabled = false;
  s.Field().tank1.Left = 99;
  s.Field().tank2.Left = 100;
  // Each tick adds 3 and takes 3 away for both tanks. The starts, 99 and 100, lie far from the
  // bounds, so no step is taken back and the sum stays zero.
  for (int k : {Left, Right, A, D}) s.Press(k);
  s.Ticks(4);
  EXPECT_EQ(s.Field().tank1.Left, 99);
  EXPECT_EQ(s.Field().tank2.Left, 100);
}

TEST(Movement, HeldKeyMovesEveryTickFromTheDesignPlaces) {
  Session s;
  s.ToBattle();
  s.Field().bot1->Enabled = false;
  s.Press(Right);
  s.Press(A);
  // Ten ticks of 3 pixels: green goes from 0 to 30, red from 208 to 178.
  s.Ticks(10);
  EXPECT_EQ(s.Field().tank1.Left, 30);
  EXPECT_EQ(s.Field().tank2.Left, 178);
  // More ticks than either tank needs: green reaches 216 after 62 (30 + 186) and red reaches 1
  // after 59 (178 - 177). Each later step, to 219 or -2, is taken back, so both hold their place.
  s.Ticks(100);
  EXPECT_EQ(s.Field().tank1.Left, 216);
  EXPECT_EQ(s.Field().tank2.Left, 1);
}

TEST(Sound, HeldFireKeyRestartsItsShotAtEveryTick) {
  Session s;
  s.ToBattle();
  s.Press(Up);
  s.Ticks(3);
  EXPECT_EQ(s.sound.played,
            (Names{Wave("fire.wav"), Wave("fire.wav"), Wave("fire.wav")}));
  s.Release(Up);
  // Emptied after the release, so the check below sees only sounds begun with the key up.
  s.sound.played.clear();
  s.Ticks(3);
  EXPECT_TRUE(s.sound.played.empty());
}

TEST(Sound, BothFireFlagsPlayGreenThenRedInOneTick) {
  Session s;
  s.ToBattle();
  s.Field().bot1->Enabled = false;
  // Set the flags without a launch tick in between: gotanks plays both.
  s.Press(Up);
  s.Press(W);
  s.Ticks(1);
  // Stops the test before the indexing below if fewer than two sounds were played. Later sounds
  // are allowed, as only the order of the first two matters.
  ASSERT_GE(s.sound.played.size(), 2u);
  EXPECT_EQ(s.sound.played[0], Wave("fire.wav"));
  EXPECT_EQ(s.sound.played[1], Wave("fire1.wav"));
}

TEST(Flags, SurviveFromOneBattleFieldToTheNext) {
  Session s;
  s.ToBattle();
  s.Press(Right);
  s.rt.CloseButton(s.Field());  // ends the program, but the flag stays
  // The flag belongs to the game and not to the window, so it can still be read once the battle
  // field is closed. No key-up came, so it is still -1.
  EXPECT_EQ(s.game.keyright1, -1);
}

}  // namespace
