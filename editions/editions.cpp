/*
 * Builds the settings of the four programs, each record made once, on the first call of its
 * function, and then shared by const reference. The two-player records start from one common
 * helper, and two of them then change how a battle ends or how a draw is told. Fields not set here
 * keep the defaults of their struct.
 */
#include "editions/editions.h"

namespace editions {
namespace {

// Fills in only the two names: "Drevon Kaltis" gives the file name "Drevon Kaltis.exe".
game::VersionRecord Version(const std::string& name) {
  game::VersionRecord v;
  v.internalName = name;
  v.originalFilename = name + ".exe";
  return v;
}

// The two-player programs: no opponent, no level choice, a longer intro and
// a start menu that ends below the second name box.
game::Edition TwoPlayer(const std::string& name, const std::string& desktopId) {
  game::Edition e;
  e.programName = name;
  e.desktopId = desktopId;
  e.computerOpponent = false;
  e.introInterval = 2000;
  e.startMenuHeight = 79;
  e.version = Version(name);
  return e;
}

}  // namespace

const game::Edition& Single() {
  static const game::Edition e = [] {
    game::Edition s;
    s.programName = "Drevon-Kaltis Single";
    s.desktopId = "drevon-kaltis-single";
    s.computerOpponent = true;
    s.version = Version(s.programName);
    return s;
  }();
  return e;
}

const game::Edition& DrevonKaltis1() {
  static const game::Edition e = [] {
    game::Edition s = TwoPlayer("Drevon Kaltis", "drevon-kaltis-1");
    s.drawWindow = false;
    // Has to go with drawWindow being false, because the WithDrawTest handlers would show the draw
    // window.
    s.battleEnd = game::BattleEnd::WinWindowOnly;
    s.greenWinTickHandler = false;
    s.redWinTick = game::RedWinTick::DrawByPictures;
    return s;
  }();
  return e;
}

const game::Edition& DrevonKaltis2() {
  static const game::Edition e = [] {
    game::Edition s = TwoPlayer("DrevonKaltis", "drevon-kaltis-2");
    s.greenWinTickHandler = false;
    s.redWinTick = game::RedWinTick::DrawByPictures;
    return s;
  }();
  return e;
}

const game::Edition& DrevonKaltis3() {
  static const game::Edition e = TwoPlayer("Drevon-Kaltis", "drevon-kaltis-3");
  return e;
}

const std::vector<const game::Edition*>& All() {
  // Holds the addresses of the shared records, not copies.
  static const std::vector<const game::Edition*> all{&Single(), &DrevonKaltis1(),
                                                     &DrevonKaltis2(), &DrevonKaltis3()};
  return all;
}

}  // namespace editions
