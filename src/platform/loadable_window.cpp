// Windows loaded and destroyed at run time.
//
// A window that goes is hidden at once (so the windows it kept from input take
// it again) but deleted only once control is back in the event loop: it may go
// from inside one of its own handlers (a button that destroys it, its close
// box), and its widgets must outlive that handler.
#include "platform/loadable_window.h"

#include <QObject>
#include <QTimer>
#include <QWidget>

#include <map>
#include <utility>

namespace ui {
namespace {

class Retired : public QObject {
 public:
  explicit Retired(std::unique_ptr<Window> window) : window_(std::move(window)) {}

 private:
  std::unique_ptr<Window> window_;
};

bool HasUnit(const WindowTemplate& tpl, const std::string& unit) {
  for (const UnitSpec& spec : tpl.units)
    if (spec.name == unit) return true;
  return unit == tpl.tabControl && !unit.empty();
}

}  // namespace

struct LoadableWindow::Impl {
  WindowTemplate tpl;
  Text webHost;
  std::vector<Binding> bindings;
  std::unique_ptr<Window> window;
  bool closing = false;
  unsigned generation = 0;          // one per load: a pending closing closes its own window only
  std::map<std::string, bool> held;  // `disable` of units, for the next load
  QObject guard;                    // pending closings die with it

  units::Unit& unit(const std::string& name) const {
    units::Unit* u = window ? window->find(name) : nullptr;
    if (!u) qFatal("window %s holds no unit named %s", tpl.name.c_str(), name.c_str());
    return *u;
  }

  // A window shown with a parent goes when its parent goes.
  void dropIfDestroyed() {
    if (window && !window->widget()) gone();
  }

  // The window has closed: nothing of it survives.
  void gone() {
    std::unique_ptr<Window> old = std::move(window);
    closing = false;
    if (!old) return;
    old->Closed = nullptr;
    (new Retired(std::move(old)))->deleteLater();
  }

  void finishClosing() {
    if (!window) return;
    window->Closed = nullptr;
    window->close();
    gone();
  }
};

LoadableWindow::LoadableWindow(WindowTemplate tpl, Text webHost) : d(std::make_unique<Impl>()) {
  d->tpl = std::move(tpl);
  d->webHost = std::move(webHost);
}

LoadableWindow::~LoadableWindow() = default;

void LoadableWindow::setBindings(std::vector<Binding> bindings) { d->bindings = std::move(bindings); }

Window* LoadableWindow::window() const {
  d->dropIfDestroyed();
  return d->window.get();
}

Window& LoadableWindow::loaded() const {
  if (!window()) qFatal("window %s is not loaded", d->tpl.name.c_str());
  return *d->window;
}

bool LoadableWindow::closing() const { return window() && d->closing; }

void LoadableWindow::setDisabled(const std::string& unit, bool disabled) {
  if (window() && !d->closing) {
    d->unit(unit).setDisabled(disabled);
    return;
  }
  if (!HasUnit(d->tpl, unit)) qFatal("window %s holds no unit named %s", d->tpl.name.c_str(), unit.c_str());
  d->held[unit] = disabled;
}

bool LoadWindow(LoadableWindow& w, Window* parent, bool modal) {
  LoadableWindow::Impl& d = *w.d;
  if (w.window() && !d.closing) {
    QWidget* top = d.window->widget();
    top->raise();
    top->activateWindow();
    return true;
  }
  d.finishClosing();
  d.window = BuildWindow(d.tpl, d.bindings, d.webHost);
  ++d.generation;
  for (const auto& [unit, disabled] : std::exchange(d.held, {})) d.unit(unit).setDisabled(disabled);
  Window& window = *d.window;
  window.Closed = [&d] { d.gone(); };  // the close box
  QWidget* top = window.widget();
  if (parent && parent->widget()) top->setParent(parent->widget(), top->windowFlags());
  window.setModal(modal);
  window.show();  // raises Created
  return true;
}

void DestroyUnit(LoadableWindow& w) {
  LoadableWindow::Impl& d = *w.d;
  if (!w.window() || d.closing) return;
  d.closing = true;
  QTimer::singleShot(0, &d.guard, [&d, generation = d.generation] {
    if (d.closing && d.generation == generation) d.finishClosing();
  });
}

}  // namespace ui
