/*
 * Runs the battle field as a chain of timers that switch one another on and off. Key handlers only
 * set flags in the shared game object; the movement timer reads them, moves the tanks and starts a
 * launch timer, which places the shell and hands over to a flight timer. A flight over the enemy's
 * columns starts a confirmation timer, then an explosion timer, then the end-of-battle timer,
 * which shows the result and unloads the window.
 */
#include "game/form1.h"

#include "game/form2.h"
#include "game/opponent.h"
#include "game/splash.h"

namespace game {

using platform::Alignment;
using platform::BorderStyle;
using platform::Color;
using platform::StartUpPosition;

// Returns null in an edition without the computer opponent, so a timer made here may be
// dereferenced only behind the same check, as the constructor does.
std::unique_ptr<platform::Timer> Form1::OpponentTimer(const char* name) {
  if (!game.edition.computerOpponent) return nullptr;
  return std::make_unique<platform::Timer>(*this, name, 1, false);
}

Form1::Form1(Game& g) : platform::Window(g.runtime), game(g) {
  ClassName = "Form1";
  Caption = "Drevon Kaltis - Сражение";
  ClientWidth = 257;
  ClientHeight = 537;
  Picture = BackgroundPicture();
  Border = BorderStyle::Sizable;
  ShowInTaskbar = true;
  Position = StartUpPosition::CenterOwner;

  Label4.Left = 112, Label4.Top = 512, Label4.Width = 25, Label4.Height = 25;
  Label4.Caption = "VS";
  Label4.Align = Alignment::Center;
  Label4.ForeColor = Color{255, 255, 255}, Label4.DefaultForeColor = false;
  text2.Left = 152, text2.Top = 512, text2.Width = 105, text2.Height = 25;
  text2.Caption = "Красный";
  text2.Align = Alignment::Left;
  text2.ForeColor = Color{255, 192, 192}, text2.DefaultForeColor = false;
  text1.Left = 0, text1.Top = 512, text1.Width = 97, text1.Height = 25;
  text1.Caption = "Зеленый";
  text1.Align = Alignment::Right;
  text1.ForeColor = Color{192, 255, 192}, text1.DefaultForeColor = false;
  for (platform::Label* l : {&Label4, &text2, &text1}) l->ButtonTextBackColor = true;
  Label1.Left = 0, Label1.Top = 504, Label1.Width = 273, Label1.Height = 65;
  Label1.BackColor = Color{64, 0, 0};
  // A hidden store for the wreck picture: a hit copies it into the tank, and the draw tests
  // compare the tanks with it.
  boomka.Left = 56, boomka.Top = 160;
  boomka.Picture = ExplosionPicture();
  boomka.Visible = false;
  patron2.Left = 0, patron2.Top = 272, patron2.Width = 9, patron2.Height = 25;
  patron2.FillColor = patron2.BorderColor = Color{255, 128, 128};
  patron2.Visible = false;
  patron1.Left = 0, patron1.Top = 240, patron1.Width = 9, patron1.Height = 25;
  patron1.FillColor = patron1.BorderColor = Color{0, 192, 0};
  patron1.Visible = false;
  tank1.Left = 0, tank1.Top = 416;
  tank1.Picture = GreenTankPicture();
  tank2.Left = 208, tank2.Top = 0;
  tank2.Picture = RedTankPicture();

  if (game.edition.computerOpponent) {
    Load = [this] { Form_Load(); };
    bot1->Tick = [this] { bot1_Timer(); };
    bot2->Tick = [this] { bot2_Timer(); };
    bot3->Tick = [this] { bot3_Timer(); };
  }
  KeyDown = [this](int k, int s) { Form_KeyDown(k, s); };
  KeyUp = [this](int k, int s) { Form_KeyUp(k, s); };
  gotanks.Tick = [this] { gotanks_Timer(); };
  boom11.Tick = [this] { boom11_Timer(); };
  boom12.Tick = [this] { boom12_Timer(); };
  boom21.Tick = [this] { boom21_Timer(); };
  boom22.Tick = [this] { boom22_Timer(); };
  tank2kill.Tick = [this] { tank2kill_Timer(); };
  tank1kill.Tick = [this] { tank1kill_Timer(); };
  tank2kill2.Tick = [this] { tank2kill2_Timer(); };
  tank2kill22.Tick = [this] { tank2kill22_Timer(); };
  if (game.edition.battleEnd == BattleEnd::WithDrawTest) {
    greenkill.Tick = [this] { greenkill_Timer(); };
    redkill.Tick = [this] { redkill_Timer(); };
  } else {
    greenkill.Tick = [this] { greenkill_Timer_WinWindowOnly(); };
    redkill.Tick = [this] { redkill_Timer_WinWindowOnly(); };
  }
}

// ---- level choice ----------------------------------------------------------

void Form1::Form_Load() {
  // Runs inside the start menu's first touch of the battle field, while the
  // start menu still shows the player's choice.
  if (game.Form2->Option1->Value == true) bot1->Enabled = true;
  if (game.Form2->Option2->Value == true) bot2->Enabled = true;
  if (game.Form2->Option3->Value == true) bot3->Enabled = true;
}

// ---- keyboard --------------------------------------------------------------

void Form1::Form_KeyDown(int KeyCode, int /*Shift*/) {
  // -1 means held and 0 released, and the movement timer tests for exactly -1. Flags ending in 1
  // drive the green tank, those ending in 2 the red one.
  if (KeyCode == vk::Up) game.keyfire1 = -1;
  if (KeyCode == vk::Left) game.keyleft1 = -1;
  if (KeyCode == vk::Right) game.keyright1 = -1;
  if (KeyCode == vk::W) game.keyfire2 = -1;
  if (KeyCode == vk::A) game.keyleft2 = -1;
  if (KeyCode == vk::D) game.keyright2 = -1;
}

void Form1::Form_KeyUp(int KeyCode, int /*Shift*/) {
  if (KeyCode == vk::Up) game.keyfire1 = 0;
  if (KeyCode == vk::Left) game.keyleft1 = 0;
  if (KeyCode == vk::Right) game.keyright1 = 0;
  if (KeyCode == vk::W) game.keyfire2 = 0;
  if (KeyCode == vk::A) game.keyleft2 = 0;
  if (KeyCode == vk::D) game.keyright2 = 0;
}

// ---- movement and shot sounds ----------------------------------------------

void Form1::gotanks_Timer() {
  // The sound is asked for at every movement tick that finds the flag set, not once a shot.
  if (game.keyfire1 == -1) game.PlayWave(game.Wave("fire.wav"));
  if (game.keyfire2 == -1) game.PlayWave(game.Wave("fire1.wav"));
  if (game.keyleft1 == -1) tank1.Left = tank1.Left - 3;
  if (game.keyright1 == -1) tank1.Left = tank1.Left + 3;
  if (game.keyleft2 == -1) tank2.Left = tank2.Left - 3;
  if (game.keyright2 == -1) tank2.Left = tank2.Left + 3;
  // The right bound adds 39, not the picture's 49: a tank may stand 10 px
  // past the field's edge.
  if (tank1.Left < 0) tank1.Left = tank1.Left + 3;
  // The bounds run after the moves and take back one step. By keys alone the green tank, starting
  // at 0, stops at 216: a step to 219 gives 258 > 256 and is undone. The red one, starting at 208,
  // stops at 217, where the sum is exactly 256.
  if (tank1.Left + 39 > 256) tank1.Left = tank1.Left - 3;
  if (tank2.Left < 0) tank2.Left = tank2.Left + 3;
  if (tank2.Left + 39 > 256) tank2.Left = tank2.Left - 3;
  if (game.keyfire2 == -1) boom21.Enabled = true;
  // While keyfire1 stays set, each movement tick switches the launch on again, and the launch puts
  // the shell back at the tank. The shell flies off once the flag is cleared.
  if (game.keyfire1 == -1) boom11.Enabled = true;
}

// ---- shells ----------------------------------------------------------------

void Form1::ColumnTest(const platform::Shape& shell, const platform::Image& tank, int from,
                       int to, platform::Timer& action) {
  // Compares columns only, never heights, and can switch the action on but not off. The shell must
  // stand a whole number of pixels from the tank: with the tank at 208, a shell at 220 matches at
  // k = 12, one at 220.5 matches nothing.
  for (int k = from; k <= to; ++k) {
    const float target = tank.Left;
    const float column = shell.Left;
    if (k == 0 ? column == target : column == static_cast<float>(target + k)) action.Enabled = true;
  }
}

void Form1::boom11_Timer() {
  patron1.Top = tank1.Top;
  // Centres the 9 px shell on the 49 px tank: (49 - 9) / 2 = 20.
  patron1.Left = tank1.Left + 20;
  boom11.Enabled = false;
  boom12.Enabled = true;
  patron1.Visible = true;
}

// Launched from a Top of 416, the shell is at -34 after 15 ticks and the flight ends. The column
// test still runs on that last tick.
void Form1::boom12_Timer() {
  patron1.Top = patron1.Top - 30;
  if (patron1.Top < -20) patron1.Visible = false;
  if (patron1.Top < -20) boom12.Enabled = false;
  ColumnTest(patron1, tank2, 0, 39, tank2kill);
}

void Form1::boom21_Timer() {
  // The red tank fires downwards, so its shell starts 80 px below the tank's top.
  patron2.Top = tank2.Top + 80;
  patron2.Left = tank2.Left + 20;
  boom21.Enabled = false;
  boom22.Enabled = true;
  patron2.Visible = true;
  game.keyfire1 = 0;  // the green tank's flag: a red launch frees a held green shell
}

void Form1::boom22_Timer() {
  patron2.Top = patron2.Top + 30;
  if (patron2.Top > 496) patron2.Visible = false;
  if (patron2.Top > 496) boom22.Enabled = false;
  // Cleared at every flight tick, so a red shell is not put back at its tank unless the flag is
  // set anew. The green flight leaves its own flag alone.
  game.keyfire2 = 0;
  ColumnTest(patron2, tank1, 0, 39, tank1kill);
}

// ---- hit confirmation ------------------------------------------------------

void Form1::tank2kill_Timer() {
  // Starts at 1 where the flight test starts at 0, so a shell exactly on the tank's left edge
  // starts this timer but no explosion. The lines below call both timers off once the tank has
  // moved out of the shell's column.
  ColumnTest(patron1, tank2, 1, 39, tank2kill2);
  if (patron1.Left < tank2.Left) tank2kill.Enabled = false;
  if (patron1.Left < tank2.Left) tank2kill2.Enabled = false;
  if (tank2.Left + 39 < patron1.Left) tank2kill.Enabled = false;
  if (tank2.Left + 39 < patron1.Left) tank2kill2.Enabled = false;
}

void Form1::tank1kill_Timer() {
  ColumnTest(patron2, tank1, 1, 39, tank2kill22);
  if (patron2.Left < tank1.Left) tank1kill.Enabled = false;
  if (patron2.Left < tank1.Left) tank2kill22.Enabled = false;
  if (tank1.Left + 39 < patron2.Left) tank1kill.Enabled = false;
  if (tank1.Left + 39 < patron2.Left) tank2kill22.Enabled = false;
}

// ---- explosions ------------------------------------------------------------

void Form1::tank2kill2_Timer() {
  // The hit is judged once, before the tank is lifted: judged again after the
  // lift, an aimed shot would raise the red tank without ever ending the battle.
  const bool hit = tank2.Top + 80 > patron1.Top;
  if (hit) tank2.Picture = boomka.Picture;
  if (hit) tank2.Top = tank2.Top - 37;
  // The shift also ends the chain: a shell 12 px into the tank is now 82 px from its left edge,
  // beyond 39, so the next tank2kill tick stops this timer.
  if (hit) tank2.Left = tank2.Left - 70;
  if (hit) redkill.Enabled = true;
  if (hit) game.PlayWave(game.Wave("boom1.wav"));
}

// Each line tests again, yet all agree: the lift only makes the tank's Top smaller. A shell at 440
// passes against 416 and still passes against 346.
void Form1::tank2kill22_Timer() {
  if (patron2.Top > tank1.Top) tank1.Picture = boomka.Picture;
  if (patron2.Top > tank1.Top) tank1.Top = tank1.Top - 70;
  if (patron2.Top > tank1.Top) tank1.Left = tank1.Left - 37;
  if (patron2.Top > tank1.Top) greenkill.Enabled = true;
  if (patron2.Top > tank1.Top) game.PlayWave(game.Wave("boom.wav"));
}

// ---- end of a battle -------------------------------------------------------

void Form1::greenkill_Timer() {
  // The win window is shown even in a draw, and the draw window follows if the red tank is a wreck
  // too. Unload comes last because the test reads this window's pictures.
  game.frmSplash1.Show();
  if (tank2.Picture == boomka.Picture) game.frmSplash3.Show();
  Unload();
}

// The mirror case: the red tank was hit, and a green wreck makes it a draw.
void Form1::redkill_Timer() {
  game.frmSplash.Show();
  if (tank1.Picture == boomka.Picture) game.frmSplash3.Show();
  Unload();
}

// ---- the computer opponent -------------------------------------------------

void Form1::bot1_Timer() { RunOpponent(EasyLevel(), *this, game); }
// The three handlers differ only in the level they pass on; Form_Load enables them by the start
// menu's choice.
void Form1::bot2_Timer() { RunOpponent(MediumLevel(), *this, game); }
void Form1::bot3_Timer() { RunOpponent(HardLevel(), *this, game); }

}  // namespace game
