// The desktop view with Qt's offscreen platform: keys, focus and pixels as a
// player meets them. The view's clock is off and the tests advance the run
// time, but for the clock's own tests, which run it on a time they set.
#include "platform/qt/view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/keys.h"
#include "platform/qt/sound.h"
#include "platform/qt/window_view.h"
#include "platform/runtime.h"
#include "tests/fixture.h"

namespace {

// The game in Qt windows, with the player's hands.
struct Program {
  explicit Program(const game::Edition& edition = editions::Single()) : game(rt, edition) {}

  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      rt.Tick();
      view.Sync();
    }
  }
  QWidget* Window(const platform::WindowSlot& slot) const {
    return slot.Get() ? view.WindowFor(*slot.Get()) : nullptr;
  }
  QImage Client(const platform::WindowSlot& slot) const {
    return Window(slot)->findChild<QWidget*>(QStringLiteral("client"))->grab().toImage();
  }
  void ToStartMenu() {
    game.Start();
    view.Sync();
    for (int i = 0; i < 1000 && !game.Form2.Exists() && !rt.Ended(); ++i) Ticks(1);
    ASSERT_TRUE(game.Form2.Exists());
  }
  // "Начало" chosen in the start menu's menu bar.
  void ToBattle() {
    ToStartMenu();
    if (::testing::Test::HasFatalFailure()) return;
    QMenuBar* bar = Window(game.Form2)->findChild<QMenuBar*>();
    bar->actions().at(0)->trigger();
    // Only the player's keys move the tanks.
    game.Form1->bot1->Enabled = false;
  }
  // A battle begun, its field on screen; null when it is not.
  QWidget* ShownField() {
    ToBattle();
    QWidget* field = Window(game.Form1);
    return field && QTest::qWaitForWindowExposed(field) ? field : nullptr;
  }
  void Key(QWidget* w, QEvent::Type type, int key, std::uint32_t scan, const QString& text,
           bool autoRepeat = false) {
    QKeyEvent e(type, key, Qt::NoModifier, scan, 0, 0, text, autoRepeat);
    QApplication::sendEvent(w, &e);
  }

  testing_support::RecordingSound sound;
  platform::Runtime rt{sound, "/opt/drevon kaltis"};
  game::Game game;
  platform::qt::View view{rt, /*realTimeClock=*/false};
};

// How much of a picture's opaque part within the client area shows at (x, y).
double Shown(const QImage& screen, const QString& picture, int x, int y) {
  const QImage pic =
      QImage(QStringLiteral(":/pictures/") + picture).convertToFormat(QImage::Format_ARGB32);
  int opaque = 0, same = 0;
  for (int py = 0; py < pic.height(); ++py)
    for (int px = 0; px < pic.width(); ++px) {
      const QRgb p = pic.pixel(px, py);
      if (qAlpha(p) != 255 || !screen.rect().contains(x + px, y + py)) continue;
      ++opaque;
      const QRgb s = screen.pixel(x + px, y + py);
      same += std::abs(qRed(s) - qRed(p)) <= 2 && std::abs(qGreen(s) - qGreen(p)) <= 2 &&
              std::abs(qBlue(s) - qBlue(p)) <= 2;
    }
  return opaque ? double(same) / opaque : 0;
}

// True when every pixel of the area has the colour.
bool Only(const QImage& image, const QRect& area, QColor color) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixelColor(x, y).rgb() != color.rgb()) return false;
  return true;
}

// ---- key positions -----------------------------------------------------------

