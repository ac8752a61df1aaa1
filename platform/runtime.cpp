/*
 * Runs the program's events one at a time: user input and clock ticks come in as calls, and
 * handlers run inside Dispatch or Advance, which count nesting in depth_ and finish with Settle. A
 * loaded window is listed in live_ and owned by owned_; unloading moves its ownership to
 * unloaded_, and only a Settle at depth zero frees it, so pointers used by the running event stay
 * valid. WindowSlot::Touch creates windows on demand, while Window::Show and Window::Unload report
 * back so that the active window can be chosen.
 */
#include "platform/runtime.h"

#include <algorithm>
#include <random>

namespace platform {

// ---- windows ---------------------------------------------------------------

Window::Window(Runtime& runtime) : runtime_(runtime), id_(runtime.NextWindowId()) {}

Window::~Window() = default;

void Window::Register(Control& c) { controls_.push_back(&c); }

Control* Window::Find(const std::string& name) const {
  for (Control* c : controls_)
    if (c->Name() == name) return c;
  return nullptr;
}

void Window::Show() {
  if (!loaded_) return;
  visible_ = true;
  runtime_.Shown(*this);
}

void Window::Unload() {
  if (!loaded_) return;
  loaded_ = false;
  visible_ = false;
  for (Timer* t : timers_) t->Enabled = false;
  // With the slot cleared, its next touch builds a fresh window even while this object still waits
  // in unloaded_.
  if (slot_ && slot_->current_ == this) slot_->current_ = nullptr;
  runtime_.Unloaded(*this);
}

Window& WindowSlot::Touch() {
  if (current_) return *current_;
  std::unique_ptr<Window> made = Create();
  Window& w = *made;
  w.slot_ = this;
  // Set before Load runs, so a handler that touches the same slot gets this window and does not
  // create a second one.
  current_ = &w;
  runtime_.Adopt(std::move(made));
  // The load handler runs inside the touch, before the touching statement
  // goes on.
  if (w.Load) w.Load();
  return w;
}

// ---- timer orders ----------------------------------------------------------

TimerOrder DesignOrder() {
  return [](std::vector<Timer*>&) {};
}

TimerOrder ReversedOrder() {
  return [](std::vector<Timer*>& due) { std::reverse(due.begin(), due.end()); };
}

TimerOrder ShuffledOrder(std::uint32_t seed) {
  // Shared, because copies of a std::function copy the lambda: they all draw from one generator,
  // whose sequence runs on from tick to tick.
  auto rng = std::make_shared<std::mt19937>(seed);
  return [rng](std::vector<Timer*>& due) { std::shuffle(due.begin(), due.end(), *rng); };
}

TimerOrder NamedFirst(std::vector<std::string> names) {
  return [names = std::move(names)](std::vector<Timer*>& due) {
    auto rank = [&](const Timer* t) {
      auto it = std::find(names.begin(), names.end(), t->Name());
      // A name not in the list ranks last, at names.size(). With names {b, a}, b ranks 0, a 1 and
      // c 2; the stable sort keeps equal ranks in default order.
      return static_cast<std::size_t>(it - names.begin());
    };
    std::stable_sort(due.begin(), due.end(),
                     [&](const Timer* a, const Timer* b) { return rank(a) < rank(b); });
  };
}

// ---- the run time ----------------------------------------------------------

std::uint64_t Runtime::TicksFor(int intervalMs) {
  // Whole system ticks, rounded up: 1 and 15 ms give 1 tick, 100 ms 7, 2000 ms 128.
  if (intervalMs <= 0) return 1;
  // Widened before multiplying, so a large interval cannot overflow int. 16 ms gives (1024 + 999)
  // / 1000 = 2 ticks.
  const std::uint64_t ticks = (static_cast<std::uint64_t>(intervalMs) * 64 + 999) / 1000;
  return std::max<std::uint64_t>(ticks, 1);
}

Runtime::Runtime(Sound& sound, std::string programFolder)
    : sound_(sound), folder_(std::move(programFolder)), order_(DesignOrder()) {}

Runtime::~Runtime() {
  // Windows go before the run time they point to.
  live_.clear();
  unloaded_.clear();
  owned_.clear();
}

void Runtime::Start(const std::function<void()>& startup) { Dispatch(startup); }

void Runtime::Dispatch(const std::function<void()>& handler) {
  if (ended_) return;
  ++depth_;
  if (handler) handler();
  --depth_;
  Settle();
}

void Runtime::Settle() {
  if (depth_ > 0) return;
  unloaded_.clear();
  // Decided before the observer runs, so a view asking Ended() there gets the current answer.
  if (live_.empty()) ended_ = true;
  if (observer_) observer_();
}

bool Runtime::Alive(const Window* w) const {
  return std::find(live_.begin(), live_.end(), w) != live_.end();
}

void Runtime::Adopt(std::unique_ptr<Window> window) {
  live_.push_back(window.get());
  owned_.push_back(std::move(window));
}

void Runtime::Shown(Window& window) {
  // Drawn from the same rising counter as the ids, so no two windows share a show serial.
  window.showSerial_ = NextWindowId();
  active_ = &window;
}

void Runtime::Unloaded(Window& window) {
  live_.erase(std::remove(live_.begin(), live_.end(), &window), live_.end());
  auto it = std::find_if(owned_.begin(), owned_.end(),
                         [&](const auto& p) { return p.get() == &window; });
  if (it != owned_.end()) {
    unloaded_.push_back(std::move(*it));
    owned_.erase(it);
  }
  if (active_ == &window) {
    // The frontmost window left on screen takes over.
    active_ = nullptr;
    for (Window* w : live_)
      if (w->Visible() && (!active_ || w->ShowSerial() > active_->ShowSerial())) active_ = w;
  }
}

void Runtime::Advance(std::uint64_t ticks) {
  if (ended_ || ticks == 0) return;
  now_ += ticks;
  std::vector<Timer*> due;
  for (Window* w : live_)
    for (Timer* t : w->Timers())
      if (t->Enabled && t->DueTick() <= now_) due.push_back(t);
  order_(due);
  // Each timer's tick is an event of its own, but windows unloaded during the
  // tick are freed only after it, so the list above stays valid.
  ++depth_;
  for (Timer* t : due) {
    // An earlier handler of this tick may have switched it off, re-armed it
    // or unloaded its window.
    if (!Alive(&t->Owner()) || !t->Enabled || t->DueTick() > now_) continue;
    // Re-armed before its handler, so whatever the handler does to the timer comes last.
    t->Rearm(now_);
    if (t->Tick) t->Tick();
    if (live_.empty()) break;
  }
  --depth_;
  Settle();
}

std::optional<std::uint64_t> Runtime::NextHandlerTick() const {
  std::optional<std::uint64_t> next;
  for (const Window* w : live_)
    for (const Timer* t : w->Timers())
      if (t->Enabled && t->Tick && (!next || t->DueTick() < *next)) next = t->DueTick();
  return next;
}

void Runtime::KeyDown(int keyCode, int shift) {
  if (active_ && active_->KeyDown) {
    // Kept in a local because the handler may change active_ while it runs.
    Window* w = active_;
    Dispatch([&] { w->KeyDown(keyCode, shift); });
  }
}

void Runtime::KeyUp(int keyCode, int shift) {
  if (active_ && active_->KeyUp) {
    Window* w = active_;
    Dispatch([&] { w->KeyUp(keyCode, shift); });
  }
}

void Runtime::Click(MenuItem& item) {
  if (Alive(&item.Owner())) Dispatch(item.Click);
}

void Runtime::Click(CommandButton& button) {
  if (Alive(&button.Owner())) Dispatch(button.Click);
}

void Runtime::Edit(TextBox& box, std::string text) {
  if (Alive(&box.Owner())) box.Text = std::move(text);
}

void Runtime::Select(OptionButton& option) {
  if (!Alive(&option.Owner())) return;
  // The option buttons of one window form a single group: choosing one clears the others.
  for (Control* c : option.Owner().Controls())
    if (auto* o = dynamic_cast<OptionButton*>(c)) o->Value = (o == &option);
}

void Runtime::CloseButton(Window& window) {
  if (!Alive(&window)) return;
  // Goes through Dispatch so that Settle frees the window and ends the program if it was the last.
  Dispatch([&] { window.Unload(); });
}

void Runtime::Activate(Window& window) {
  if (Alive(&window) && window.Visible()) active_ = &window;
}

}  // namespace platform
