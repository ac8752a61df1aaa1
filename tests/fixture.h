// A program run headless: the virtual clock, a recording sound, and the
// player's hands (keys, menu items, buttons, typing).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editions/editions.h"
#include "game/form1.h"
#include "game/form2.h"
#include "game/game.h"
#include "game/splash.h"
#include "platform/runtime.h"

namespace testing_support {

class RecordingSound : public platform::Sound {
 public:
  bool PlayAsync(const std::string& path) override {
    played.push_back(path);
    return true;
  }
  std::vector<std::string> played;
};

inline constexpr const char* kFolder = "/opt/drevon kaltis";

inline std::string Wave(const std::string& name) { return std::string(kFolder) + "/" + name; }

class Session {
 public:
  explicit Session(const game::Edition& edition = editions::Single()) : game(rt, edition) {}

  // The program starts: the intro window opens.
  void Start() { game.Start(); }
  // Started and past the intro: the start menu is open. Bounded: an intro
  // that never closes must not hang the test.
  void ToStartMenu() {
    Start();
    for (int i = 0; i < 1000 && !game.Form2.Exists() && !rt.Ended(); ++i) rt.Tick();
  }
  // Past the start menu: a battle field is open with the default names.
  void ToBattle() {
    ToStartMenu();
    Menu(game.Form2->news);
  }

  void Press(int key, int shift = 0) { rt.KeyDown(key, shift); }
  void Release(int key) { rt.KeyUp(key); }
  void Tap(int key) {
    Press(key);
    Release(key);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) rt.Tick();
  }
  void Menu(platform::MenuItem& item) { rt.Click(item); }
  void Button(platform::CommandButton& button) { rt.Click(button); }
  void Type(platform::TextBox& box, const std::string& text) { rt.Edit(box, text); }

  game::Form1& Field() { return *game.Form1.Get(); }

  // Class names of the windows that exist, in creation order.
  std::vector<std::string> Windows() const {
    std::vector<std::string> names;
    for (const platform::Window* w : rt.Windows()) names.push_back(w->ClassName);
    return names;
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> names;
    for (const platform::Window* w : rt.Windows())
      if (w->Visible()) names.push_back(w->ClassName);
    return names;
  }
  bool TimerOn(const char* name) {
    auto* t = dynamic_cast<platform::Timer*>(Field().Find(name));
    return t && t->Enabled;
  }
  std::array<std::int16_t, 6> Flags() const {
    return {game.keyleft1, game.keyright1, game.keyfire1,
            game.keyfire2, game.keyleft2,  game.keyright2};
  }

  RecordingSound sound;
  platform::Runtime rt{sound, kFolder};
  game::Game game;
};

}  // namespace testing_support
