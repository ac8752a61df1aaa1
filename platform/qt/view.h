// The desktop view of a run time: one Qt window per window of the program,
// input turned into the run time's events, and the real-time clock.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "platform/runtime.h"

class QWidget;

namespace platform::qt {

class WindowView;

class View : public QObject {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  // Where the real-time clock reads the time: the steady clock, or a test's.
  using TimeSource = std::function<TimePoint()>;

  // Without the real-time clock nothing advances the run time's clock: a
  // test does that itself and calls Sync().
  explicit View(platform::Runtime& runtime, bool realTimeClock = true);
  // The real-time clock, reading its time from the source given.
  View(platform::Runtime& runtime, TimeSource now);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Brings the Qt windows in line with the run time's windows.
  void Sync();
  // Starts handing the run time its system ticks as real time passes.
  void StartClock();

  // The Qt window of a live window; nullptr when it has none.
  QWidget* WindowFor(const platform::Window& window) const;

  // Runs one user event on a live window; nothing runs when the window no
  // longer exists. Either way the screen is brought in line afterwards.
  void Deliver(std::uint64_t windowId, const std::function<void(platform::Window&)>& action);

  // True while the clock waits to hand the run time its next tick.
  bool ClockArmed() const { return timer_.isActive(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Every change to the run time passes through here: however the change
  // ends, the windows are synced and the clock re-armed afterwards.
  void Change(const std::function<void()>& change);
  platform::Window* Live(std::uint64_t id) const;
  void AfterEvent();
  void Wake();
  void Arm();
  // Hands the run time the system ticks due by real time.
  void CatchUp();

  platform::Runtime& runtime_;
  std::map<std::uint64_t, WindowView*> windows_;
  bool syncing_ = false;
  bool clock_ = false;
  bool running_ = false;      // the real-time clock has started
  bool dispatching_ = false;  // the view itself is handing the run time an event
  bool outside_ = false;      // an event from elsewhere waits to be drawn
  QTimer timer_;
  TimeSource now_;
  TimePoint start_;
  std::uint64_t ticks_ = 0;  // the run time's clock, as this clock last moved it
};

}  // namespace platform::qt
