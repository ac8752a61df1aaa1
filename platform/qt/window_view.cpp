/*
 * Mirrors one run-time window as a Qt top-level window and turns what the user does in it back
 * into run-time calls. The widgets are built once, in the constructor, and each is remembered
 * beside its core object; Update then copies state from core to widget, writing only what differs.
 * Input travels the other way: handlers pass the window's id and an action to View::Deliver, and
 * the sync that follows calls Update again. Retire ends this cycle when the core window is gone,
 * so from then on close and activation events are no longer delivered.
 */
#include "platform/qt/window_view.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOption>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <limits>

#if DK_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "platform/qt/fonts.h"
#include "platform/qt/view.h"
#include "platform/runtime.h"

namespace platform::qt {

namespace {

// Geometry, visibility and font of a control that is a real widget.
template <class C>
void Place(QWidget& w, const C& c) {
  const QRect g = Geometry(c, c.Width, c.Height);
  if (w.geometry() != g) w.setGeometry(g);
  const QFont f = ToQFont(c.TextFont);
  if (w.font() != f) w.setFont(f);
  // isVisibleTo asks for the control's own setting. isVisible would be false for each child of a
  // hidden window, and setVisible would then be called at every sync.
  if (w.isVisibleTo(w.parentWidget()) != c.Visible) w.setVisible(c.Visible);
}

// Called at every sync, so an unchanged colour returns early and causes no palette change or
// repaint. The palette is copied and changed in one role; the others stay.
void SetBackground(QWidget& w, QPalette::ColorRole role, const QColor& color) {
  if (w.palette().color(role) == color) return;
  QPalette p = w.palette();
  p.setColor(role, color);
  w.setPalette(p);
}

Qt::WindowFlags FlagsFor(const platform::Window& w) {
  const bool fixed = w.Border == platform::BorderStyle::FixedDialog;
  if (!w.ControlBox)
    // Titled, without system menu, minimise, maximise or close button.
    return (fixed ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  // CustomizeWindowHint drops the default decorations, so a fixed dialog gets just those named
  // here: title, system menu and close, without minimise or maximise.
  if (fixed)
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
  return Qt::Window;
}

// A caption with '&' would turn a letter into a shortcut; menu items have none.
QString MenuText(const std::string& caption) {
  // "Save & Quit" becomes "Save && Quit", which Qt draws with a single '&'.
  return ToQString(caption).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

// ---- the client area -------------------------------------------------------

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("client"));
  // A click on the bare client area leaves the focus where it is, so KeyTarget goes on naming the
  // same widget.
  setFocusPolicy(Qt::NoFocus);
  // Every pixel is painted each time: nothing to clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void Canvas::Show(Scene scene) {
  if (scene == scene_) return;
  // Only where something changed: a moving tank repaints its own strip, not
  // the whole field, 64 times a second.
  const QRegion changed = Changed(scene_, scene);
  scene_ = std::move(scene);
  // The scenes differ here, so an empty region means that no smaller area could be named, and the
  // whole canvas is repainted.
  if (changed.isEmpty()) update();
  else update(changed);
}

void Canvas::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // Paint gets the bounding rectangle of the dirty region. It must cover it fully, since Qt clears
  // nothing beforehand.
  Paint(p, event->rect(), scene_);
}

// ---- graphical option buttons ----------------------------------------------

PictureButton::PictureButton(QWidget* parent) : QPushButton(parent) { setCheckable(true); }

void PictureButton::SetFace(const QColor& back, const std::string& picture) {
  if (back == back_ && picture == picture_) return;
  back_ = back;
  picture_ = picture;
  update();
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  // A chosen button looks the same as one held down, so it stays sunken after the mouse is
  // released.
  const bool pressed = isDown() || isChecked();
  p.fillRect(r, back_);
  // The top-left part of the picture fills the face inside the bevel.
  if (!picture_.empty()) {
    // Inset by the bevel's two pixels on each side: a 40 by 40 button shows a 36 by 36 cut of the
    // picture, cropped and not scaled.
    const QRect face = r.adjusted(2, 2, -2, -2);
    p.drawPixmap(face.topLeft(), PicturePixels(picture_), QRect(QPoint(0, 0), face.size()));
  }
  // A two-pixel bevel: raised, or sunken while the button is chosen.
  const QColor light(255, 255, 255), shade(128, 128, 128), dark(0, 0, 0), face(212, 208, 200);
  const QColor outerTopLeft = pressed ? dark : light, outerBottomRight = pressed ? light : dark;
  const QColor innerTopLeft = pressed ? shade : face, innerBottomRight = pressed ? face : shade;
  // The bottom and right lines are drawn last, so they own the two corners shared with the top and
  // left lines.
  auto bevel = [&](const QRect& b, const QColor& tl, const QColor& br) {
    p.setPen(tl);
    p.drawLine(b.topLeft(), b.topRight());
    p.drawLine(b.topLeft(), b.bottomLeft());
    p.setPen(br);
    p.drawLine(b.bottomLeft(), b.bottomRight());
    p.drawLine(b.topRight(), b.bottomRight());
  };
  bevel(r, outerTopLeft, outerBottomRight);
  bevel(r.adjusted(1, 1, -1, -1), innerTopLeft, innerBottomRight);
  const QRect textArea = r.translated(pressed ? 1 : 0, pressed ? 1 : 0);
  p.setFont(font());
  p.setPen(palette().color(QPalette::ButtonText));
  p.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, text());
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = r.adjusted(4, 4, -4, -4);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
  }
}

