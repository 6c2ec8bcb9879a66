#pragma once
// A window of the program that a handler loads from its template at run time
// and destroys again, as often as it likes: each load builds the window anew,
// so nothing of an earlier one survives. LoadWindow and DestroyUnit are the
// two operations; the object itself stands for the window whether or not it
// is loaded, so that a handler can set a unit's state before the load.
#include <memory>
#include <string>
#include <vector>

#include "platform/template.h"

namespace ui {

class LoadableWindow {
 public:
  // The window's units are made from `tpl`; its web views' start addresses
  // lie on `webHost`. The bindings come later, since they usually capture
  // this object.
  LoadableWindow(WindowTemplate tpl, Text webHost);
  // A window still loaded goes at once.
  ~LoadableWindow();
  LoadableWindow(const LoadableWindow&) = delete;
  LoadableWindow& operator=(const LoadableWindow&) = delete;

  // The bindings of every later load.
  void setBindings(std::vector<Binding> bindings);

  // The loaded window, nullptr when there is none. A window whose closing
  // has been asked for is still loaded until the closing takes effect.
  Window* window() const;
  // The same for a handler that addresses the window: ends the program with
  // a fatal message when it is not loaded, as the platform does.
  Window& loaded() const;
  bool closing() const;

  // `disable` of one of the window's units. Taken at once by a loaded window
  // that is not being closed; otherwise held for the next load, which applies
  // it to the new window before its Created is raised.
  void setDisabled(const std::string& unit, bool disabled);

  struct Impl;

 private:
  friend bool LoadWindow(LoadableWindow& window, Window* parent, bool modal);
  friend void DestroyUnit(LoadableWindow& window);
  std::unique_ptr<Impl> d;
};

// Builds the window anew from its template, applies the held unit states,
// shows it centred (which raises its Created) and returns true once it
// exists, without waiting for it to close. `parent` given: the window stays
// above it and goes with it. `modal`: while the window is shown every other
// window of the program takes no input; when it goes they take it again.
// A closing that is still pending completes first; a window that is loaded
// and not being closed is only brought to the front.
bool LoadWindow(LoadableWindow& window, Window* parent = nullptr, bool modal = true);

// Asks for the window to be closed once the running handler has returned to
// the event loop; nothing when it is not loaded or already being closed.
// Closing by the window's close box has the same effect at once.
void DestroyUnit(LoadableWindow& window);

}  // namespace ui
