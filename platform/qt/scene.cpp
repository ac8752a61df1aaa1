/*
 * Turns a window's controls into a flat list of drawable items and paints that list. A scene is a
 * snapshot: two of them are compared item by item to find the rectangles that differ, and painting
 * redraws whatever touches the rectangle it is given. A scene only names its pictures; their
 * pixels come from a cache during painting.
 */
#include "platform/qt/scene.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <cmath>
#include <unordered_map>

#include "platform/qt/fonts.h"

namespace platform::qt {

QColor ToQColor(const platform::Color& c) { return QColor(c.r, c.g, c.b); }

QString ToQString(const std::string& s) { return QString::fromStdString(s); }

// Position and size are rounded separately, so the size stays the same as a control moves: Left
// 10.4 with width 20.4 gives 10 and 20.
QRect Geometry(const platform::VisibleControl& c, float width, float height) {
  return QRect(Pixels(c.Left), Pixels(c.Top), Pixels(width), Pixels(height));
}

namespace {

int AlignFlags(platform::Alignment a) {
  switch (a) {
    case platform::Alignment::Right: return Qt::AlignRight;
    case platform::Alignment::Center: return Qt::AlignHCenter;
    case platform::Alignment::Left: break;
  }
  return Qt::AlignLeft;
}

// The size is the picture's, not that of the control holding it. A missing or empty picture adds
// no item, and a list of another length cannot be compared by Changed.
void AddPicture(Scene& scene, const platform::PictureHandle& picture, int left, int top) {
  if (!picture || picture->width <= 0 || picture->height <= 0) return;
  SceneItem item;
  item.kind = SceneItem::Kind::Picture;
  item.rect = QRect(left, top, picture->width, picture->height);
  item.resource = picture->resource;
  scene.items.push_back(std::move(item));
}

}  // namespace

int Pixels(float value) { return static_cast<int>(std::lround(value)); }

Scene SceneOf(const platform::Window& window) {
  Scene scene;
  // Read anew for each scene, so a changed desktop palette shows up as a difference in colour.
  const QPalette palette = QApplication::palette();
  // Beyond a background picture smaller than the window.
  scene.back = window.DefaultBackColor ? palette.color(QPalette::Window) : ToQColor(window.BackColor);
  AddPicture(scene, window.Picture, 0, 0);
  const auto& controls = window.Controls();
  // Design order is frontmost first.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    if (const auto* image = dynamic_cast<const platform::Image*>(*it)) {
      if (image->Visible)
        AddPicture(scene, image->Picture, Pixels(image->Left), Pixels(image->Top));
    } else if (const auto* shape = dynamic_cast<const platform::Shape*>(*it)) {
      if (!shape->Visible) continue;
      SceneItem item;
      item.kind = SceneItem::Kind::Box;
      item.rect = Geometry(*shape, shape->Width, shape->Height);
      item.fill = ToQColor(shape->FillColor);
      item.border = ToQColor(shape->BorderColor);
      scene.items.push_back(std::move(item));
    } else if (const auto* label = dynamic_cast<const platform::Label*>(*it)) {
      if (!label->Visible) continue;
      SceneItem item;
      item.kind = SceneItem::Kind::Text;
      item.rect = Geometry(*label, label->Width, label->Height);
      item.opaque = label->Opaque;
      item.fill = label->ButtonTextBackColor ? palette.color(QPalette::ButtonText)
                                             : ToQColor(label->BackColor);
      item.text = label->Caption;
      item.textColor = label->DefaultForeColor ? palette.color(QPalette::WindowText)
                                               : ToQColor(label->ForeColor);
      item.font = label->TextFont;
      item.flags = AlignFlags(label->Align) | Qt::AlignTop |
                   (label->WordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
      scene.items.push_back(std::move(item));
    }
  }
  return scene;
}

const QPixmap& PicturePixels(const std::string& resource) {
  // A picture that fails to load is kept as a null pixmap and not tried again. References handed
  // out stay valid as the map grows, since unordered_map does not move its elements.
  static std::unordered_map<std::string, QPixmap> loaded;
  auto it = loaded.find(resource);
  if (it == loaded.end())
    it = loaded.emplace(resource, QPixmap(QStringLiteral(":/pictures/") + ToQString(resource))).first;
  return it->second;
}

// Items are matched by index, and a differing pair adds the rectangle around both places: an item
// 20 wide moved from x 10 to x 14 yields x 10, width 24. Equal scenes give an empty region too, so
// test for equality before taking empty as a full repaint.
QRegion Changed(const Scene& before, const Scene& after) {
  if (before.back != after.back || before.items.size() != after.items.size()) return {};
  QRegion changed;
  for (std::size_t i = 0; i < after.items.size(); ++i)
    if (!(before.items[i] == after.items[i]))
      changed += before.items[i].rect.united(after.items[i].rect);
  return changed;
}

void Paint(QPainter& p, const QRect& area, const Scene& scene) {
  p.setClipRect(area);
  // This wipes the area, so unchanged items that touch it must be drawn again as well, in list
  // order.
  p.fillRect(area, scene.back);
  for (const SceneItem& item : scene.items) {
    // Items outside the area are not laid out at all: a long name costs
    // nothing while only a tank moves.
    if (item.rect.isEmpty() || !item.rect.intersects(area)) continue;
    switch (item.kind) {
      case SceneItem::Kind::Picture:
        // At its own size; the transparent colour is the image's alpha.
        p.drawPixmap(item.rect.topLeft(), PicturePixels(item.resource),
                     QRect(QPoint(0, 0), item.rect.size()));
        break;
      case SceneItem::Kind::Box:
        p.fillRect(item.rect, item.fill);
        p.setPen(item.border);
        p.setBrush(Qt::NoBrush);
        p.drawRect(item.rect.adjusted(0, 0, -1, -1));  // one pixel, inside
        break;
      case SceneItem::Kind::Text:
        // A label keeps its size: what does not fit is cut off at its edges.
        p.save();
        // Intersecting keeps the clip to the area; replacing it would let text reach pixels that
        // are not being repainted. The restore below keeps this label's clip from cutting later
        // items.
        p.setClipRect(item.rect, Qt::IntersectClip);
        if (item.opaque) p.fillRect(item.rect, item.fill);
        p.setFont(ToQFont(item.font));
        p.setPen(item.textColor);
        p.drawText(item.rect, item.flags, ToQString(item.text));
        p.restore();
        break;
    }
  }
}

}  // namespace platform::qt
