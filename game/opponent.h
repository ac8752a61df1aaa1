// The computer opponent: each level is a fixed list of tests, run in order
// at every tick. A test compares two of the three positions it may read
// (the green tank's, the red tank's and the green shell's Left) and, when it
// holds, stores -1 or 0 into one of the red tank's key-state flags.
#pragma once

#include <cstdint>
#include <vector>

#include "game/module1.h"

namespace game {

class Form1;
class Game;

enum class Position { L1, L2, P };  // tank1.Left, tank2.Left, patron1.Left
enum class Compare { Less, Equal };

struct OpponentTest {
  Position lhs;
  int offset;  // added to lhs, the sum rounded to single precision; 0: none
  Compare cmp;
  Position rhs;
  std::int16_t Module1::*flag;
  std::int16_t value;
};

using Level = std::vector<OpponentTest>;

const Level& EasyLevel();    // 28 tests
const Level& MediumLevel();  // 47 tests
const Level& HardLevel();    // 87 tests

// One opponent tick: every test, in order, each reading its positions afresh.
void RunOpponent(const Level& level, const Form1& field, Module1& flags);

}  // namespace game