// ---- the window ------------------------------------------------------------

WindowView::WindowView(View& view, platform::Window& window)
    : QWidget(nullptr, FlagsFor(window)), view_(view), id_(window.Id()) {
  setObjectName(ToQString(window.ClassName));
  Build(window);
}

// Runs once, from the constructor. The set of widgets is fixed afterwards: Update changes their
// properties but adds and removes none.
void WindowView::Build(platform::Window& window) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  canvas_ = new Canvas(this);
  layout->addWidget(canvas_);

  if (!window.Menu().empty()) {
    menuBar_ = new QMenuBar(this);
    // Keeps the bar inside the window on every desktop; OpenFirstTime counts its height into the
    // window's.
    menuBar_->setNativeMenuBar(false);
    // The items of one bar share one font: the first item's.
    menuBar_->setFont(ToQFont(window.Menu().front()->TextFont));
    for (platform::MenuItem* item : window.Menu()) {
      QAction* action = menuBar_->addAction(MenuText(item->Caption));
      connect(action, &QAction::triggered, this, [this, item] {
        // The item is touched only inside the action, which Deliver runs only while the window
        // still exists. This relies on the item living as long as its window.
        view_.Deliver(id_, [item](platform::Window& w) { w.Run().Click(*item); });
      });
      items_.emplace_back(item, action);
    }
    layout->setMenuBar(menuBar_);
  }

  if (window.Border == platform::BorderStyle::FixedDialog) {
    canvas_->setFixedSize(window.ClientWidth, window.ClientHeight);
    // The layout's constraint, not only the client's, keeps the frame fixed.
    layout->setSizeConstraint(QLayout::SetFixedSize);
  }
  if (window.HasIcon) setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));

  // Widgets stack in creation order, so the backmost control comes first.
  struct Focusable {
    int tabIndex;
    QWidget* widget;
  };
  std::vector<Focusable> focusable;
  const auto& controls = window.Controls();
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    platform::Control* c = *it;
    if (auto* box = dynamic_cast<platform::TextBox*>(c)) {
      auto* edit = new QLineEdit(canvas_);
      // QLineEdit's default limit would cut a longer text, which would then differ from the core's
      // at every sync.
      edit->setMaxLength(std::numeric_limits<int>::max());
      edit->setText(ToQString(box->Text));
      // setText leaves the cursor at the end; from the start, a long text shows its beginning.
      edit->setCursorPosition(0);
      // Only what the user types goes back; our own setText does not.
      connect(edit, &QLineEdit::textEdited, this, [this, box](const QString& text) {
        // The text is captured by value because Deliver may queue the action until after a running
        // sync.
        view_.Deliver(id_, [box, text](platform::Window& w) {
          w.Run().Edit(*box, text.toUtf8().toStdString());
        });
      });
      edits_.emplace_back(box, edit);
      focusable.push_back({box->TabIndex, edit});
      edit->setObjectName(ToQString(c->Name()));
    } else if (auto* option = dynamic_cast<platform::OptionButton*>(c)) {
      QAbstractButton* button = option->Graphical
                                    ? static_cast<QAbstractButton*>(new PictureButton(canvas_))
                                    : new QRadioButton(canvas_);
      // Created with the first option button; plain and graphical ones share this one group, so
      // the window has a single choice among them.
      if (!group_) {
        group_ = new QButtonGroup(this);
        group_->setExclusive(true);
      }
      group_->addButton(button);
      // clicked comes from the user alone; setChecked does not emit it, so Update cannot send a
      // choice back as if it were new.
      connect(button, &QAbstractButton::clicked, this, [this, option] {
        view_.Deliver(id_, [option](platform::Window& w) { w.Run().Select(*option); });
      });
      options_.emplace_back(option, button);
      focusable.push_back({option->TabIndex, button});
      button->setObjectName(ToQString(c->Name()));
    } else if (auto* command = dynamic_cast<platform::CommandButton*>(c)) {
      auto* button = new QPushButton(canvas_);
      // A focused button answers Enter as well as Space.
      button->setAutoDefault(true);
      connect(button, &QPushButton::clicked, this, [this, command] {
        view_.Deliver(id_, [command](platform::Window& w) { w.Run().Click(*command); });
      });
      buttons_.emplace_back(command, button);
      focusable.push_back({command->TabIndex, button});
      button->setObjectName(ToQString(c->Name()));
    }
  }
  // Controls with equal tab indexes keep their creation order, back to front.
  std::stable_sort(focusable.begin(), focusable.end(),
                   [](const Focusable& a, const Focusable& b) { return a.tabIndex < b.tabIndex; });
  // Links neighbours in pairs: indexes 2, 0, 1 give the chain 0 to 1 to 2. Writing i + 1 < size()
  // rather than i < size() - 1 keeps an empty list from wrapping around.
  for (std::size_t i = 0; i + 1 < focusable.size(); ++i)
    QWidget::setTabOrder(focusable[i].widget, focusable[i + 1].widget);
  if (!focusable.empty()) firstFocus_ = focusable.front().widget;
  // The menu bar takes no focus: a window without focusable controls gets
  // its keys itself.
  if (menuBar_) menuBar_->setFocusPolicy(Qt::NoFocus);
}

