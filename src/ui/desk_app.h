#pragma once
// The desk as one object: the main window built from its template and
// bindings, its resolved units, the information window it opens and the
// settings put in place. The program and the tests both open the desk
// through it.
#include <memory>

#include "desk/main_units.h"
#include "desk/settings.h"
#include "platform/loadable_window.h"
#include "platform/template.h"

namespace ui {

class HandOff;

class DeskApp {
 public:
  // Opens the desk's own UI hand-off, builds the main window (web views start
  // on settings.webHost), resolves its units, puts the box-held settings into
  // their boxes and keeps the settings as the run's configuration. The window
  // is not shown yet. UI thread, with a QApplication.
  explicit DeskApp(const desk::DeskSettings& settings);
  // Drops whatever workers still have pending for this desk, then its windows.
  ~DeskApp();
  DeskApp(const DeskApp&) = delete;
  DeskApp& operator=(const DeskApp&) = delete;

  // Shows the window, which raises Created (start-up).
  void show();

  Window& window() const { return *window_; }
  const desk::MainUnits& units() const { return units_; }
  LoadableWindow& infoWindow() const { return *infoWindow_; }
  // The hand-off of the workers this desk's handlers start.
  const std::shared_ptr<HandOff>& handOff() const { return handOff_; }
  // True once the main window has been closed; its hand-off is closed then.
  bool closed() const { return closed_; }

 private:
  void closeHandOff();

  std::shared_ptr<HandOff> handOff_;
  desk::MainUnits units_;  // the bindings capture it by reference
  std::unique_ptr<Window> window_;
  std::unique_ptr<LoadableWindow> infoWindow_;
  bool closed_ = false;
};

}  // namespace ui
