// The entry point of each of the four programs; the build picks the edition
// with DK_EDITION (Single, DrevonKaltis1, DrevonKaltis2 or DrevonKaltis3).
#include "editions/editions.h"
#include "game/game.h"
#include "platform/qt/application.h"

#ifndef DK_EDITION
#error "DK_EDITION must name the edition this program is built as"
#endif

int main(int argc, char** argv) {
  const game::Edition& edition = editions::DK_EDITION();
  platform::qt::Application app(
      argc, argv,
      {edition.programName, edition.version.fileVersion, edition.desktopId});
  if (!app.DisplayAvailable()) return 1;
  game::Game game(app.Runtime(), edition);
  game.Start();
  return app.Run();
}
