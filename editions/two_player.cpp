// The handlers that only the two-player programs have.
#include "game/form1.h"
#include "game/splash.h"

namespace game {

// "Drevon Kaltis" has no draw window: a battle ends with the win window of
// the end-of-battle timer that fires first.
void Form1::greenkill_Timer_WinWindowOnly() {
  game.frmSplash1.Show();
  Unload();
}

void Form1::redkill_Timer_WinWindowOnly() {
  game.frmSplash.Show();
  Unload();
}

// "Drevon Kaltis" and "DrevonKaltis": a draw is told by the battle field's
// two wrecks. Asking creates nothing: with no battle field there is no draw.
void frmSplash1::Timer1_Timer_DrawByPictures() {
  const game::Form1* field = game.Form1.Get();
  const bool draw = field != nullptr && field->tank1.Picture == field->boomka.Picture &&
                    field->tank2.Picture == field->boomka.Picture;
  if (draw) Unload();
  if (!draw) Timer1.Enabled = false;
}

}  // namespace game
