// Building a live window from its template and binding table.
//
// The window's widget is its client area; its outer size (frame and caption
// included) is the template's. Units are made in template order, each in its
// container, then the bindings are assigned. Units are reached by name; a
// name the window does not hold ends the program, as the platform does.
#include "platform/template.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <string>

#include "platform/app.h"
#include "platform/module.h"
#include "platform/units/factory.h"

namespace ui {
namespace {

// DEFAULT_ICON: the program's icon, drawn here so that no file has to ship
// with it: a monitor with a price tag.
QIcon DefaultIcon() {
  static const QIcon icon = [] {
    QIcon result;
    for (int size : {16, 32, 48}) {
      QPixmap pixmap(size, size);
      pixmap.fill(Qt::transparent);
      QPainter p(&pixmap);
      p.setRenderHint(QPainter::Antialiasing);
      p.scale(size / 32.0, size / 32.0);
      p.setPen(QPen(QColor(40, 40, 40), 2));
      p.setBrush(QColor(0, 90, 200));
      p.drawRoundedRect(QRectF(3, 4, 26, 18), 2, 2);
      p.setBrush(QColor(40, 40, 40));
      p.drawRect(QRectF(13, 22, 6, 4));
      p.drawRect(QRectF(8, 26, 16, 2));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(255, 210, 0));
      QPainterPath tag;
      tag.moveTo(16, 8);
      tag.lineTo(25, 8);
      tag.lineTo(25, 17);
      tag.lineTo(16, 17);
      tag.lineTo(12, 12.5);
      tag.closeSubpath();
      p.drawPath(tag);
      p.end();
      result.addPixmap(pixmap);
    }
    return result;
  }();
  return icon;
}

// The title bar shows the title as written: Qt reads "[*]" as a placeholder
// (doubled, it shows itself), and a window system given an empty title puts
// the program's name there, so an empty title is a zero-width space.
QString TitleForDisplay(const Text& title) {
  if (title.empty()) return QString(QChar(0x200B));
  return units::DisplayText(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

class WindowWidget : public QWidget {
 public:
  WindowWidget(int outerWidth, int outerHeight) : outer_(outerWidth, outerHeight) {}

  std::function<void()> onClose;

  // The frame is known only once the window system has framed the window;
  // the client area is then made smaller so the outer size stays as given.
  void fitFrame() {
    if (fitting_ || !isVisible()) return;
    const QSize frame = frameGeometry().size() - size();
    const QSize client = (outer_ - frame).expandedTo(QSize(1, 1));
    if (client == size()) return;
    fitting_ = true;
    setFixedSize(client);
    centre();
    fitting_ = false;
  }

  // A shown modal window whose native window has lost its modality (see
  // event()) is shown anew, which makes it modal again.
  void keepModal() {
    if (!isVisible() || windowModality() == Qt::NonModal || !windowHandle()) return;
    if (QGuiApplication::modalWindow() == windowHandle()) return;
    hide();
    show();
    activateWindow();
  }

  void centre() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect geometry = screen->geometry();
    const Place place = CentredPlace(geometry.width(), geometry.height(), outer_.width(), outer_.height());
    move(geometry.left() + place.left, geometry.top() + place.top);  // move() places the frame
  }

 protected:
  bool event(QEvent* event) override {
    // Once the first frame is out, the modules the handlers soon need load
    // aside (module.h).
    if (event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      QTimer::singleShot(0, [] { platform::LoadModulesAside(); });
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Move || event->type() == QEvent::Show) fitFrame();
    // A web view's first paint makes Qt recreate the shown window's native
    // window for another kind of surface, and the new one has lost its
    // modality: the other windows would take input again.
    if (event->type() == QEvent::WinIdChange && windowModality() != Qt::NonModal)
      QTimer::singleShot(0, this, [this] { keepModal(); });
    return handled;
  }

  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    if (event->isAccepted() && onClose) onClose();
  }

 private:
  QSize outer_;
  bool fitting_ = false;
  bool painted_ = false;
};

const char* KindName(UnitKind kind) {
  switch (kind) {
    case UnitKind::ListView: return "list view";
    case UnitKind::EditBox: return "edit box";
    case UnitKind::Label: return "label";
    case UnitKind::TransparentLabel: return "transparent label";
    case UnitKind::Button: return "button";
    case UnitKind::TabControl: return "tab control";
    case UnitKind::WebView: return "web view";
    case UnitKind::StatusBar: return "status bar";
    case UnitKind::CommonDialog: return "common dialog";
  }
  return "unit";
}

}  // namespace

