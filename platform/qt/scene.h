// What a window's client area shows, taken from the run time's controls at
// one moment: the view compares it with what it drew last and repaints only
// when something changed.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <vector>

#include "platform/window.h"

class QPainter;

namespace platform::qt {

struct SceneItem {
  enum class Kind { Picture, Box, Text };
  Kind kind = Kind::Box;
  QRect rect;
  QString resource;  // Picture
  QColor fill;       // Box; Text: the background when opaque
  QColor border;     // Box
  bool opaque = false;
  QString text;
  QColor textColor;
  QFont font;
  int flags = 0;  // Qt::AlignmentFlag | Qt::TextFlag
  friend bool operator==(const SceneItem&, const SceneItem&) = default;
};

struct Scene {
  QColor back;
  std::vector<SceneItem> items;  // back to front
  friend bool operator==(const Scene&, const Scene&) = default;
};

// The background picture, then the painted controls from back to front.
// Timers, menu items and controls that are real widgets are not part of it.
Scene SceneOf(const platform::Window& window);

void Paint(QPainter& painter, const QRect& area, const Scene& scene);

// The pixels of one of the program's pictures, loaded once.
const QPixmap& PicturePixels(const QString& resource);

// A position or size of the run time (float pixels) on screen.
int Pixels(float value);

}  // namespace platform::qt
