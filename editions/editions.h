// The four programs built from the game.
#pragma once

#include <vector>

#include "game/edition.h"

namespace editions {

const game::Edition& Single();          // "Drevon-Kaltis Single"
const game::Edition& DrevonKaltis1();   // "Drevon Kaltis"
const game::Edition& DrevonKaltis2();   // "DrevonKaltis"
const game::Edition& DrevonKaltis3();   // "Drevon-Kaltis"

const std::vector<const game::Edition*>& All();

}  // namespace editions