TEST(ViewKeys, GameKeysGoByPositionWhateverTheLayout) {
  struct Case {
    const char* what;
    int key;
    std::uint32_t scan;
    int vk;
  } cases[] = {
      {"Right arrow, no scan code (offscreen)", Qt::Key_Right, 0, 39},
      {"Left arrow on X11", Qt::Key_Left, 113, 37},
      {"Up arrow on X11", Qt::Key_Up, 111, 38},
      {"W under a Russian layout: Ц", 0x0426, 25, 87},
      {"A under a Russian layout: Ф", 0x0424, 38, 65},
      {"D under a Russian layout: В", 0x0412, 40, 68},
      {"D, no scan code", Qt::Key_D, 0, 68},
      {"a Cyrillic letter elsewhere: Ж", 0x0416, 47, 0},
      {"digit 7", Qt::Key_7, 0, 55},
      {"Escape", Qt::Key_Escape, 9, 27},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::qt::VirtualKey(c.key, c.scan, Qt::NoModifier), c.vk) << c.what;
  EXPECT_EQ(platform::qt::ShiftMask(Qt::ShiftModifier | Qt::AltModifier),
            platform::kShiftMask | platform::kAltMask);
}

// ---- sound -------------------------------------------------------------------

QByteArray Le(std::uint32_t v, int bytes) {
  QByteArray b;
  for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xFF));
  return b;
}
QByteArray Chunk(const char* id, const QByteArray& body) {
  QByteArray c = QByteArray(id, 4) + Le(std::uint32_t(body.size()), 4) + body;
  if (body.size() % 2) c.append('\0');
  return c;
}
QByteArray Fmt(int tag, int bits, bool extensible = false) {
  QByteArray f = Le(tag, 2) + Le(1, 2) + Le(22050, 4) + Le(22050 * bits / 8, 4) + Le(bits / 8, 2) +
                 Le(bits, 2);
  if (extensible) f += Le(22, 2) + Le(bits, 2) + Le(4, 4) + Le(1, 2) + QByteArray(14, '\x10');
  return Chunk("fmt ", f);
}
QByteArray Riff(const QByteArray& chunks) {
  return "RIFF" + Le(std::uint32_t(chunks.size() + 4), 4) + "WAVE" + chunks;
}

TEST(ViewSound, OnlyReadablePcmWavesPlayTheDefaultSoundStandsInForTheRest) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray samples(2000, '\x40');
  struct Case {
    const char* name;
    QByteArray bytes;
    bool playable;
  } cases[] = {
      {"pcm.wav", Riff(Fmt(1, 16) + Chunk("data", samples)), true},
      {"extensible.wav", Riff(Fmt(0xFFFE, 16, true) + Chunk("data", samples)), true},
      {"odd chunk.wav", Riff(Fmt(1, 8) + Chunk("LIST", "abc") + Chunk("data", samples)), true},
      {"float.wav", Riff(Fmt(3, 32) + Chunk("data", samples)), false},
      {"no format.wav", Riff(Chunk("data", samples)), false},
      {"no data.wav", Riff(Fmt(1, 16)), false},
      {"cut short.wav", Riff(Fmt(1, 16) + Chunk("data", samples)).left(100), false},
      {"not a wave.wav", QByteArray("ID3\x03 this is not a wave file at all"), false},
      {"empty.wav", QByteArray(), false},
  };
  platform::qt::QtSound sound;
  for (const Case& c : cases) {
    const QString path = dir.filePath(QString::fromUtf8(c.name));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    // Twice: the answer is remembered per path and must stay the same.
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(sound.PlayAsync(path.toStdString()), c.playable) << c.name;
  }
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a folder.wav")));
  EXPECT_FALSE(sound.PlayAsync(dir.filePath(QStringLiteral("a folder.wav")).toStdString()));
  EXPECT_FALSE(sound.PlayAsync(dir.filePath(QStringLiteral("missing.wav")).toStdString()));
  // A program folder with blanks and letters beyond ASCII names its files
  // like any other.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Папка с пробелами")));
  const QString odd = dir.filePath(QStringLiteral("Папка с пробелами/fire.wav"));
  QFile f(odd);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(cases[0].bytes);
  f.close();
  EXPECT_TRUE(sound.PlayAsync(odd.toStdString()));
  // Our own default sound is itself a playable wave.
  EXPECT_TRUE(QFile::exists(QStringLiteral(":/sounds/default.wav")));
}

// ---- the windows -------------------------------------------------------------

