#include "platform/qt/application.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#if DK_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "platform/qt/resources.h"
#include "platform/qt/sound.h"
#include "platform/qt/view.h"

namespace platform::qt {

namespace {

bool Set(const char* variable) {
  const char* v = std::getenv(variable);
  return v && *v;
}

// Why no display can be used, or nullptr when one can. Qt itself would abort
// with a core dump.
const char* NoDisplay() {
#if defined(__unix__) && !defined(__APPLE__)
  if (Set("QT_QPA_PLATFORM")) return nullptr;  // the user chose a platform
  if (Set("WAYLAND_DISPLAY")) return nullptr;
  if (!Set("DISPLAY")) return "DISPLAY is not set";
#if DK_HAVE_XCB
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const bool failed = xcb_connection_has_error(c) != 0;
  xcb_disconnect(c);
  if (failed) return "cannot connect to the X display in DISPLAY";
#endif
#endif
  return nullptr;
}

}  // namespace

Application::Application(int argc, char** argv, const AppInfo& info)
    : programName_(argc > 0 && argv && argv[0] ? argv[0] : info.name) {
  if (const char* why = NoDisplay()) {
    std::fprintf(stderr, "%s: no graphical display available (%s)\n", info.name.c_str(), why);
    return;
  }
  // The menu bar belongs in the window, as the program was laid out for it.
  QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  qtArgv_[0] = programName_.data();
  app_ = std::make_unique<QApplication>(qtArgc_, qtArgv_);
  QCoreApplication::setApplicationName(QString::fromStdString(info.name));
  QCoreApplication::setApplicationVersion(QString::fromStdString(info.version));
  QGuiApplication::setDesktopFileName(QString::fromStdString(info.desktopFileName));
  // The program ends when the run time says so, not when Qt sees no window.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  UseResources();
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));

  // The game names its sound files by its own folder, the platform's way and
  // without a closing separator.
  QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
  while (folder.endsWith(QDir::separator())) folder.chop(1);
  sound_ = std::make_unique<QtSound>();
  runtime_ = std::make_unique<platform::Runtime>(*sound_, folder.toUtf8().toStdString());
  view_ = std::make_unique<View>(*runtime_);
}

// The windows go before the run time they show, the run time before the
// sound it plays on, the sound's output before the application.
Application::~Application() {
  view_.reset();
  runtime_.reset();
  sound_.reset();
  // A sound server that does not answer holds the sound's thread inside Qt's
  // audio, whose teardown at exit would wait for it: the program ends now,
  // as its last window closed. It has nothing to save.
  if (QtSound::LeftAThreadBehind()) {
    std::fflush(nullptr);
    std::_Exit(exitCode_);
  }
  app_.reset();
}

int Application::Run() {
  if (!app_) return 1;
  view_->Sync();
  if (runtime_->Ended()) return 0;
  view_->StartClock();
  exitCode_ = QApplication::exec();
  return exitCode_;
}

}  // namespace platform::qt