// Returns true when the window is visible and was shown anew since the last Update that saw it
// visible; Sync then raises it.
bool WindowView::Update(const platform::Window& window) {
  if (window.Caption != caption_) {
    caption_ = window.Caption;
    setWindowTitle(ToQString(caption_));
  }
  canvas_->Show(SceneOf(window));

  for (auto& [box, edit] : edits_) {
    Place(*edit, *box);
    SetBackground(*edit, QPalette::Base, ToQColor(box->BackColor));
    const QString text = ToQString(box->Text);
    // The comparison keeps typing undisturbed: after an edit the core usually holds the same text
    // already, while setText would throw the cursor to the end and drop the selection.
    if (edit->text() != text) edit->setText(text);
  }
  for (auto& [option, button] : options_) {
    Place(*button, *option);
    const QString caption = ToQString(option->Caption);
    if (button->text() != caption) button->setText(caption);
    if (auto* picture = dynamic_cast<PictureButton*>(button))
      picture->SetFace(ToQColor(option->BackColor),
                       option->FacePicture ? option->FacePicture->resource : std::string());
    // With the group's rule lifted, each button takes its own Value, whatever order the loop meets
    // them in. When the choice moves from A to B, A can be cleared before B is set.
    if (button->isChecked() != option->Value) {
      // An exclusive group refuses to clear its chosen button.
      group_->setExclusive(false);
      button->setChecked(option->Value);
      group_->setExclusive(true);
    }
  }
  for (auto& [command, button] : buttons_) {
    Place(*button, *command);
    const QString caption = ToQString(command->Caption);
    if (button->text() != caption) button->setText(caption);
  }
  for (auto& [item, action] : items_) {
    // Compared in escaped form, as the action holds it; a raw "A & B" would never equal "A && B"
    // and would be set again at every sync.
    const QString caption = MenuText(item->Caption);
    if (action->text() != caption) action->setText(caption);
  }

  // The widgets above are updated even while hidden, so a window shown later opens with current
  // contents. serial_ is left alone here, so that showing still counts as a rise.
  if (!window.Visible()) {
    if (isVisible()) hide();
    return false;
  }
  if (!opened_)
    OpenFirstTime(window);
  else if (!isVisible())
    show();
  // With serial_ at 3 and a ShowSerial of 5 this is true once; the next Update compares 5 with 5
  // and leaves the stacking alone.
  const bool risen = window.ShowSerial() > serial_;
  serial_ = window.ShowSerial();
  return risen;
}

