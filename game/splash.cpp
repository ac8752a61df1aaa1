/*
 * Opens the program with a timed intro and ends a battle with a window telling the result. The
 * intro's timer closes it and brings up the start menu; the button in each result window leads
 * back to that same menu. The two win windows take the players' names from the battle field as
 * they load, and a timer tick can close them in favour of the draw window. ResultWindow holds the
 * shared layout, while its subclasses attach the handlers.
 */
#include "game/splash.h"

#include "game/form1.h"
#include "game/form2.h"

namespace game {

using platform::BorderStyle;
using platform::Color;
using platform::Font;
using platform::StartUpPosition;

// ---- the intro -------------------------------------------------------------

frmSplash2::frmSplash2(Game& g)
    : platform::Window(g.runtime), game(g), Timer1(*this, "Timer1", g.edition.introInterval, true) {
  ClassName = "frmSplash2";
  Caption = "Drevon Kaltis - Velmora Present";
  ClientWidth = 292;
  ClientHeight = 118;
  BackColor = Color{255, 224, 192};
  DefaultBackColor = false;
  Border = BorderStyle::FixedDialog;
  ControlBox = false;
  ShowInTaskbar = false;
  Position = StartUpPosition::CenterScreen;

  const Font title{"Century Gothic", 36, true, true};
  Label3.Left = 168, Label3.Top = 48, Label3.Width = 145, Label3.Height = 73;
  Label3.Caption = "Kaltis";
  Label3.TextFont = title;
  Label3.ForeColor = Color{255, 0, 0}, Label3.DefaultForeColor = false;
  Label1.Left = 8, Label1.Top = 48, Label1.Width = 241, Label1.Height = 65;
  Label1.Caption = "Drevon";
  Label1.TextFont = title;
  Label1.ForeColor = Color{255, 0, 0}, Label1.DefaultForeColor = false;
  Label2.Left = 16, Label2.Top = 8, Label2.Width = 273, Label2.Height = 65;
  Label2.Caption = "Velmora present";
  Label2.TextFont = Font{"Century Gothic", 24, true, true};
  // Labels are opaque by default, so they take the window's colour to blend in with it.
  for (platform::Label* l : {&Label3, &Label1, &Label2}) l->BackColor = BackColor;

  Timer1.Tick = [this] { Timer1_Timer(); };
}

void frmSplash2::Timer1_Timer() {
  Unload();
  game.Form2.Show();
}

// ---- result windows --------------------------------------------------------

ResultWindow::ResultWindow(Game& g, const char* className, const char* caption,
                           int clientHeight, StartUpPosition position)
    : platform::Window(g.runtime) {
  ClassName = className;
  Caption = caption;
  ClientWidth = 261;
  ClientHeight = clientHeight;
  BackColor = Color{255, 224, 192};
  DefaultBackColor = false;
  Border = BorderStyle::FixedDialog;
  ControlBox = false;
  ShowInTaskbar = false;
  Position = position;

  // Click is left to the subclass. The button spans 112 to 137 px down and the label 8 to 129, so
  // they share 17 px of height.
  Command1.Left = 176, Command1.Top = 112, Command1.Width = 81, Command1.Height = 25;
  Command1.Caption = "Далее";
  Label1.Left = 8, Label1.Top = 8, Label1.Width = 241, Label1.Height = 121;
  Label1.BackColor = BackColor;
  Label1.WordWrap = true;
}

frmSplash::frmSplash(Game& g)
    : ResultWindow(g, "frmSplash", "Drevon Kaltis - Победа", 142, StartUpPosition::CenterOwner),
      game(g) {
  Load = [this] { Form_Load(); };
  // Timer2 starts enabled either way; without the edition flag it has no handler, and this window
  // does not look for a draw.
  if (game.edition.greenWinTickHandler) Timer2.Tick = [this] { Timer2_Timer(); };
  Command1.Click = [this] { Command1_Click(); };
}

void frmSplash::Form_Load() {
  // The names live only in the battle field's labels, which still exist here.
  const std::string winner = game.Form1->text1.Caption;
  const std::string loser = game.Form1->text2.Caption;
  // With the names the menu starts with, the message reads " Зеленый одержал победу! К сожалению
  // убит  Красный!".
  Label1.Caption = winner + kWinPiece + loser + "!";
}

void frmSplash::Timer2_Timer() {
  // After a draw only the draw window stays on screen.
  if (game.frmSplash3.Visible()) Unload();
  // The first tick that finds no draw window ends the watch, so a draw window opened later no
  // longer closes this one.
  if (!game.frmSplash3.Visible()) Timer2.Enabled = false;
}

void frmSplash::Command1_Click() {
  game.Form2.Show();
  Unload();
}

frmSplash1::frmSplash1(Game& g)
    : ResultWindow(g, "frmSplash1", "Drevon Kaltis - Победа", 142, StartUpPosition::CenterOwner),
      game(g) {
  Load = [this] { Form_Load(); };
  if (game.edition.redWinTick == RedWinTick::ClosesOnDrawWindow)
    Timer1.Tick = [this] { Timer1_Timer(); };
  else
    Timer1.Tick = [this] { Timer1_Timer_DrawByPictures(); };
  Command1.Click = [this] { Command1_Click(); };
}

void frmSplash1::Form_Load() {
  // Mirrors the green player's window: text2 holds the red player's name, which comes first here
  // as the winner's.
  const std::string winner = game.Form1->text2.Caption;
  const std::string loser = game.Form1->text1.Caption;
  Label1.Caption = winner + kWinPiece + loser + "!";
}

void frmSplash1::Timer1_Timer() {
  if (game.frmSplash3.Visible()) Unload();
  if (!game.frmSplash3.Visible()) Timer1.Enabled = false;
}

void frmSplash1::Command1_Click() {
  game.Form2.Show();
  Unload();
}

frmSplash3::frmSplash3(Game& g)
    : ResultWindow(g, "frmSplash3", "Drevon Kaltis - Ничья", 145, StartUpPosition::CenterScreen),
      game(g) {
  // The text uses no player names, so this window needs no load handler and does not read the
  // battle field.
  Label1.Caption = "Ничья: оба танка (красный и зеленый) были уничтожены. К сожалению погибли все!";
  Command1.Click = [this] { Command1_Click(); };
}

void frmSplash3::Command1_Click() {
  game.Form2.Show();
  Unload();
}

}  // namespace game