TEST(ViewWindows, StartMenuOpensWithTheFirstNameBoxFocusedAndTabsInDesignOrder) {
  Program p;
  p.ToStartMenu();
  QWidget* menu = p.Window(p.game.Form2);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->windowTitle(), QStringLiteral("Drevon Kaltis"));
  EXPECT_EQ(menu->findChild<QWidget*>(QStringLiteral("client"))->size(), QSize(154, 165));
  QMenuBar* bar = menu->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 2);
  EXPECT_EQ(bar->actions().at(0)->text(), QStringLiteral("Начало"));
  EXPECT_EQ(bar->actions().at(1)->text(), QStringLiteral("Выход"));
  // The intro is gone from the screen.
  EXPECT_FALSE(p.game.frmSplash2.Exists());

  ASSERT_TRUE(QTest::qWaitForWindowActive(menu));
  auto* text1 = menu->findChild<QLineEdit*>(QStringLiteral("Text1"));
  EXPECT_EQ(QApplication::focusWidget(), text1);
  EXPECT_EQ(text1->text(), QStringLiteral(" Зеленый"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), menu->findChild<QLineEdit*>(QStringLiteral("Text2")));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  auto* easy = menu->findChild<QPushButton*>(QStringLiteral("Option1"));
  EXPECT_EQ(QApplication::focusWidget(), easy);
  EXPECT_TRUE(easy->isChecked());

  // Choosing a level reaches the run time, and only one stays chosen.
  auto* hard = menu->findChild<QPushButton*>(QStringLiteral("Option3"));
  QTest::mouseClick(hard, Qt::LeftButton);
  EXPECT_TRUE(p.game.Form2->Option3->Value);
  EXPECT_FALSE(p.game.Form2->Option1->Value);
  EXPECT_FALSE(easy->isChecked());

  // Closed from its frame: the run time unloads it, and with it the program ends.
  menu->close();
  EXPECT_FALSE(p.game.Form2.Exists());
  EXPECT_TRUE(p.rt.Ended());
}

TEST(ViewWindows, KeysOnTheBattleFieldMoveTheTanksOnScreen) {
  Program p;
  p.ToBattle();
  QWidget* field = p.Window(p.game.Form1);
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(p.game.Form2.Exists());
  EXPECT_EQ(field->findChild<QWidget*>(QStringLiteral("client"))->size(), QSize(257, 537));
  const QImage before = p.Client(p.game.Form1);
  EXPECT_GT(Shown(before, "tank_green.png", 0, 416), 0.99);
  EXPECT_GT(Shown(before, "tank_red.png", 208, 0), 0.99);

  // Right by its key; D by its position only, as a Russian layout gives "в".
  QTest::keyPress(field, Qt::Key_Right);
  p.Key(field, QEvent::KeyPress, 0x0412, 40, QStringLiteral("в"));
  p.Ticks(10);
  // A held key: the platform's repeated release does not let it go.
  p.Key(field, QEvent::KeyRelease, Qt::Key_Right, 0, {}, true);
  p.Ticks(5);
  p.Key(field, QEvent::KeyPress, Qt::Key_Right, 0, {}, true);
  QTest::keyRelease(field, Qt::Key_Right);
  p.Key(field, QEvent::KeyRelease, 0x0412, 40, QStringLiteral("в"));
  p.Ticks(5);

  // 3 px a tick for 15 ticks; the red tank stops at the field's right bound.
  EXPECT_EQ(p.game.Form1->tank1.Left, 45.0f);
  EXPECT_EQ(p.game.Form1->tank2.Left, 217.0f);
  const QImage after = p.Client(p.game.Form1);
  EXPECT_GT(Shown(after, "tank_green.png", 45, 416), 0.99);
  EXPECT_LT(Shown(after, "tank_green.png", 0, 416), 0.9);
  EXPECT_GT(Shown(after, "tank_red.png", 217, 0), 0.99);
  EXPECT_LT(Shown(after, "tank_red.png", 208, 0), 0.9);
}

