#include "platform/qt/view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <algorithm>
#include <vector>

#include "platform/qt/keys.h"
#include "platform/qt/resources.h"
#include "platform/qt/window_view.h"

namespace platform::qt {

namespace {
constexpr std::chrono::nanoseconds kTick{15'625'000};  // 64 per second
}

View::View(platform::Runtime& runtime, bool realTimeClock)
    : View(runtime, realTimeClock ? TimeSource(std::chrono::steady_clock::now) : TimeSource()) {}

View::View(platform::Runtime& runtime, TimeSource now)
    : runtime_(runtime), clock_(static_cast<bool>(now)), now_(std::move(now)) {
  UseResources();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Wake(); });
  // Keys are taken where Qt first delivers them, whichever child has focus.
  qApp->installEventFilter(this);
  // An event dispatched past the view (a test or benchmark driving the run
  // time itself) is drawn, and its timers woken for, all the same.
  runtime_.SetDispatchObserver([this] {
    if (dispatching_ || outside_) return;
    outside_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          outside_ = false;
          Change([] {});
        },
        Qt::QueuedConnection);
  });
}

View::~View() {
  runtime_.SetDispatchObserver(nullptr);
  qApp->removeEventFilter(this);
  for (auto& [id, w] : windows_) delete w;
}

platform::Window* View::Live(std::uint64_t id) const {
  for (platform::Window* w : runtime_.Windows())
    if (w->Id() == id) return w;
  return nullptr;
}

QWidget* View::WindowFor(const platform::Window& window) const {
  auto it = windows_.find(window.Id());
  return it == windows_.end() ? nullptr : it->second;
}

void View::Sync() {
  syncing_ = true;
  // Windows the run time has destroyed go first: their core objects may be gone.
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (Live(it->first)) {
      ++it;
      continue;
    }
    it->second->Retire();
    it = windows_.erase(it);
  }
  std::vector<std::pair<std::uint64_t, WindowView*>> risen;
  for (platform::Window* w : runtime_.Windows()) {
    WindowView*& view = windows_[w->Id()];
    if (!view) view = new WindowView(*this, *w);
    if (view->Update(*w)) risen.emplace_back(w->ShowSerial(), view);
  }
  // Shown in the order the program showed them: the last one is in front.
  std::sort(risen.begin(), risen.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // Offscreen has no stacking and warns about each try.
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    for (auto& [serial, view] : risen) view->raise();
  if (!risen.empty()) risen.back().second->activateWindow();
  syncing_ = false;
}

void View::Deliver(std::uint64_t windowId, const std::function<void(platform::Window&)>& action) {
  if (syncing_) {
    // Showing or raising a window can make Qt report an activation at once;
    // it is handled after the sync, not in the middle of it.
    QMetaObject::invokeMethod(
        this, [this, windowId, action] { Deliver(windowId, action); }, Qt::QueuedConnection);
    return;
  }
  Change([this, windowId, &action] {
    // The run time's clock first catches up with real time: the view may
    // have slept through ticks that had nothing to run. Those ticks may end
    // the program or unload the very window the event came from.
    CatchUp();
    if (runtime_.Ended()) return;
    if (platform::Window* w = Live(windowId)) action(*w);
  });
}

void View::Change(const std::function<void()>& change) {
  // A scope guard, so that no early return in the change, nor a throw, can
  // leave the screen on windows the run time no longer has, with nothing
  // left to wake the clock.
  struct Afterwards {
    View& view;
    bool outer;
    ~Afterwards() {
      if (!outer) return;
      view.dispatching_ = false;
      view.AfterEvent();
    }
  } afterwards{*this, !dispatching_};
  dispatching_ = true;
  change();
}

void View::AfterEvent() {
  Sync();
  if (runtime_.Ended()) {
    timer_.stop();
    // Only a running loop is left; without one (a test drives us) exit()
    // would make the next loop return at once.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
    return;
  }
  // An event may have switched a timer on: wake for it.
  if (running_) Arm();
}

bool View::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  auto* window = dynamic_cast<WindowView*>(widget->window());
  // Qt passes a key an ancestor on when the target ignores it; only the first
  // delivery counts.
  if (!window || window->Retired() || window->KeyTarget() != widget) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // A held key repeats key-down alone: the platform's repeated releases go.
  if (type == QEvent::KeyRelease && key->isAutoRepeat()) return false;
  const int code = VirtualKey(*key);
  if (code == 0) return false;
  const int shift = ShiftMask(key->modifiers());
  const bool down = type == QEvent::KeyPress;
  Deliver(window->Id(), [code, shift, down](platform::Window& w) {
    platform::Runtime& rt = w.Run();
    rt.Activate(w);
    if (down)
      rt.KeyDown(code, shift);
    else
      rt.KeyUp(code, shift);
  });
  // The focused widget still gets the key: typing goes on as usual.
  return false;
}

// ---- the clock -------------------------------------------------------------

void View::StartClock() {
  if (!clock_) return;
  // The clock takes up the run time's count where it stands, so that the tick
  // the run time names as the next one is the tick the clock wakes for.
  ticks_ = runtime_.Now();
  start_ = now_() - kTick * static_cast<std::int64_t>(ticks_);
  running_ = true;
  Arm();
}

void View::Arm() {
  // Asleep until the next tick that runs a handler; with none, until the
  // player does something.
  const std::optional<std::uint64_t> next = runtime_.NextHandlerTick();
  if (!next) {
    timer_.stop();
    return;
  }
  // To a tick boundary counted from the start, so that whole milliseconds do
  // not add up to drift.
  const std::uint64_t tick = std::max(*next, ticks_ + 1);
  const auto when = start_ + kTick * static_cast<std::int64_t>(tick);
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - now_());
  timer_.start(static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0)));
}

void View::CatchUp() {
  if (!running_) return;
  const auto elapsed = now_() - start_;
  if (elapsed < elapsed.zero()) return;
  const auto due = static_cast<std::uint64_t>(elapsed / kTick);
  if (due <= ticks_) return;
  // A late wake hands over every tick missed: each due timer fires once.
  const std::uint64_t n = due - ticks_;
  ticks_ = due;
  runtime_.Advance(n);
}

void View::Wake() {
  if (runtime_.Ended()) return;
  Change([this] { CatchUp(); });
}

}  // namespace platform::qt
