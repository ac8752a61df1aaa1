// What each of the four programs is built with. The window classes read
// these choices when they are created, so a program holds exactly the
// windows, controls and handlers it is meant to have.
#pragma once

#include <string>

namespace game {

// How the end-of-battle timers end a battle.
enum class BattleEnd {
  WithDrawTest,   // win window, then the draw window when both tanks are hit
  WinWindowOnly,  // the win window alone; the program has no draw window
};

// What the red player's win window does at its first tick.
enum class RedWinTick {
  ClosesOnDrawWindow,  // closes itself when the draw window is shown
  DrawByPictures,      // closes itself when the battle field shows two wrecks
};

struct VersionRecord {
  std::string productName = "Drevon Kaltis";
  std::string fileVersion = "1.00";
  std::string productVersion = "1.00";
  std::string language = "US English";
  std::string internalName;
  std::string originalFilename;
};

struct Edition {
  std::string programName;
  std::string desktopId;  // the desktop entry's file name, without ".desktop"
  // The computer opponent: Form1's bot timers and load handler, and the
  // start menu's level buttons and Timer1.
  bool computerOpponent = false;
  bool drawWindow = true;
  int introInterval = 1;      // ms
  int startMenuHeight = 165;  // client height in pixels
  BattleEnd battleEnd = BattleEnd::WithDrawTest;
  bool greenWinTickHandler = true;  // frmSplash Timer2 has a handler
  RedWinTick redWinTick = RedWinTick::ClosesOnDrawWindow;
  VersionRecord version;
};

}  // namespace game
