// The four programs: what each contains and how each ends a battle.
#include <gtest/gtest.h>

#include <set>

#include "fixture.h"

namespace {

using testing_support::Session;
using Names = std::vector<std::string>;

// The two draws differ only in which hit timer is switched on first. The number of an ending is
// also what a failed expectation prints, so DrawRedkillFirst shows as 2.
enum class Ending { GreenWins, RedWins, DrawRedkillFirst, DrawGreenkillFirst };

// Plays the ending by switching on the hit timers with both shells inside
// their targets; a tank hit one tick earlier has its end-of-battle timer
// fire first.
void Play(Session& s, Ending e) {
  // A battle must be open on entry, since Field() dereferences Form1. The reference is not used
  // after the last Ticks, because the ending closes the battle window.
  game::Form1& f = s.Field();
  f.patron1.Top = 0;    // inside the red tank
  f.patron2.Top = 480;  // inside the green tank
  switch (e) {
    case Ending::GreenWins:
      f.tank2kill2.Enabled = true;
      break;
    case Ending::RedWins:
      f.tank2kill22.Enabled = true;
      break;
    case Ending::DrawRedkillFirst:
      f.tank2kill2.Enabled = true;
      // This single tick fixes the order of the two end-of-battle timers. Without it both hits
      // would start together and the two draws could not be told apart.
      s.Ticks(1);
      f.tank2kill22.Enabled = true;
      break;
    case Ending::DrawGreenkillFirst:
      f.tank2kill22.Enabled = true;
      s.Ticks(1);
      f.tank2kill2.Enabled = true;
      break;
  }
  s.Ticks(20);
}

TEST(Editions, HowEachProgramEndsABattle) {
  // Expected windows are those that exist after the ending, in creation order. A draw leaves just
  // the draw window, the first hit's win window followed by the draw window, or that win window
  // alone, depending on the program.
  const struct {
    const game::Edition& edition;
    Names green, red, drawRedFirst, drawGreenFirst;
  } cases[] = {
      {editions::Single(), {"frmSplash"}, {"frmSplash1"}, {"frmSplash3"}, {"frmSplash3"}},
      {editions::DrevonKaltis3(), {"frmSplash"}, {"frmSplash1"}, {"frmSplash3"}, {"frmSplash3"}},
      {editions::DrevonKaltis2(), {"frmSplash"}, {"frmSplash1"}, {"frmSplash", "frmSplash3"},
       {"frmSplash1", "frmSplash3"}},
      {editions::DrevonKaltis1(), {"frmSplash"}, {"frmSplash1"}, {"frmSplash"}, {"frmSplash1"}},
  };
  for (const auto& c : cases) {
    const std::pair<Ending, const Names&> endings[] = {{Ending::GreenWins, c.green},
                                                       {Ending::RedWins, c.red},
                                                       {Ending::DrawRedkillFirst, c.drawRedFirst},
                                                       {Ending::DrawGreenkillFirst, c.drawGreenFirst}};
    for (const auto& [ending, windows] : endings) {
      // Each ending gets a fresh session, as windows left open by one ending would show up in the
      // next one's list.
      Session s(c.edition);
      s.ToBattle();
      // The pointer is null in programs without an opponent, hence the condition. Stopping bot1 is
      // enough because ToBattle leaves the level choice untouched; left running, it would steer
      // the red tank during the ending.
      if (c.edition.computerOpponent) s.Field().bot1->Enabled = false;
      Play(s, ending);
      EXPECT_EQ(s.Windows(), windows) << c.edition.programName << " ending " << int(ending);
    }
  }
}

TEST(Editions, TwoPlayerProgramsHaveNoOpponentAndALongerIntro) {
  for (const game::Edition* e : {&editions::DrevonKaltis1(), &editions::DrevonKaltis2(),
                                 &editions::DrevonKaltis3()}) {
    Session s(*e);
    s.Start();
    // Pins the intro's length to the tick: still shown after 127, replaced by the start menu on
    // the 128th.
    s.Ticks(127);
    EXPECT_EQ(s.Shown(), Names{"frmSplash2"}) << e->programName;
    s.Ticks(1);
    EXPECT_EQ(s.Shown(), Names{"Form2"}) << e->programName;
    game::Form2& menu = *s.game.Form2.Get();
    EXPECT_EQ(menu.ClientHeight, 79);
    EXPECT_FALSE(menu.Option1 || menu.Option2 || menu.Option3 || menu.Timer1);
    // The null pointers above show the buttons were not created; the lookup by name shows that the
    // window does not list one either.
    EXPECT_EQ(menu.Find("Option1"), nullptr);
    s.Menu(menu.news);
    EXPECT_FALSE(s.Field().bot1 || s.Field().bot2 || s.Field().bot3);
    EXPECT_EQ(s.Field().Timers().size(), 11u);
    EXPECT_EQ(s.game.frmSplash3.Present(), e->drawWindow);
    // The red tank answers only the keys.
    s.Ticks(20);
    // An opponent would set keyleft2 on its first tick, so a tank still at 208 after 20 ticks
    // shows that nothing drives it.
    EXPECT_EQ(s.Field().tank2.Left, 208);
  }
  // Pins one program without a draw window, so that the comparison in the loop cannot pass with
  // the flag true everywhere.
  EXPECT_FALSE(editions::DrevonKaltis1().drawWindow);
}

TEST(Editions, VersionRecordsNameEachProgram) {
  for (const game::Edition* e : editions::All()) {
    EXPECT_EQ(e->version.productName, "Drevon Kaltis");
    EXPECT_EQ(e->version.fileVersion, "1.00");
    EXPECT_EQ(e->version.productVersion, "1.00");
    EXPECT_EQ(e->version.internalName, e->programName);
    EXPECT_EQ(e->version.originalFilename, e->programName + ".exe");
  }
  Names names;
  for (const game::Edition* e : editions::All()) names.push_back(e->programName);
  EXPECT_EQ(names, (Names{"Drevon-Kaltis Single", "Drevon Kaltis", "DrevonKaltis", "Drevon-Kaltis"}));
  std::set<std::string> desktop;
  for (const game::Edition* e : editions::All()) desktop.insert(e->desktopId);
  // A set drops duplicates, so a size of four means that no two programs share a desktopId.
  EXPECT_EQ(desktop.size(), 4u);
}

TEST(Editions, AfterARedWinNextThenExitEndsTheProgram) {
  for (const game::Edition* e : {&editions::DrevonKaltis1(), &editions::DrevonKaltis2()}) {
    Session s(*e);
    s.ToBattle();
    Play(s, Ending::RedWins);
    // The red player's win window does not close itself: its timer is off.
    ASSERT_EQ(s.Shown(), Names{"frmSplash1"});
    EXPECT_FALSE(s.game.frmSplash1->Timer1.Enabled);
    // Command1 opens the start menu, which the next line needs, as it dereferences Form2.
    s.Button(s.game.frmSplash1->Command1);
    s.Menu(s.game.Form2->exit);
    EXPECT_TRUE(s.rt.Ended()) << e->programName;
  }
}

TEST(DrevonKaltis2, WindowsLeftOpenAfterADrawLiveThroughTheNextBattle) {
  Session s(editions::DrevonKaltis2());
  s.ToBattle();
  Play(s, Ending::DrawGreenkillFirst);
  ASSERT_EQ(s.Windows(), (Names{"frmSplash1", "frmSplash3"}));
  // "Далее" on the draw window: the start menu opens, only that window closes.
  s.Button(s.game.frmSplash3->Command1);
  EXPECT_EQ(s.Windows(), (Names{"frmSplash1", "Form2"}));
  s.Menu(s.game.Form2->news);
  s.Ticks(5);
  // The id is kept to tell whether the later "Начало" reuses this field or creates another; the
  // class name alone would look the same.
  const std::uint64_t field = s.Field().Id();
  EXPECT_EQ(s.Windows(), (Names{"frmSplash1", "Form1"}));
  // The win window left open shows the start menu beside the running battle.
  s.Button(s.game.frmSplash1->Command1);
  EXPECT_EQ(s.Windows(), (Names{"Form1", "Form2"}));
  s.Type(s.game.Form2->Text1, "Новый");
  s.Menu(s.game.Form2->news);
  EXPECT_EQ(s.Field().Id(), field);  // not created again
  // The field is reused, yet the newly typed name still reaches its caption.
  EXPECT_EQ(s.Field().text1.Caption, "Новый");
  EXPECT_EQ(s.Windows(), (Names{"Form1"}));
}

TEST(DrevonKaltis2, AWinWindowStillOpenComesToTheFrontWithItsEarlierMessage) {
  Session s(editions::DrevonKaltis2());
  s.ToBattle();
  Play(s, Ending::DrawRedkillFirst);
  ASSERT_EQ(s.Windows(), (Names{"frmSplash", "frmSplash3"}));
  // Taken as a copy, since a reference would follow any change to the label and the comparison
  // below could never fail.
  const std::string earlier = s.game.frmSplash->Label1.Caption;
  s.Button(s.game.frmSplash3->Command1);
  s.Type(s.game.Form2->Text1, "Другой");
  s.Menu(s.game.Form2->news);
  Play(s, Ending::GreenWins);
  EXPECT_EQ(s.Windows(), Names{"frmSplash"});
  EXPECT_EQ(s.game.frmSplash->Label1.Caption, earlier);
  // The window list gives creation order, not which window is in front, so the active window is
  // checked separately.
  EXPECT_EQ(s.rt.ActiveWindow(), s.game.frmSplash.Get());
}

}  // namespace