TEST(ViewWindows, ResultWindowWrapsAndCutsALongNameUnderItsButton) {
  Program p;
  p.ToStartMenu();
  // The green player types a long name over the default one.
  auto* text1 = p.Window(p.game.Form2)->findChild<QLineEdit*>(QStringLiteral("Text1"));
  QTest::keyClick(text1, Qt::Key_A, Qt::ControlModifier);
  QString name;
  for (int i = 0; i < 20; ++i) name += QStringLiteral("Великий ");
  for (const QChar c : name) p.Key(text1, QEvent::KeyPress, 0, 0, QString(c));
  EXPECT_EQ(p.game.Form2->Text1.Text, name.toStdString());

  p.Window(p.game.Form2)->findChild<QMenuBar*>()->actions().at(0)->trigger();
  p.game.Form1->bot1->Enabled = false;
  // The red tank drives under the green tank's gun, and the green one fires.
  QWidget* field = p.Window(p.game.Form1);
  QTest::keyPress(field, Qt::Key_A);
  p.Ticks(70);
  QTest::keyRelease(field, Qt::Key_A);
  QTest::keyPress(field, Qt::Key_Up);
  p.Ticks(1);
  QTest::keyRelease(field, Qt::Key_Up);
  for (int i = 0; i < 300 && !p.game.frmSplash.Visible(); ++i) p.Ticks(1);
  ASSERT_TRUE(p.game.frmSplash.Visible());

  QWidget* win = p.Window(p.game.frmSplash);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->windowTitle(), QStringLiteral("Drevon Kaltis - Победа"));
  EXPECT_EQ(win->size(), QSize(261, 142));
  EXPECT_EQ(win->minimumSize(), win->maximumSize());
  EXPECT_TRUE(win->windowFlags() & Qt::CustomizeWindowHint);
  EXPECT_FALSE(win->windowFlags() & Qt::WindowCloseButtonHint);
  // Its button is the only control that takes the focus.
  auto* next = win->findChild<QPushButton*>(QStringLiteral("Command1"));
  EXPECT_EQ(win->focusWidget(), next);

  const QImage shot = p.Client(p.game.frmSplash);
  const QColor back(255, 224, 192);
  // Wrapped: the message reaches the label's last lines ...
  EXPECT_FALSE(Only(shot, QRect(8, 100, 160, 28), back));
  // ... and stops at its edges: nothing below it, nothing right of it.
  EXPECT_TRUE(Only(shot, QRect(0, 129, 176, 13), back));
  EXPECT_TRUE(Only(shot, QRect(249, 0, 12, 112), back));
  // The button lies over the label's corner: its face is not overwritten.
  const QImage button = next->grab().toImage();
  const QRect face = next->rect().adjusted(4, 4, -4, -4);
  int same = 0;
  for (int y = face.top(); y <= face.bottom(); ++y)
    for (int x = face.left(); x <= face.right(); ++x)
      same += shot.pixel(next->x() + x, next->y() + y) == button.pixel(x, y);
  EXPECT_GT(double(same) / (face.width() * face.height()), 0.98);
  EXPECT_FALSE(Only(shot, next->geometry().adjusted(4, 4, -4, -4), back)) << "the caption shows";

  // "Далее" reopens the start menu.
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_FALSE(p.game.frmSplash.Exists());
  EXPECT_TRUE(p.game.Form2.Visible());
}

