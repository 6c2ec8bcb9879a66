/*
 * Describes a window of four buttons above one web view and names the handler for each event;
 * units and handlers meet only through the unit names, so a button renamed in the template needs
 * the same name in its binding.
 */
#include "ui/info_window.h"

#include "info/pages.h"

namespace ui {

WindowTemplate InfoWindowTemplate() {
  WindowTemplate t;
  t.name = "信息窗口";
  t.outerWidth = 580;
  t.outerHeight = 450;
  t.minimizeButton = false;
  const struct {
    const char* name;
    const char* caption;
    int left;
  } buttons[] = {{"返回", "返 回", 0}, {"最新通知", "最 新 通 知", 100}, {"优惠信息", "优 惠 信 息", 200},
                 {"关于我们", "关 于 我 们", 300}};
  // Each button is 100 wide and the lefts go up by 100, so the four touch and the strip ends at
  // 400.
  for (const auto& b : buttons) {
    t.units.push_back({.name = b.name, .kind = UnitKind::Button, .place = {b.left, 0, 100, 30},
                       .look = Look::ButtonLook, .text = b.caption});
  }
  // No start address: the window's Created handler gives it one.
  t.units.push_back({.name = "超文本浏览框1", .kind = UnitKind::WebView, .place = {5, 35, 563, 357},
                     .look = Look::WebViewLook});
  // Docked along the bottom whatever its place says.
  t.units.push_back({.name = "状态条", .kind = UnitKind::StatusBar, .place = {8, 8, 500, 20},
                     .background = units::Rgb{128, 224, 0}});
  return t;
}

std::vector<Binding> InfoWindowBindings(LoadableWindow& window) {
  std::vector<Binding> b;
  b.push_back({"", EventKind::Created, [&window] { info::OnInfoWindowCreated(window); }});
  b.push_back({"返回", EventKind::Clicked, [&window] { info::CloseInfoWindow(window); }});
  // `page` refers to the table's own element, so it outlives the loop.
  for (const info::InfoPage& page : info::kInfoPages)
    b.push_back({page.button, EventKind::Clicked, [&window, &page] { info::ShowInfoPage(window, page); }});
  return b;
}

}  // namespace ui
