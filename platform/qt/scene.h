// What a window's client area shows, taken from the run time's controls at
// one moment: the view compares it with what it drew last and repaints only
// when something changed.
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QString>
#include <string>
#include <vector>

#include "platform/window.h"

class QPainter;

namespace platform::qt {

// Texts, pictures and fonts stay as the run time holds them: a scene is
// built at every tick, and converting them is left to the painting of the
// few items that changed.
struct SceneItem {
  enum class Kind { Picture, Box, Text };
  Kind kind = Kind::Box;
  QRect rect;
  std::string resource;  // Picture
  QColor fill;           // Box; Text: the background when opaque
  QColor border;         // Box
  bool opaque = false;
  std::string text;
  QColor textColor;
  platform::Font font;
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

// Paints what of the scene lies within area.
void Paint(QPainter& painter, const QRect& area, const Scene& scene);

// Where two scenes of one window differ; empty when they cannot be compared
// item by item (then all of it is to be repainted).
QRegion Changed(const Scene& before, const Scene& after);

// The pixels of one of the program's pictures, loaded once.
const QPixmap& PicturePixels(const std::string& resource);

// A position or size of the run time (float pixels) on screen.
int Pixels(float value);
// A control's place on screen, at the given size.
QRect Geometry(const platform::VisibleControl& control, float width, float height);

QColor ToQColor(const platform::Color& color);
QString ToQString(const std::string& utf8);

}  // namespace platform::qt