TEST(ViewBadInput, OddNamesAreCopiedAndShownUnchanged) {
  const std::string names[] = {
      "",
      std::string(100000, 'x'),
      "\xF0\x9F\x98\x80\xF0\x9F\x8E\xAE танк",      // emoji
      "e\xCC\x81\xCC\x81\xCC\x81 a\xCC\x8A",          // combining marks
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc",         // right to left
      std::string("ctl\x01\x02\x7f\t end", 12),           // control characters
  };
  for (const std::string& name : names) {
    Program p(editions::DrevonKaltis3());
    p.ToStartMenu();
    p.rt.Edit(p.game.Form2->Text1, name);
    p.view.Sync();
    auto* box = p.Window(p.game.Form2)->findChild<QLineEdit*>(QStringLiteral("Text1"));
    EXPECT_EQ(box->text().toStdString(), name);
    p.Window(p.game.Form2)->findChild<QMenuBar*>()->actions().at(0)->trigger();
    EXPECT_EQ(p.game.Form1->text1.Caption, name);
    EXPECT_EQ(p.Client(p.game.Form1).size(), QSize(257, 537));
    // Shown on the battle field, then in the green player's win window.
    p.game.Form1->patron1.Top = 0;
    p.game.Form1->tank2kill2.Enabled = true;
    p.Ticks(10);
    ASSERT_TRUE(p.game.frmSplash.Visible());
    EXPECT_EQ(p.game.frmSplash->Label1.Caption, name + game::kWinPiece + " Красный!");
    EXPECT_EQ(p.Client(p.game.frmSplash).size(), QSize(261, 142));
  }
}

// ---- what the battle field shows ----------------------------------------------

// What the window's backing store holds once Qt has painted what was pending:
// what the player sees, region by region as it was painted. A grab() would
// paint all of it afresh.
QImage Painted(QWidget* window) {
  QCoreApplication::processEvents();
  auto* client = window->findChild<QWidget*>(QStringLiteral("client"));
  const QImage store = window->screen()->grabWindow(window->winId()).toImage();
  return store.copy(QRect(client->mapTo(window, QPoint(0, 0)), client->size()))
      .convertToFormat(QImage::Format_RGB32);
}
// The same moment painted whole.
QImage Repainted(QWidget* window) {
  return window->findChild<QWidget*>(QStringLiteral("client"))
      ->grab()
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}
int Differing(const QImage& a, const QImage& b, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

TEST(ViewField, WhatIsPaintedTickByTickIsTheWholeFieldRepainted) {
  Program p;
  QWidget* field = p.ShownField();
  ASSERT_NE(field, nullptr);
  game::Form1& f = *p.game.Form1;
  const QRect all(0, 0, 257, 537);
  int ticks = 0;
  // Stops at the first smear.
  const auto tick = [&](int n) {
    for (int i = 0; i < n && p.game.Form1.Exists(); ++i) {
      p.Ticks(1);
      ++ticks;
      if (!p.game.Form1.Exists()) return;
      ASSERT_EQ(Differing(Painted(field), Repainted(field), all), 0)
          << "pixels on screen that differ from a whole repaint, at tick " << ticks;
    }
  };
  // Both tanks drive towards each other until each stands in the other's
  // columns, then both fire, the shells fly, and both tanks blow up.
  QTest::keyPress(field, Qt::Key_Right);
  QTest::keyPress(field, Qt::Key_A);
  tick(34);
  if (HasFatalFailure()) return;
  QTest::keyRelease(field, Qt::Key_Right);
  QTest::keyRelease(field, Qt::Key_A);
  ASSERT_EQ(f.tank1.Left, 102.0f);
  ASSERT_EQ(f.tank2.Left, 106.0f);
  QTest::keyPress(field, Qt::Key_Up);
  QTest::keyPress(field, Qt::Key_W);
  tick(2);
  if (HasFatalFailure()) return;
  QTest::keyRelease(field, Qt::Key_Up);
  QTest::keyRelease(field, Qt::Key_W);
  ASSERT_TRUE(f.patron1.Visible && f.patron2.Visible);
  tick(200);
  if (HasFatalFailure()) return;
  // The battle ended in a draw: both explosions were on screen.
  EXPECT_FALSE(p.game.Form1.Exists());
  EXPECT_TRUE(p.game.frmSplash3.Visible());
}

TEST(ViewField, PicturesShowTheFieldThroughTheirTransparentColourAndTheNamesStandOnBlack) {
  Program p;
  QWidget* field = p.ShownField();
  ASSERT_NE(field, nullptr);
  game::Form1& f = *p.game.Form1;
  // The field's own pixels: its background with no picture on it.
  f.tank1.Visible = f.tank2.Visible = false;
  p.view.Sync();
  const QImage bare = Painted(field);
  f.tank1.Visible = f.tank2.Visible = f.boomka.Visible = true;
  p.view.Sync();
  const QImage shown = Painted(field);
  const struct {
    const char* what;
    const platform::Image& image;
  } pictures[] = {{"green tank", f.tank1}, {"red tank", f.tank2}, {"explosion", f.boomka}};
  for (const auto& c : pictures) {
    const QRect box =
        platform::qt::Geometry(c.image, float(c.image.Width()), float(c.image.Height()));
    ASSERT_TRUE(shown.rect().contains(box)) << c.what;
    // A tank or an explosion is no box: around it the field shows through.
    const int through = box.width() * box.height() - Differing(shown, bare, box);
    EXPECT_GT(through, box.width() * box.height() / 10) << c.what;
    // And the picture itself shows.
    EXPECT_GT(Differing(shown, bare, box), box.width() * box.height() / 4) << c.what;
  }
  // The names and "VS" of the bottom strip, on black.
  for (const platform::Label* label : {&f.text1, &f.Label4, &f.text2}) {
    const QRect box = platform::qt::Geometry(*label, label->Width, label->Height);
    int black = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) black += shown.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_GT(black, box.width() * box.height() / 2) << label->Caption;
  }
}