struct Window::Impl {
  std::string name;
  QPointer<WindowWidget> widget;
  std::vector<std::unique_ptr<units::Unit>> units;  // creation order
  std::map<std::string, units::Unit*> byName;
  Text title;
  bool createdRaised = false;

  template <typename T>
  T& get(const std::string& unitName, const char* kind) const {
    const auto it = byName.find(unitName);
    T* unit = it == byName.end() ? nullptr : dynamic_cast<T*>(it->second);
    if (!unit) FatalError("window " + name + " holds no " + kind + " named " + unitName);
    return *unit;
  }

  void add(std::unique_ptr<units::Unit> unit) {
    if (!byName.emplace(unit->name(), unit.get()).second)
      FatalError("window " + name + ": two units named " + unit->name());
    units.push_back(std::move(unit));
  }
};

Window::Window(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Window::~Window() {
  // No handler may run while the window comes apart.
  Created = nullptr;
  Closed = nullptr;
  if (d->widget) d->widget->onClose = nullptr;
  for (auto& unit : d->units) unit->clearEvents();
  if (d->widget) d->widget->hide();
  while (!d->units.empty()) d->units.pop_back();  // the tab control, made first, goes last
  delete d->widget.data();
}

units::EditBox& Window::edit(const std::string& n) const { return d->get<units::EditBox>(n, "edit box"); }
units::Label& Window::label(const std::string& n) const { return d->get<units::Label>(n, "label"); }
units::ListView& Window::list(const std::string& n) const { return d->get<units::ListView>(n, "list view"); }
units::Button& Window::button(const std::string& n) const { return d->get<units::Button>(n, "button"); }
units::TabControl& Window::tabs(const std::string& n) const { return d->get<units::TabControl>(n, "tab control"); }
units::StatusBar& Window::statusBar(const std::string& n) const {
  return d->get<units::StatusBar>(n, "status bar");
}
units::WebView& Window::web(const std::string& n) const { return d->get<units::WebView>(n, "web view"); }
units::CommonDialog& Window::dialog(const std::string& n) const {
  return d->get<units::CommonDialog>(n, "common dialog");
}

units::Unit* Window::find(const std::string& n) const {
  const auto it = d->byName.find(n);
  return it == d->byName.end() ? nullptr : it->second;
}

Text Window::title() const { return d->title; }

void Window::setTitle(const Text& title) {
  d->title = title;
  if (d->widget) d->widget->setWindowTitle(TitleForDisplay(title));
}

void Window::show() {
  if (!d->widget) return;
  d->widget->centre();
  d->widget->show();
  d->widget->fitFrame();
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) d->widget->raise();  // it has no stacking
  d->widget->activateWindow();
  if (!d->createdRaised) {
    d->createdRaised = true;
    units::Raise(Created);
    if (d->widget) d->widget->keepModal();  // Created may have made a web view paint
  }
}

void Window::close() {
  if (d->widget) d->widget->close();
}

bool Window::isOpen() const { return d->widget && d->widget->isVisible(); }

QWidget* Window::widget() const { return d->widget; }

void Window::setModal(bool modal) {
  if (!d->widget) return;
  const Qt::WindowModality modality = modal ? Qt::ApplicationModal : Qt::NonModal;
  if (d->widget->windowModality() == modality) return;
  // Qt applies a new modality when the window is next shown.
  const bool shown = d->widget->isVisible();
  if (shown) d->widget->hide();
  d->widget->setWindowModality(modality);
  if (shown) d->widget->show();
}

Place CentredPlace(int screenWidth, int screenHeight, int outerWidth, int outerHeight) {
  return Place{(screenWidth - outerWidth) / 2, (screenHeight - outerHeight) / 2, outerWidth, outerHeight};
}

