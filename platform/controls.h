// Controls of the window run time: plain data the handlers read and write,
// plus the few operations whose meaning the run time defines (timers, pictures).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class Window;
class Runtime;

struct Color {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

struct Font {
  std::string family = "Century Gothic";
  int pointSize = 12;
  bool bold = true;
  bool cyrillic = true;
  friend bool operator==(const Font&, const Font&) = default;
};

enum class Alignment { Left, Right, Center };

// What a picture shows and how big it is; the view loads the pixels.
struct PictureData {
  std::string resource;
  int width = 0;
  int height = 0;
  bool transparentColor = false;
};

// Pictures are shared: giving an image another image's picture shares the
// very same picture, and two pictures are equal only when they are the same.
using PictureHandle = std::shared_ptr<const PictureData>;

PictureHandle LoadPicture(std::string resource, int width, int height,
                          bool transparentColor);

class Control {
 public:
  Control(Window& owner, std::string name);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  Window& Owner() const { return owner_; }

 private:
  Window& owner_;
  std::string name_;
};

// A control with a place on the window. Positions are float pixels, as the
// game does its arithmetic in single precision.
class VisibleControl : public Control {
 public:
  using Control::Control;
  float Left = 0;
  float Top = 0;
  bool Visible = true;
};

class Image : public VisibleControl {
 public:
  using VisibleControl::VisibleControl;
  PictureHandle Picture;
  // An image always shows its picture at the picture's own size.
  int Width() const { return Picture ? Picture->width : 0; }
  int Height() const { return Picture ? Picture->height : 0; }
};

class Shape : public VisibleControl {
 public:
  using VisibleControl::VisibleControl;
  float Width = 0;
  float Height = 0;
  Color FillColor;
  Color BorderColor;
};

class Label : public VisibleControl {
 public:
  using VisibleControl::VisibleControl;
  float Width = 0;
  float Height = 0;
  std::string Caption;  // UTF-8
  Alignment Align = Alignment::Left;
  Color ForeColor;
  bool DefaultForeColor = true;  // the system's window text colour
  Color BackColor;
  bool ButtonTextBackColor = false;  // the system's button-text colour behind
  bool Opaque = true;
  bool WordWrap = false;
  Font TextFont;
};

class TextBox : public VisibleControl {
 public:
  using VisibleControl::VisibleControl;
  float Width = 0;
  float Height = 0;
  std::string Text;  // UTF-8, no length limit
  Color BackColor{255, 255, 255};
  Font TextFont;
  int TabIndex = 0;
};

// Option buttons of one window form one group: exactly one is meant to be
// selected; selecting one clears the others.
class OptionButton : public VisibleControl {
 public:
  using VisibleControl::VisibleControl;
  float Width = 0;
  float Height = 0;
  std::string Caption;
  bool Value = false;
  bool Graphical = false;  // drawn as a push button that stays pressed
  Color BackColor;
  PictureHandle FacePicture;
  Font TextFont;
  int TabIndex = 0;
};

class CommandButton : public VisibleControl {
 public:
  using VisibleControl::VisibleControl;
  float Width = 0;
  float Height = 0;
  std::string Caption;
  Font TextFont;
  int TabIndex = 0;
  std::function<void()> Click;
};

class MenuItem : public Control {
 public:
  MenuItem(Window& owner, std::string name, std::string caption);
  std::string Caption;
  Font TextFont;
  std::function<void()> Click;
};

// A window timer on the virtual clock. Switching it on arms its first tick
// one interval after the current system tick; switching on a running timer
// changes nothing; switching it off stops it at once.
class Timer : public Control {
 public:
  Timer(Window& owner, std::string name, int intervalMs, bool enabled);

  class EnabledSwitch {
   public:
    explicit EnabledSwitch(Timer& t) : t_(t) {}
    EnabledSwitch(const EnabledSwitch&) = delete;
    EnabledSwitch& operator=(bool on);
    EnabledSwitch& operator=(const EnabledSwitch&) = delete;
    operator bool() const { return t_.enabled_; }

   private:
    Timer& t_;
  };

  int Interval;  // ms
  EnabledSwitch Enabled{*this};
  std::function<void()> Tick;  // the Timer event; empty when it has no handler

  // For the run time: the system tick at which it falls due next.
  std::uint64_t DueTick() const { return due_; }
  void Rearm(std::uint64_t now);

 private:
  bool enabled_ = false;
  std::uint64_t due_ = 0;
};

}  // namespace platform
