/*
 * Finds a key's code by its place on the keyboard first, then by the character it types. The
 * position lookup knows three keys and gives 0 for the rest, which sends them on to the ranges and
 * the table of Qt key values. Modifiers are reported apart, as a bit mask.
 */
#include "platform/qt/keys.h"

#include <QKeyEvent>

#include "platform/window.h"

namespace platform::qt {

namespace {

// Scan codes of the physical W, A and D keys.
int ByPosition(std::uint32_t scan) {
#if defined(_WIN32)
  switch (scan) {
    case 0x11: return 87;
    case 0x1E: return 65;
    case 0x20: return 68;
    default: return 0;
  }
#elif defined(__APPLE__)
  (void)scan;
  // With no position known here, W, A and D follow the keyboard layout.
  return 0;
#else
  // X11 and Wayland report evdev codes plus 8.
  switch (scan) {
    case 25: return 87;
    case 38: return 65;
    case 40: return 68;
    default: return 0;
  }
#endif
}

}  // namespace

int VirtualKey(int key, std::uint32_t scan, Qt::KeyboardModifiers modifiers) {
  // On a French AZERTY keyboard the key in the W position types Z yet returns 87.
  if (scan != 0)
    if (const int vk = ByPosition(scan)) return vk;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 65 + (key - Qt::Key_A);
  // Keypad 5 gives 96 + 5 = 101, the 5 above the letters 48 + 5 = 53.
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return ((modifiers & Qt::KeypadModifier) ? 96 : 48) + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; the Shift shows only in ShiftMask.
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
  }
}

int VirtualKey(const QKeyEvent& event) {
  return VirtualKey(event.key(), event.nativeScanCode(), event.modifiers());
}

int ShiftMask(Qt::KeyboardModifiers modifiers) {
  int mask = 0;
  if (modifiers & Qt::ShiftModifier) mask |= kShiftMask;
  if (modifiers & Qt::ControlModifier) mask |= kCtrlMask;
  if (modifiers & Qt::AltModifier) mask |= kAltMask;
  return mask;
}

}  // namespace platform::qt
