#pragma once
// Private to the platform layer: each unit kind's file makes its unit from a
// template entry; BuildWindow calls these. `parent` is the widget of the
// unit's container (the window's client area or a page of the tab control);
// the unit is placed at spec.place within `parent`.
#include <memory>
#include <string>

#include "platform/template.h"
#include "platform/units/units.h"

class QWidget;
class QFrame;
class QString;
class QFont;
class QColor;

namespace units {

std::unique_ptr<ListView> MakeListView(const ui::UnitSpec& spec, QWidget* parent);
std::unique_ptr<EditBox> MakeEditBox(const ui::UnitSpec& spec, QWidget* parent);
std::unique_ptr<Label> MakeLabel(const ui::UnitSpec& spec, QWidget* parent);  // Label and TransparentLabel
std::unique_ptr<Button> MakeButton(const ui::UnitSpec& spec, QWidget* parent);
std::unique_ptr<StatusBar> MakeStatusBar(const ui::UnitSpec& spec, QWidget* parent);
std::unique_ptr<WebView> MakeWebView(const ui::UnitSpec& spec, QWidget* parent, const Text& webHost);
// The window's tab control from the template's tab fields (place, font, pages);
// TabPage is the container of the units of one page (nullptr when out of range).
std::unique_ptr<TabControl> MakeTabControl(const ui::WindowTemplate& tpl, QWidget* parent);
QWidget* TabPage(const TabControl& tabs, int page);
// The web views under a window's widget: how many, and whether the page of a
// shown one is still on its way (its engine yet to come, or loading).
struct WebViewsState {
  int count = 0;
  bool loading = false;
};
WebViewsState WebViewsUnder(const QWidget* top);

// Display-edge helpers shared by the unit kinds (units.cpp).
QString DisplayText(const Text& gbk);    // GBK -> what a widget shows
Text FromDisplay(const QString& shown);  // what a widget holds -> GBK
// Makes the desk's face the application's font. Before the first widget of
// a window is made: Qt hands a new application font only to the widgets
// made after it until the event loop runs, and a widget that kept the
// toolkit's default would have it measured (a list's header, an edit box's
// document) in a face the desk never shows.
void UseDeskFace();
// The desk's face (SimSun, or a Song face with its metrics) at a character
// height in pixels, regular; 0 = the user-interface font's size.
QFont PixelFont(int px);
QFont PixelFont(int px, const QWidget* w);  // the same, from the font Qt gives that widget's class
QFont PixelFont(int px, const std::string& face);  // the same in a face a template names (UTF-8)
QColor UnitColor(Rgb rgb);
QColor ButtonFace();                     // the system's dialog and button face colour
void ApplyBorder(QFrame* frame, Border border);  // the frame a scrolling unit draws for its border

}  // namespace units
