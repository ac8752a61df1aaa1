// Qt key events as the run time's virtual-key codes.
#pragma once

#include <Qt>
#include <cstdint>

class QKeyEvent;

namespace platform::qt {

// The virtual-key code of a key, or 0 for a key the run time has no code for.
// W, A and D go by their position on the keyboard, so they act under any
// layout: a non-zero native scan code is trusted first, then key().
int VirtualKey(int qtKey, std::uint32_t nativeScanCode, Qt::KeyboardModifiers modifiers);
int VirtualKey(const QKeyEvent& event);

// Shift, Ctrl and Alt as platform::kShiftMask, kCtrlMask and kAltMask.
int ShiftMask(Qt::KeyboardModifiers modifiers);

}  // namespace platform::qt
