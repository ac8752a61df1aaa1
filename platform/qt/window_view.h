// One top-level Qt window showing one window of the run time.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/scene.h"
#include "platform/window.h"

class QAbstractButton;
class QAction;
class QButtonGroup;
class QLineEdit;
class QMenuBar;

namespace platform::qt {

class View;

// The client area: pictures, shapes and labels are painted here; text boxes
// and buttons are real widgets on top of it.
class Canvas : public QWidget {
 public:
  explicit Canvas(QWidget* parent);
  // Repaints only when the scene differs from the one on screen.
  void Show(Scene scene);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Scene scene_;
};

// An option button drawn as a push button that stays pressed while chosen,
// with its colour and picture on its face.
class PictureButton : public QPushButton {
 public:
  explicit PictureButton(QWidget* parent);
  void SetFace(const QColor& back, const std::string& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor back_;
  std::string picture_;
};

class WindowView : public QWidget {
 public:
  WindowView(View& view, platform::Window& window);

  std::uint64_t Id() const { return id_; }
  // Brings title, widgets and picture in line with the window and shows or
  // hides it. True when the window was shown anew (it came to the front).
  bool Update(const platform::Window& window);
  // Where Qt delivers this window's keys first.
  QWidget* KeyTarget();
  // The run time has destroyed the window: hide now, delete once the event
  // that got us here has returned.
  void Retire();
  bool Retired() const { return retired_; }
  Canvas& Client() { return *canvas_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Build(platform::Window& window);
  void OpenFirstTime(const platform::Window& window);

  View& view_;
  std::uint64_t id_;
  std::uint64_t serial_ = 0;
  std::string caption_;
  bool opened_ = false;
  bool retired_ = false;
  Canvas* canvas_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QButtonGroup* group_ = nullptr;
  QWidget* firstFocus_ = nullptr;
  std::vector<std::pair<const platform::TextBox*, QLineEdit*>> edits_;
  std::vector<std::pair<const platform::OptionButton*, QAbstractButton*>> options_;
  std::vector<std::pair<const platform::CommandButton*, QPushButton*>> buttons_;
  std::vector<std::pair<const platform::MenuItem*, QAction*>> items_;
};

// Keeps a window out of the taskbar; a no-op where the platform has no such
// notion or Qt does not run on X11.
void SkipTaskbar(QWidget& window);

}  // namespace platform::qt