// Size and position are set this one time, so a window hidden and shown again stays where the user
// put it. The order matters: the taskbar state precedes show(), and the size must be known before
// centring.
void WindowView::OpenFirstTime(const platform::Window& window) {
  opened_ = true;
  if (!window.ShowInTaskbar) SkipTaskbar(*this);
  // The client area gets the design's size; the menu bar comes on top.
  if (window.Border == platform::BorderStyle::FixedDialog) {
    adjustSize();
  } else {
    const int menuHeight = menuBar_ ? std::max(menuBar_->heightForWidth(window.ClientWidth),
                                               menuBar_->sizeHint().height())
                                    : 0;
    // A client height of 300 under a 22-pixel menu bar makes a window 322 high, which leaves the
    // canvas its full 300.
    resize(window.ClientWidth, window.ClientHeight + menuHeight);
  }
  // Centred on the screen; a window centred on its owner has none here.
  if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
    const QRect area = s->availableGeometry();
    // On a free area of 1920 by 1040 at the origin the centre is (959, 519), so a 400 by 300
    // window goes to (759, 369).
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  if (firstFocus_) firstFocus_->setFocus(Qt::OtherFocusReason);
  show();
  // Before show() the call could only note the wish; it is repeated now that the widget can really
  // take the focus.
  if (firstFocus_) firstFocus_->setFocus(Qt::OtherFocusReason);
}

// The view's event filter takes a key only when it arrives at this widget, so a key that Qt passes
// on to the parents counts once. Without a focused child the window itself is the target.
QWidget* WindowView::KeyTarget() {
  QWidget* f = focusWidget();
  return f ? f : this;
}

// Deletion waits for the event loop because a sync often runs inside a signal of one of our own
// widgets: a click may unload the window while its button is still on the call stack. The view
// forgets its pointer right after this call.
void WindowView::Retire() {
  retired_ = true;
  hide();
  deleteLater();
}

void WindowView::closeEvent(QCloseEvent* event) {
  // The run time decides: it unloads the window, and the next sync removes us.
  event->ignore();
  if (!retired_) view_.Deliver(id_, [](platform::Window& w) { w.Run().CloseButton(w); });
}

bool WindowView::event(QEvent* event) {
  // Sync's own activateWindow may land here at once; Deliver then queues the action until the sync
  // is over. The base class still handles the event.
  if (event->type() == QEvent::WindowActivate && !retired_)
    view_.Deliver(id_, [](platform::Window& w) { w.Run().Activate(w); });
  return QWidget::event(event);
}

// ---- taskbar ---------------------------------------------------------------

void SkipTaskbar(QWidget& window) {
#if DK_HAVE_XCB
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  // On a platform other than X11 there is no such interface, and the window simply keeps its
  // taskbar entry.
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* c = x11->connection();
  // Asks the X server for the atom's number and waits for the answer. The 0 has the server create
  // a name it does not know yet; a failed request gives XCB_ATOM_NONE. The reply belongs to the
  // caller, hence the free.
  auto atom = [c](const char* name) -> xcb_atom_t {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(qstrlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
  };
  const xcb_atom_t state = atom("_NET_WM_STATE");
  const xcb_atom_t skip = atom("_NET_WM_STATE_SKIP_TASKBAR");
  if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE) return;
  // Set on the unmapped window: Qt merges its own states into it at show().
  const auto id = static_cast<xcb_window_t>(window.winId());
  // winId() above creates the native window if there is none yet, so the property can be set
  // before the first show(). Appending keeps the states already listed.
  xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &skip);
  // xcb buffers requests; this sends the change out now instead of at some later flush.
  xcb_flush(c);
#else
  (void)window;
#endif
}

}  // namespace platform::qt
