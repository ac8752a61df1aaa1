/*
 * Drives the red tank by writing its key-state flags. Each level function builds its table of
 * tests once, and RunOpponent plays a table against the current positions. Tests do not stop one
 * another: where two that hold write the same flag, the later one wins, so the order approach,
 * fire, dodge matters. A flag that no holding test writes keeps its earlier value.
 */
#include "game/opponent.h"

#include "game/form1.h"

namespace game {
namespace {

constexpr auto keyleft2 = &Module1::keyleft2;
constexpr auto keyright2 = &Module1::keyright2;
constexpr auto keyfire2 = &Module1::keyfire2;
using enum Position;

// Builds a level's list in the order its tests run.
class LevelBuilder {
 public:
  // Approach: more than 20 px apart, drive towards the green tank, hold fire.
  LevelBuilder& Approach() {
    // With L1 = 100 and L2 = 150, 120 < 150 holds: left goes on, right and fire go off. At a gap
    // of 20 or less neither trio holds, and the flags stay as they were.
    Less(L1, 20, L2, keyleft2, -1);
    Less(L1, 20, L2, keyright2, 0);
    Less(L1, 20, L2, keyfire2, 0);
    Less(L2, 20, L1, keyleft2, 0);
    Less(L2, 20, L1, keyfire2, 0);
    Less(L2, 20, L1, keyright2, -1);
    return *this;
  }
  // Fire: lhs + offset = rhs sets keyfire2.
  LevelBuilder& Fire(Position lhs, int offset, Position rhs) {
    return Equal(lhs, offset, rhs, keyfire2, -1);
  }
  // Dodge: lhs + offset = rhs sets a direction flag.
  LevelBuilder& Dodge(Position lhs, int offset, Position rhs, std::int16_t Module1::*flag) {
    return Equal(lhs, offset, rhs, flag, -1);
  }
  Level Done() { return tests_; }

 private:
  LevelBuilder& Less(Position a, int off, Position b, std::int16_t Module1::*f, std::int16_t v) {
    tests_.push_back({a, off, Compare::Less, b, f, v});
    return *this;
  }
  LevelBuilder& Equal(Position a, int off, Position b, std::int16_t Module1::*f, std::int16_t v) {
    tests_.push_back({a, off, Compare::Equal, b, f, v});
    return *this;
  }
  Level tests_;
};

float Read(Position p, const Form1& f) {
  switch (p) {
    case L1: return f.tank1.Left;
    case L2: return f.tank2.Left;
    case P: return f.patron1.Left;
  }
  return 0;
}

}  // namespace

const Level& EasyLevel() {
  static const Level level = [] {
    LevelBuilder b;
    b.Approach();
    // The fire tests match only gaps of 0, 4, 8, 12, 16 or 20 px either way. With L1 = 100 and L2
    // = 106 none of them holds.
    b.Fire(L1, 20, L2).Fire(L2, 20, L1);
    for (int k : {16, 12, 8, 4}) b.Fire(L2, -k, L1);
    b.Fire(L2, 0, L1);
    for (int k : {4, 8, 12, 16, 20}) b.Fire(L2, k, L1);
    b.Dodge(P, 0, L2, keyleft2);
    for (int d = 4; d <= 36; d += 4) b.Dodge(L2, d, P, keyright2);
    return b.Done();
  }();
  return level;
}

const Level& MediumLevel() {
  static const Level level = [] {
    LevelBuilder b;
    b.Approach();
    b.Fire(L1, 20, L2).Fire(L2, 20, L1);
    for (int k = 18; k >= 2; k -= 2) b.Fire(L2, -k, L1);
    b.Fire(L2, 0, L1);
    for (int k = 2; k <= 20; k += 2) b.Fire(L2, k, L1);
    b.Dodge(P, 0, L2, keyleft2);
    for (int d = 4; d <= 38; d += 2) b.Dodge(L2, d, P, keyright2);
    return b.Done();
  }();
  return level;
}

const Level& HardLevel() {
  static const Level level = [] {
    LevelBuilder b;
    b.Approach();
    b.Fire(L1, 20, L2).Fire(L2, 20, L1);
    for (int k = 19; k >= 1; --k) b.Fire(L2, -k, L1);
    b.Fire(L2, 0, L1);
    for (int k = 1; k <= 20; ++k) b.Fire(L2, k, L1);
    b.Dodge(P, 0, L2, keyleft2);
    b.Dodge(L2, 1, P, keyright2);
    // From 3 to 38 px the direction alternates by the pixel: a shell at L2 + 5 sets left, at L2 +
    // 6 right. A dodge does not clear the opposite flag, so both can be -1 after a tick.
    for (int d = 3; d <= 38; ++d) b.Dodge(L2, d, P, d % 2 == 1 ? keyleft2 : keyright2);
    b.Dodge(L2, 39, P, keyright2);
    return b.Done();
  }();
  return level;
}

void RunOpponent(const Level& level, const Form1& field, Module1& flags) {
  for (const OpponentTest& t : level) {
    const float a = Read(t.lhs, field);
    const float b = Read(t.rhs, field);
    // A test without an offset compares the positions as they are.
    const float lhs = t.offset == 0 ? a : static_cast<float>(a + static_cast<float>(t.offset));
    // Equality is exact, so a position with a fractional part can slip past the whole-pixel tests.
    const bool holds = t.cmp == Compare::Less ? lhs < b : lhs == b;
    if (holds) flags.*t.flag = t.value;
  }
}

}  // namespace game
