/*
 * Opens the information window on a chosen page and switches pages inside it. The first address
 * travels through desk::g_infoPageUrl: OpenInfoPage stores it before loading, and
 * OnInfoWindowCreated hands it to the web view.
 */
#include "info/pages.h"

#include "desk/configuration.h"
#include "desk/main_units.h"
#include "platform/loadable_window.h"
#include "platform/units/units.h"

namespace info {
namespace {

// Exactly the page's own button is disabled.
void MarkPage(ui::LoadableWindow& infoWindow, const InfoPage& page) {
  // Entries are compared by address, so `page` must be an element of kInfoPages itself; a copy
  // would leave every button enabled.
  for (const InfoPage& other : kInfoPages) infoWindow.setDisabled(other.button, &other == &page);
}

}  // namespace

Text InfoPageUrl(const InfoPage& page) { return "http://" + desk::Configuration().webHost + page.path; }

void OpenInfoPage(ui::LoadableWindow& infoWindow, const InfoPage& page) {
  desk::g_infoPageUrl = InfoPageUrl(page);
  // The window is not loaded yet: the states are held for it.
  MarkPage(infoWindow, page);
  ui::LoadWindow(infoWindow, nullptr, true);
}

void OnInfoWindowCreated(ui::LoadableWindow& infoWindow) {
  ui::Window& w = infoWindow.loaded();
  units::SetStatusBarText(w.statusBar("状态条"), 0, desk::g_statusText);
  w.web(kInfoWebView).setUrl(desk::g_infoPageUrl);
  w.setTitle(desk::g_windowTitle);
}

void ShowInfoPage(ui::LoadableWindow& infoWindow, const InfoPage& page) {
  // The view already exists, so the address goes straight to it and g_infoPageUrl stays unchanged.
  infoWindow.loaded().web(kInfoWebView).setUrl(InfoPageUrl(page));
  MarkPage(infoWindow, page);
}

void CloseInfoWindow(ui::LoadableWindow& infoWindow) { ui::DestroyUnit(infoWindow); }

}  // namespace info