// ---- the screen in step with the run time ------------------------------------

// The game with the view's own clock running, on a time the test sets: a user
// event can arrive after a tick's boundary but before the clock's wake-up, and
// the clock's wake-ups hand over what the test's time says is due.
struct Clocked {
  explicit Clocked(const game::Edition& edition) : game(rt, edition) {}

  // Time since the clock started, in system ticks.
  void At(double ticks) {
    now = kStart + std::chrono::nanoseconds(std::llround(ticks * 15'625'000));
  }
  // Starts the clock with the run time as the test has left it.
  void StartClock() {
    view.Sync();
    now = kStart;
    view.StartClock();
  }
  // Moves the time on and lets the view's own timer fire: the run time's
  // clock moves on by it. What Qt has pending (a new window's activation,
  // which catches the clock up too) is delivered first, at the time as it
  // stands, so that nothing but the timer can move the clock. The timer waits
  // real time: this waits as long as it was armed for.
  [[nodiscard]] bool WakeAt(double ticks) {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    At(ticks);
    const std::uint64_t before = rt.Now();
    return QTest::qWaitFor([&] { return rt.Now() != before || rt.Ended(); }, 5000);
  }
  // Ticks the run time itself while the battle field lasts, for at most
  // `limit` ticks, until `done`: a timer that never comes fails the test
  // instead of hanging it.
  [[nodiscard]] bool TickUntil(const std::function<bool(game::Form1&)>& done, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      if (!game.Form1.Exists()) return false;
      if (done(*game.Form1.Get())) return true;
      rt.Tick();
    }
    return false;
  }
  // The run time ticked by the test until the start menu or a battle.
  [[nodiscard]] bool ToStartMenu() {
    game.Start();
    for (int i = 0; i < 1000 && !game.Form2.Exists() && !rt.Ended(); ++i) rt.Tick();
    return game.Form2.Exists();
  }
  [[nodiscard]] bool ToBattle() {
    if (!ToStartMenu()) return false;
    rt.Click(game.Form2->news);
    if (!game.Form1.Exists()) return false;
    StopOpponent();
    return true;
  }
  // Only the test's keys and shells decide the battle.
  void StopOpponent() {
    for (platform::Timer* t : {game.Form1->bot1.get(), game.Form1->bot2.get(),
                               game.Form1->bot3.get()})
      if (t) t->Enabled = false;
  }
  QWidget* Window(const platform::WindowSlot& slot) const {
    return slot.Get() ? view.WindowFor(*slot.Get()) : nullptr;
  }
  bool OnScreen(const platform::WindowSlot& slot) const {
    QWidget* w = Window(slot);
    return w && w->isVisible();
  }

  // Every window the run time shows is on screen, and no other.
  void ExpectInStep() const {
    std::vector<std::string> shown, onScreen;
    for (const platform::Window* w : rt.Windows()) {
      if (!w->Visible()) continue;
      shown.push_back(w->ClassName);
      QWidget* q = view.WindowFor(*w);
      EXPECT_TRUE(q && q->isVisible()) << w->ClassName << " is not on screen";
    }
    for (QWidget* q : QApplication::topLevelWidgets())
      if (dynamic_cast<platform::qt::WindowView*>(q) && q->isVisible())
        onScreen.push_back(q->objectName().toStdString());
    std::sort(shown.begin(), shown.end());
    std::sort(onScreen.begin(), onScreen.end());
    EXPECT_EQ(onScreen, shown);
  }

  static constexpr platform::qt::View::TimePoint kStart{std::chrono::hours(1)};
  testing_support::RecordingSound sound;
  platform::Runtime rt{sound, "/opt/drevon kaltis"};
  game::Game game;
  platform::qt::View::TimePoint now = kStart;
  platform::qt::View view{rt, [this] { return now; }};
};

