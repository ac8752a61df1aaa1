// The intro window and the windows that close a battle.
#pragma once

#include "game/game.h"
#include "platform/controls.h"
#include "platform/window.h"

namespace game {

class frmSplash2 : public platform::Window {
  Game& game;

 public:
  explicit frmSplash2(Game& game);
  platform::Timer Timer1;
  platform::Label Label3{*this, "Label3"};
  platform::Label Label1{*this, "Label1"};
  platform::Label Label2{*this, "Label2"};

 private:
  void Timer1_Timer();
};

// The design the win and draw windows share: a wrapped message with the
// button "Далее" over its lower right corner.
class ResultWindow : public platform::Window {
 public:
  ResultWindow(Game& game, const char* className, const char* caption, int clientHeight,
               platform::StartUpPosition position);
  platform::CommandButton Command1{*this, "Command1"};
  platform::Label Label1{*this, "Label1"};
};

// The green player wins.
class frmSplash : public ResultWindow {
  Game& game;

 public:
  explicit frmSplash(Game& game);
  platform::Timer Timer2{*this, "Timer2", 1, true};

 private:
  void Form_Load();
  void Timer2_Timer();
  void Command1_Click();
};

// The red player wins.
class frmSplash1 : public ResultWindow {
  Game& game;

 public:
  explicit frmSplash1(Game& game);
  platform::Timer Timer1{*this, "Timer1", 1, true};

 private:
  void Form_Load();
  void Timer1_Timer();
  // "Drevon Kaltis" and "DrevonKaltis": a draw told by the tanks' pictures.
  void Timer1_Timer_DrawByPictures();
  void Command1_Click();
};

// Both tanks were destroyed.
class frmSplash3 : public ResultWindow {
  Game& game;

 public:
  explicit frmSplash3(Game& game);
  platform::Timer Timer2{*this, "Timer2", 1, true};  // has no handler

 private:
  void Command1_Click();
};

// Between the winner's and the loser's name in a win window's message.
inline constexpr const char* kWinPiece = " одержал победу! К сожалению убит ";

}  // namespace game
