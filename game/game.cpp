/*
 * Ties one run of the program together: each window gets a factory that builds it on this game,
 * Start hands the run time the action that shows the intro, and small helpers supply sound paths
 * and pictures.
 */
#include "game/game.h"

#include "game/form1.h"
#include "game/form2.h"
#include "game/splash.h"

namespace game {

namespace {
template <class W>
typename platform::WindowRef<W>::Factory Make(Game& g) {
  // Holds the game by reference, so the factory must not be called once the game is gone.
  return [&g] { return std::make_unique<W>(g); };
}
}  // namespace

Game::Game(platform::Runtime& rt, const Edition& ed)
    : Module3(rt.Audio()),
      runtime(rt),
      edition(ed),
      Form1(rt, Make<game::Form1>(*this)),
      Form2(rt, Make<game::Form2>(*this)),
      frmSplash(rt, Make<game::frmSplash>(*this)),
      frmSplash1(rt, Make<game::frmSplash1>(*this)),
      frmSplash2(rt, Make<game::frmSplash2>(*this)),
      frmSplash3(rt, ed.drawWindow ? Make<game::frmSplash3>(*this) : nullptr) {}

// Defaulted here because the header only forward-declares the window classes, which are complete
// in this file.
Game::~Game() = default;

void Game::Start() {
  runtime.Start([this] { frmSplash2.Show(); });
}

std::string Game::Wave(const std::string& fileName) const {
  return runtime.Path() + platform::kPathSeparator + fileName;
}

platform::PictureHandle BackgroundPicture() {
  return platform::LoadPicture("background.png", 800, 600, false);
}
platform::PictureHandle GreenTankPicture() {
  return platform::LoadPicture("tank_green.png", 49, 80, true);
}
platform::PictureHandle RedTankPicture() {
  return platform::LoadPicture("tank_red.png", 49, 80, true);
}
platform::PictureHandle ExplosionPicture() {
  return platform::LoadPicture("boom.png", 146, 197, true);
}

}  // namespace game
