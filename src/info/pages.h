#pragma once
// The information window and the shop's three pages it shows. Each handler
// family is one procedure over a page's entry; the information window is
// loaded anew by each OpenInfoPage and shows the page last asked for, with
// that page's button disabled and the other two enabled.
#include "platform/text.h"

namespace ui {
class LoadableWindow;
}

namespace info {

struct InfoPage {
  const char* path;    // on the web host
  const char* button;  // the page's button, named alike in both windows (UTF-8)
};

inline constexpr InfoPage kInfoPages[] = {
    {"/zuk_lx.htm", "关于我们"},  // about us
    {"/zuk_yh.htm", "优惠信息"},  // special offers
    {"/zuk_tz.htm", "最新通知"},  // latest notice
};

// The web view of the information window.
inline constexpr const char* kInfoWebView = "超文本浏览框1";

// The page's address on the configured web host.
Text InfoPageUrl(const InfoPage& page);

// A main-window page button: the page's address for the window to come, its
// button states held for it, and the window loaded, modal.
void OpenInfoPage(ui::LoadableWindow& infoWindow, const InfoPage& page);
// Created of the information window: the main window's status text and
// title, and the page that OpenInfoPage chose.
void OnInfoWindowCreated(ui::LoadableWindow& infoWindow);
// A page button of the open information window.
void ShowInfoPage(ui::LoadableWindow& infoWindow, const InfoPage& page);
// 返回: the window closes once the handler has returned.
void CloseInfoWindow(ui::LoadableWindow& infoWindow);

}  // namespace info
