// The battle field.
#pragma once

#include <memory>
#include <vector>

#include "game/game.h"
#include "platform/controls.h"
#include "platform/window.h"

namespace game {

class Form1 : public platform::Window {
  Game& game;

 public:
  explicit Form1(Game& game);

  // Controls in design order, the frontmost first. The opponent timers exist
  // only in the single-player edition.
  std::unique_ptr<platform::Timer> bot1 = OpponentTimer("bot1");
  std::unique_ptr<platform::Timer> bot2 = OpponentTimer("bot2");
  std::unique_ptr<platform::Timer> bot3 = OpponentTimer("bot3");
  platform::Timer greenkill{*this, "greenkill", 100, false};
  platform::Timer redkill{*this, "redkill", 100, false};
  platform::Timer tank2kill{*this, "tank2kill", 1, false};
  platform::Timer tank1kill{*this, "tank1kill", 1, false};
  platform::Timer tank2kill2{*this, "tank2kill2", 1, false};
  platform::Timer tank2kill22{*this, "tank2kill22", 1, false};
  platform::Timer boom22{*this, "boom22", 1, false};
  platform::Timer boom21{*this, "boom21", 1, false};
  platform::Timer boom12{*this, "boom12", 1, false};
  platform::Timer boom11{*this, "boom11", 1, false};
  platform::Timer gotanks{*this, "gotanks", 15, true};
  platform::Label Label4{*this, "Label4"};
  platform::Label text2{*this, "text2"};
  platform::Label text1{*this, "text1"};
  platform::Label Label1{*this, "Label1"};
  platform::Image boomka{*this, "boomka"};
  platform::Shape patron2{*this, "patron2"};
  platform::Shape patron1{*this, "patron1"};
  platform::Image tank1{*this, "tank1"};
  platform::Image tank2{*this, "tank2"};

 private:
  std::unique_ptr<platform::Timer> OpponentTimer(const char* name);
  // Switches `action` on for each k in [from, to] at which the shell's left
  // edge lies k pixels right of the tank's.
  void ColumnTest(const platform::Shape& shell, const platform::Image& tank, int from, int to,
                  platform::Timer& action);

  void Form_Load();
  void Form_KeyDown(int KeyCode, int Shift);
  void Form_KeyUp(int KeyCode, int Shift);
  void gotanks_Timer();
  void boom11_Timer();
  void boom12_Timer();
  void boom21_Timer();
  void boom22_Timer();
  void tank2kill_Timer();
  void tank1kill_Timer();
  void tank2kill2_Timer();
  void tank2kill22_Timer();
  void greenkill_Timer();
  void redkill_Timer();
  // "Drevon Kaltis" ends a battle without the draw test.
  void greenkill_Timer_WinWindowOnly();
  void redkill_Timer_WinWindowOnly();
  void bot1_Timer();
  void bot2_Timer();
  void bot3_Timer();
};

}  // namespace game
