#include "ui/desk_app.h"

#include "desk/configuration.h"
#include "platform/ui_thread.h"
#include "platform/units/units.h"
#include "ui/info_window.h"
#include "ui/main_window.h"

namespace ui {
namespace {

// Workers that the desk's handlers start talk to the desk's own hand-off.
std::vector<Binding> BoundTo(const std::shared_ptr<HandOff>& handOff, std::vector<Binding> bindings) {
  for (Binding& b : bindings) b.handler = InHandOff(handOff, std::move(b.handler));
  return bindings;
}

}  // namespace

DeskApp::DeskApp(const desk::DeskSettings& settings) {
  desk::SetConfiguration(settings);
  handOff_ = OpenHandOff();
  window_ = BuildWindow(MainWindowTemplate(), BoundTo(handOff_, MainWindowBindings(units_)), settings.webHost);
  units_ = desk::ResolveMainUnits(*window_);
  infoWindow_ = std::make_unique<LoadableWindow>(InfoWindowTemplate(), settings.webHost);
  infoWindow_->setBindings(BoundTo(handOff_, InfoWindowBindings(*infoWindow_)));
  units_.infoWindow = infoWindow_.get();
  // These boxes have no handler; the desk reads them at each use.
  units_.statusTextBox->setContent(settings.statusText);
  units_.serverHostBox->setContent(settings.serverHost);
  units_.serverUserBox->setContent(settings.serverUser);
  units_.serverPasswordBox->setContent(settings.serverPassword);
  units_.serverPortBox->setContent(settings.serverPort);
  units_.windowTitleBox->setContent(settings.windowTitle);
  // Workers are never waited for: once the main window closes, their pending
  // changes must not reach it, so the desk's hand-off closes with the window.
  window_->Closed = [this] { closeHandOff(); };
}

DeskApp::~DeskApp() {
  closeHandOff();
  infoWindow_.reset();
  window_.reset();
}

void DeskApp::show() { window_->show(); }

void DeskApp::closeHandOff() {
  if (closed_) return;
  closed_ = true;
  CloseHandOff(handOff_);
}

}  // namespace ui
