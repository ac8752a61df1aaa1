// One running program: its edition, the key-state flags, the sound routine
// and the one instance of each of its window classes.
#pragma once

#include <string>

#include "game/edition.h"
#include "game/module1.h"
#include "game/module3.h"
#include "platform/runtime.h"

namespace game {

class Form1;
class Form2;
class frmSplash;
class frmSplash1;
class frmSplash2;
class frmSplash3;

class Game : public Module1, public Module3 {
 public:
  Game(platform::Runtime& runtime, const Edition& edition);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Start-up: the intro window is shown, and no other window.
  void Start();

  // The program's folder followed by a sound file's name.
  std::string Wave(const std::string& fileName) const;

  platform::Runtime& runtime;
  const Edition& edition;

  platform::WindowRef<game::Form1> Form1;
  platform::WindowRef<game::Form2> Form2;
  platform::WindowRef<game::frmSplash> frmSplash;
  platform::WindowRef<game::frmSplash1> frmSplash1;
  platform::WindowRef<game::frmSplash2> frmSplash2;
  platform::WindowRef<game::frmSplash3> frmSplash3;  // absent in "Drevon Kaltis"
};

// The game's pictures, by resource name and size. Each window loads its own
// from its design, as a window created anew starts from its design.
platform::PictureHandle BackgroundPicture();  // 800 x 600
platform::PictureHandle GreenTankPicture();   // 49 x 80, transparent colour
platform::PictureHandle RedTankPicture();     // 49 x 80, transparent colour
platform::PictureHandle ExplosionPicture();   // 146 x 197, transparent colour

}  // namespace game