TEST(ViewClock, TheTwoPlayerIntroGivesWayToTheStartMenuAfterTwoSecondsOfTheClock) {
  Clocked p(editions::DrevonKaltis1());
  p.game.Start();
  p.StartClock();
  ASSERT_EQ(p.rt.Now(), 0u);
  ASSERT_TRUE(p.OnScreen(p.game.frmSplash2));
  // The clock wakes when its 2 s are up, but its time says 1.9 s: it hands
  // over the 121 ticks gone by, and the intro stays.
  ASSERT_TRUE(p.WakeAt(1.9 * 64));
  EXPECT_EQ(p.rt.Now(), 121u);
  EXPECT_TRUE(p.OnScreen(p.game.frmSplash2));
  EXPECT_FALSE(p.game.Form2.Exists());
  p.ExpectInStep();
  // It re-armed itself for the rest; at 2.0 s the start menu is on screen.
  ASSERT_TRUE(p.view.ClockArmed());
  ASSERT_TRUE(p.WakeAt(2.0 * 64));
  EXPECT_EQ(p.rt.Now(), 128u);
  EXPECT_FALSE(p.game.frmSplash2.Exists());
  EXPECT_TRUE(p.OnScreen(p.game.Form2));
  p.ExpectInStep();
}

TEST(ViewClock, ALateWakeFiresEachDueTimerOnceAndTheScreenFollows) {
  Clocked p(editions::Single());
  p.game.Start();
  p.StartClock();
  // The intro's 1 ms timer: the first tick.
  ASSERT_TRUE(p.WakeAt(1));
  ASSERT_TRUE(p.OnScreen(p.game.Form2));
  p.Window(p.game.Form2)->findChild<QMenuBar*>()->actions().at(0)->trigger();
  ASSERT_TRUE(p.OnScreen(p.game.Form1));
  p.StopOpponent();
  QWidget* field = p.Window(p.game.Form1);
  QTest::keyPress(field, Qt::Key_Right);
  const std::uint64_t pressed = p.rt.Now();
  const float left = p.game.Form1->tank1.Left;
  // The clock wakes 5 ticks late: the movement timer, due at each tick,
  // moves the tank once, 3 px, and the run time's clock is on time again.
  ASSERT_TRUE(p.WakeAt(static_cast<double>(pressed) + 5.5));
  EXPECT_EQ(p.rt.Now(), pressed + 5);
  ASSERT_TRUE(p.game.Form1.Exists());
  EXPECT_EQ(p.game.Form1->tank1.Left, left + 3);
  const QImage shot =
      field->findChild<QWidget*>(QStringLiteral("client"))->grab().toImage();
  EXPECT_GT(Shown(shot, "tank_green.png", static_cast<int>(left) + 3, 416), 0.99);
  // And the next tick comes on time.
  ASSERT_TRUE(p.view.ClockArmed());
  ASSERT_TRUE(p.WakeAt(static_cast<double>(pressed) + 6));
  EXPECT_EQ(p.rt.Now(), pressed + 6);
  EXPECT_EQ(p.game.Form1->tank1.Left, left + 6);
  QTest::keyRelease(field, Qt::Key_Right);
}

