// The run time the game is written against: one instance per window class,
// created when first touched; a virtual clock of system ticks; events
// dispatched one at a time, each to completion.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/sound.h"
#include "platform/window.h"

namespace platform {

// Rearranges the timers that fall due at one tick; the run time passes them
// in its default order: windows in creation order, each window's timers in
// design order (frontmost first).
using TimerOrder = std::function<void(std::vector<Timer*>& due)>;

TimerOrder DesignOrder();
TimerOrder ReversedOrder();
TimerOrder ShuffledOrder(std::uint32_t seed);
// The named timers first, in the order given; the rest keep default order.
TimerOrder NamedFirst(std::vector<std::string> names);

class Runtime {
 public:
  // The desktop timers this game was made for tick 64 times a second.
  static constexpr double kSystemTickMs = 15.625;
  static std::uint64_t TicksFor(int intervalMs);

  Runtime(Sound& sound, std::string programFolder);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs the program's start-up as the first dispatched event.
  void Start(const std::function<void()>& startup);
  // True once a dispatched event has returned with no window left.
  bool Ended() const { return ended_; }

  // The clock. Tick() is one system tick; Advance(n) is a view that fell n
  // ticks behind: each due timer fires once, not once per missed tick.
  std::uint64_t Now() const { return now_; }
  void Tick() { Advance(1); }
  void Advance(std::uint64_t ticks);
  void SetTimerOrder(TimerOrder order) { order_ = std::move(order); }
  // The next system tick at which a timer with a handler falls due; none
  // while no such timer runs. A view may sleep until then: the ticks between
  // would run no handler, and a late tick fires each due timer once.
  std::optional<std::uint64_t> NextHandlerTick() const;

  // Told after each event has been dispatched to completion, however it came:
  // a view redraws and re-arms its clock then.
  void SetDispatchObserver(std::function<void()> observer) { observer_ = std::move(observer); }

  // Events from the user. Keys go to the active window only.
  void KeyDown(int keyCode, int shift = 0);
  void KeyUp(int keyCode, int shift = 0);
  void Click(MenuItem& item);
  void Click(CommandButton& button);
  void Edit(TextBox& box, std::string text);  // no handler runs
  void Select(OptionButton& option);          // no handler runs
  void CloseButton(Window& window);           // unloads, no handler runs
  void Activate(Window& window);
  Window* ActiveWindow() const { return active_; }

  // Live windows in creation order.
  const std::vector<Window*>& Windows() const { return live_; }

  Sound& Audio() { return sound_; }
  // The folder of the running program, without a closing separator.
  const std::string& Path() const { return folder_; }

  // For windows and slots.
  std::uint64_t NextWindowId() { return ++lastId_; }
  void Adopt(std::unique_ptr<Window> window);
  void Unloaded(Window& window);
  void Shown(Window& window);
  // Runs one event to completion; the outermost one frees unloaded windows
  // afterwards and ends the program when no window is left.
  void Dispatch(const std::function<void()>& handler);

 private:
  bool Alive(const Window* w) const;
  void Settle();

  Sound& sound_;
  std::string folder_;
  std::uint64_t now_ = 0;
  std::uint64_t lastId_ = 0;
  bool ended_ = false;
  int depth_ = 0;
  TimerOrder order_;
  std::function<void()> observer_;
  Window* active_ = nullptr;
  std::vector<Window*> live_;
  std::vector<std::unique_ptr<Window>> owned_;
  std::vector<std::unique_ptr<Window>> unloaded_;
};

// The one instance of a window class. Touching it (->) creates the window
// hidden, from its design, running the load handler inside the touch.
class WindowSlot {
 public:
  explicit WindowSlot(Runtime& runtime) : runtime_(runtime) {}
  WindowSlot(const WindowSlot&) = delete;
  WindowSlot& operator=(const WindowSlot&) = delete;
  virtual ~WindowSlot() = default;

  bool Exists() const { return current_ != nullptr; }
  bool Visible() const { return current_ && current_->Visible(); }
  // Shows the window, creating it first when it does not exist.
  void Show() { Touch().Show(); }
  void Unload() {
    if (current_) current_->Unload();
  }
  Window* Get() const { return current_; }

 protected:
  Window& Touch();
  virtual std::unique_ptr<Window> Create() = 0;
  Runtime& runtime_;

 private:
  friend class Window;
  Window* current_ = nullptr;
};

template <class W>
class WindowRef : public WindowSlot {
 public:
  using Factory = std::function<std::unique_ptr<W>()>;
  WindowRef(Runtime& runtime, Factory make)
      : WindowSlot(runtime), make_(std::move(make)) {}

  W* operator->() { return &static_cast<W&>(Touch()); }
  W& operator*() { return static_cast<W&>(Touch()); }
  W* Get() const { return static_cast<W*>(WindowSlot::Get()); }
  // False in a program that has no such window.
  bool Present() const { return static_cast<bool>(make_); }

 protected:
  std::unique_ptr<Window> Create() override;

 private:
  Factory make_;
};

template <class W>
std::unique_ptr<Window> WindowRef<W>::Create() {
  if (!make_) throw std::logic_error("this program has no such window");
  return make_();
}

}  // namespace platform