std::unique_ptr<Window> BuildWindow(const WindowTemplate& tpl, const std::vector<Binding>& bindings,
                                    const Text& webHost) {
  auto impl = std::make_unique<Window::Impl>();
  impl->name = tpl.name;
  units::UseDeskFace();
  auto* top = new WindowWidget(tpl.outerWidth, tpl.outerHeight);
  impl->widget = top;
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint;
  if (tpl.minimizeButton) flags |= Qt::WindowMinimizeButtonHint;
  top->setWindowFlags(flags);
  top->setFixedSize(std::max(1, tpl.outerWidth), std::max(1, tpl.outerHeight));
  top->setWindowIcon(DefaultIcon());
  top->setWindowTitle(TitleForDisplay(Text()));  // the template's title is empty
  QPalette pal = top->palette();
  pal.setColor(QPalette::Window, units::ButtonFace());
  top->setPalette(pal);
  top->setAutoFillBackground(true);

  units::TabControl* tabs = nullptr;
  if (!tpl.tabControl.empty()) {
    auto made = units::MakeTabControl(tpl, top);
    tabs = made.get();
    impl->add(std::move(made));
  }

  struct Made {
    const UnitSpec* spec;
    units::Unit* unit;
  };
  std::vector<Made> made;
  for (const UnitSpec& spec : tpl.units) {
    QWidget* container = top;
    if (spec.page >= 0) {
      container = tabs ? units::TabPage(*tabs, spec.page) : nullptr;
      if (!container)
        FatalError("window " + tpl.name + ": unit " + spec.name + " is on page " + std::to_string(spec.page) +
                   ", which the window does not have");
    }
    std::unique_ptr<units::Unit> unit;
    switch (spec.kind) {
      case UnitKind::ListView: unit = units::MakeListView(spec, container); break;
      case UnitKind::EditBox: unit = units::MakeEditBox(spec, container); break;
      case UnitKind::Label:
      case UnitKind::TransparentLabel: unit = units::MakeLabel(spec, container); break;
      case UnitKind::Button: unit = units::MakeButton(spec, container); break;
      case UnitKind::StatusBar: unit = units::MakeStatusBar(spec, container); break;
      case UnitKind::WebView: unit = units::MakeWebView(spec, container, webHost); break;
      case UnitKind::TabControl:
        // The window's one tab control is made from the template's tab fields.
        if (spec.name == tpl.tabControl) continue;
        FatalError("window " + tpl.name + ": tab control " + spec.name + " is not the window's tab control");
      case UnitKind::CommonDialog: unit = std::make_unique<units::CommonDialog>(spec.name); break;
    }
    if (!unit) FatalError("window " + tpl.name + ": could not make the " + KindName(spec.kind) + " " + spec.name);
    // The look may already disable a unit (a total box); the template can only add to that.
    if (spec.disabled) unit->setDisabled(true);
    if (!spec.visible && unit->widget()) unit->widget()->setVisible(false);
    made.push_back({&spec, unit.get()});
    impl->add(std::move(unit));
  }

  // Focus: the template's tab stops, in tab position order (template order
  // among equals). Any other unit keeps at most a click focus, and none at
  // all when its kind or look takes none (buttons, labels, total boxes).
  std::vector<Made> stops;
  for (const Made& m : made) {
    QWidget* w = m.unit->widget();
    if (!w) continue;
    QWidget* target = w->focusProxy() ? w->focusProxy() : w;
    if (m.spec->tabStop) {
      target->setFocusPolicy(Qt::StrongFocus);
      stops.push_back(m);
    } else if (target->focusPolicy() & Qt::TabFocus) {
      target->setFocusPolicy(Qt::ClickFocus);
    }
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Made& a, const Made& b) { return a.spec->tabPosition < b.spec->tabPosition; });
  for (std::size_t i = 1; i < stops.size(); ++i)
    QWidget::setTabOrder(stops[i - 1].unit->widget(), stops[i].unit->widget());

  // Units are complete; the bindings come last.
  auto window = std::make_unique<Window>(std::move(impl));
  top->onClose = [w = window.get()] { units::Raise(w->Closed); };
  for (const Binding& b : bindings) {
    if (b.unit.empty()) {
      if (b.event != EventKind::Created) FatalError("window " + tpl.name + ": only Created is bound to the window");
      window->Created = b.handler;
      continue;
    }
    switch (b.event) {
      case EventKind::ContentChanged: window->edit(b.unit).ContentChanged = b.handler; break;
      case EventKind::Clicked: window->button(b.unit).Clicked = b.handler; break;
      case EventKind::CurrentRowChanged: window->list(b.unit).CurrentRowChanged = b.handler; break;
      case EventKind::DoubleClicked: window->label(b.unit).DoubleClicked = b.handler; break;
      case EventKind::Created:
        FatalError("window " + tpl.name + ": Created is bound to the window, not to " + b.unit);
    }
  }
  return window;
}

}  // namespace ui
