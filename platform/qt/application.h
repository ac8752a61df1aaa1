// A desktop program around a run time: the Qt application, the sound, the
// view and the real-time clock.
#pragma once

#include <memory>
#include <string>

#include "platform/runtime.h"

class QApplication;

namespace platform::qt {

class QtSound;
class View;

struct AppInfo {
  std::string name;             // the program's name, as the desktop shows it
  std::string version;          // e.g. "1.00"
  std::string desktopFileName;  // the desktop entry, without ".desktop"
};

class Application {
 public:
  // Prints one line and leaves the program unable to run when no display
  // can be used, instead of letting Qt abort. The program has no command
  // line: of its arguments only its own name is kept, so that not even Qt's
  // options (-platform, -reverse, -style ...) change it.
  Application(int argc, char** argv, const AppInfo& info);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Without a display there is no run time: the program can only end.
  bool DisplayAvailable() const { return app_ != nullptr; }
  platform::Runtime& Runtime() { return *runtime_; }

  // Shows the program's windows, starts the clock and runs until the program
  // ends. 1 when there was no display.
  int Run();

 private:
  // Qt keeps references to these for the application's life.
  std::string programName_;
  int qtArgc_ = 1;
  char* qtArgv_[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QtSound> sound_;
  std::unique_ptr<platform::Runtime> runtime_;
  std::unique_ptr<View> view_;
  int exitCode_ = 0;
};

}  // namespace platform::qt
