#include "ui/desk_app.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "desk/configuration.h"
#include "platform/ui_thread.h"
#include "platform/units/units.h"
#include "ui/main_window.h"

namespace ui {
namespace {

// Workers are never waited for: once the main window closes, their pending
// changes must not reach it, so the hand-off closes with the window.
class CloseWatch : public QObject {
 public:
  explicit CloseWatch(std::function<void()> onClose) : onClose_(std::move(onClose)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && onClose_) onClose_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onClose_;
};

}  // namespace

DeskApp::DeskApp(const desk::DeskSettings& settings) {
  desk::SetConfiguration(settings);
  handOff_ = OpenHandOff();
  window_ = BuildWindow(MainWindowTemplate(), MainWindowBindings(units_), settings.webHost);
  units_ = desk::ResolveMainUnits(*window_);
  // These boxes have no handler; the desk reads them at each use.
  units_.statusTextBox->setContent(settings.statusText);
  units_.serverHostBox->setContent(settings.serverHost);
  units_.serverUserBox->setContent(settings.serverUser);
  units_.serverPasswordBox->setContent(settings.serverPassword);
  units_.serverPortBox->setContent(settings.serverPort);
  units_.windowTitleBox->setContent(settings.windowTitle);
  if (QWidget* w = window_->widget()) {
    closeWatch_ = std::make_unique<CloseWatch>([this] { closeHandOff(); });
    w->installEventFilter(closeWatch_.get());
  }
}

DeskApp::~DeskApp() {
  closeHandOff();
  if (QWidget* w = window_ ? window_->widget() : nullptr) w->removeEventFilter(closeWatch_.get());
  window_.reset();
}

void DeskApp::show() { window_->show(); }

void DeskApp::closeHandOff() {
  if (closed_) return;
  closed_ = true;
  CloseHandOff();
}

}  // namespace ui