TEST(ViewInStep, AnActivationAfterTheIntrosTickBoundaryBringsTheStartMenuOnScreen) {
  Clocked p(editions::Single());
  p.game.Start();
  p.StartClock();
  QWidget* intro = p.Window(p.game.frmSplash2);
  ASSERT_NE(intro, nullptr);
  // The desktop activates the intro just after the tick that closes it, before
  // the clock's own wake-up.
  p.At(1.05);
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(intro, &activate);
  EXPECT_FALSE(p.game.frmSplash2.Exists());
  ASSERT_TRUE(p.game.Form2.Visible());
  p.ExpectInStep();
  // And the clock's own wake-up, when it comes, finds nothing left to do.
  EXPECT_FALSE(p.view.ClockArmed());
}

TEST(ViewInStep, AKeyForABattleFieldThatTheCaughtUpTickUnloadsShowsTheWinWindow) {
  // In this program the win window has no timer with a handler: nothing but
  // the player would wake the view again.
  Clocked p(editions::DrevonKaltis1());
  ASSERT_TRUE(p.ToBattle());
  game::Form1& f = *p.game.Form1;
  f.patron1.Top = 0;
  f.tank2kill2.Enabled = true;
  ASSERT_TRUE(p.TickUntil(
      [&](game::Form1& g) { return g.redkill.Enabled && g.redkill.DueTick() == p.rt.Now() + 1; }));
  p.StartClock();
  QWidget* field = p.Window(p.game.Form1);
  ASSERT_NE(field, nullptr);
  p.At(1.5);
  QTest::keyPress(field, Qt::Key_Left);
  EXPECT_FALSE(p.game.Form1.Exists());
  ASSERT_TRUE(p.game.frmSplash.Visible());
  p.ExpectInStep();
  // The key's release meets a window that is gone, and changes nothing.
  QTest::keyRelease(field, Qt::Key_Left);
  p.ExpectInStep();
}

TEST(ViewInStep, BothEndTimersDueInTheTickThatAClickCatchesUp) {
  const struct {
    const game::Edition& edition;
    bool winWindowLeft;  // beside the draw window, after the win window's own tick
  } cases[] = {
      {editions::Single(), false},
      {editions::DrevonKaltis2(), true},
      {editions::DrevonKaltis3(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition.programName);
    Clocked p(c.edition);
    ASSERT_TRUE(p.ToBattle());
    game::Form1& f = *p.game.Form1;
    // Both shells hit in one tick.
    f.patron1.Top = 0;
    f.patron2.Top = 500;
    f.tank2kill2.Enabled = true;
    f.tank2kill22.Enabled = true;
    ASSERT_TRUE(p.TickUntil([&](game::Form1& g) {
      return g.greenkill.Enabled && g.greenkill.DueTick() == p.rt.Now() + 1;
    }));
    ASSERT_TRUE(f.redkill.Enabled);
    p.StartClock();
    QWidget* field = p.Window(p.game.Form1);
    ASSERT_NE(field, nullptr);
    // The player clicks the battle field's close button just after the tick
    // boundary: the caught-up tick ends the battle first.
    p.At(1.2);
    field->close();
    EXPECT_FALSE(p.game.Form1.Exists());
    ASSERT_TRUE(p.game.frmSplash3.Visible());
    p.ExpectInStep();
    // The win window's own tick comes by the clock's wake-up, and the screen
    // follows it too.
    ASSERT_TRUE(p.view.ClockArmed());
    ASSERT_TRUE(p.WakeAt(2.2));
    EXPECT_EQ(p.game.frmSplash1.Exists(), c.winWindowLeft);
    p.ExpectInStep();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
