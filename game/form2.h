// The start menu.
#pragma once

#include <memory>

#include "game/game.h"
#include "platform/controls.h"
#include "platform/window.h"

namespace game {

class Form2 : public platform::Window {
  Game& game;

 public:
  explicit Form2(Game& game);

  // Controls in design order, the frontmost first. The level buttons and
  // Timer1 exist only in the single-player edition.
  std::unique_ptr<platform::OptionButton> Option3 = LevelButton("Option3");
  std::unique_ptr<platform::OptionButton> Option2 = LevelButton("Option2");
  std::unique_ptr<platform::OptionButton> Option1 = LevelButton("Option1");
  std::unique_ptr<platform::Timer> Timer1 = StartMenuTimer();
  platform::TextBox Text2{*this, "Text2"};
  platform::TextBox Text1{*this, "Text1"};
  platform::MenuItem news{*this, "news", "Начало"};
  platform::MenuItem exit{*this, "exit", "Выход"};

 private:
  std::unique_ptr<platform::OptionButton> LevelButton(const char* name);
  std::unique_ptr<platform::Timer> StartMenuTimer();
  void news_Click();
  void exit_Click();
};

}  // namespace game
