// One window of the run time: its design, its controls in design order
// (frontmost first) and its own events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls.h"

namespace platform {

enum class BorderStyle { Sizable, FixedDialog };
enum class StartUpPosition { CenterScreen, CenterOwner };

// Shift, Ctrl and Alt as the key events report them.
enum ShiftState : int { kShiftMask = 1, kCtrlMask = 2, kAltMask = 4 };

class Runtime;
class WindowSlot;

class Window {
 public:
  explicit Window(Runtime& runtime);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Design values.
  std::string ClassName;
  std::string Caption;
  int ClientWidth = 0;
  int ClientHeight = 0;
  Color BackColor{255, 255, 255};
  bool DefaultBackColor = true;  // the system's window colour, not BackColor
  PictureHandle Picture;  // background, drawn at its own size from top-left
  BorderStyle Border = BorderStyle::Sizable;
  bool ControlBox = true;
  bool ShowInTaskbar = true;
  StartUpPosition Position = StartUpPosition::CenterScreen;
  bool HasIcon = true;

  // Events of the window itself; empty when the window has no handler.
  std::function<void()> Load;
  std::function<void(int keyCode, int shift)> KeyDown;
  std::function<void(int keyCode, int shift)> KeyUp;

  // Show: makes it visible and brings it to the front.
  void Show();
  // Unload: destroys it for the program; the object lives on until the
  // running event has been dispatched, so a handler may unload its own window.
  void Unload();

  bool Loaded() const { return loaded_; }
  bool Visible() const { return loaded_ && visible_; }
  std::uint64_t Id() const { return id_; }
  // Rises each time the window is shown: the highest is the frontmost.
  std::uint64_t ShowSerial() const { return showSerial_; }

  const std::vector<Control*>& Controls() const { return controls_; }
  const std::vector<Timer*>& Timers() const { return timers_; }
  const std::vector<MenuItem*>& Menu() const { return menu_; }
  Runtime& Run() const { return runtime_; }

  // Finds a control by name; nullptr when the window has none of that name.
  Control* Find(const std::string& name) const;

 private:
  friend class Control;
  friend class MenuItem;
  friend class Timer;
  friend class Runtime;
  friend class WindowSlot;
  void Register(Control& c);

  Runtime& runtime_;
  WindowSlot* slot_ = nullptr;
  std::vector<Control*> controls_;
  std::vector<Timer*> timers_;
  std::vector<MenuItem*> menu_;
  bool loaded_ = true;
  bool visible_ = false;
  std::uint64_t id_;
  std::uint64_t showSerial_ = 0;
};

}  // namespace platform
