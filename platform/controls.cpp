/*
 * Lets controls announce themselves to their window as they are built, and arms timers on the
 * virtual clock.
 */
#include "platform/controls.h"

#include "platform/runtime.h"
#include "platform/window.h"

namespace platform {

PictureHandle LoadPicture(std::string resource, int width, int height,
                          bool transparentColor) {
  return std::make_shared<const PictureData>(
      PictureData{std::move(resource), width, height, transparentColor});
}

Control::Control(Window& owner, std::string name)
    : owner_(owner), name_(std::move(name)) {
  // Only the Control part exists at this point; the derived control is not built yet.
  owner_.Register(*this);
}

MenuItem::MenuItem(Window& owner, std::string name, std::string caption)
    : Control(owner, std::move(name)), Caption(std::move(caption)) {
  owner.menu_.push_back(this);
}

Timer::Timer(Window& owner, std::string name, int intervalMs, bool enabled)
    : Control(owner, std::move(name)), Interval(intervalMs) {
  owner.timers_.push_back(this);
  // Goes through the switch once Interval is set, so a timer created enabled is armed with its
  // real interval.
  Enabled = enabled;
}

Timer::EnabledSwitch& Timer::EnabledSwitch::operator=(bool on) {
  if (on && !t_.enabled_) t_.Rearm(t_.Owner().Run().Now());
  t_.enabled_ = on;
  return *this;
}

void Timer::Rearm(std::uint64_t now) { due_ = now + Runtime::TicksFor(Interval); }

}  // namespace platform
