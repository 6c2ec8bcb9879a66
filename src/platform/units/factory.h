#pragma once
// Private to the platform layer: each unit kind's file makes its unit from a
// template entry; BuildWindow calls these. `parent` is the widget of the
// unit's container (the window's client area or a page of the tab control);
// the unit is placed at spec.place within `parent`.
#include <memory>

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

// Display-edge helpers shared by the unit kinds (units.cpp).
QString DisplayText(const Text& gbk);    // GBK -> what a widget shows
Text FromDisplay(const QString& shown);  // what a widget holds -> GBK
QFont PixelFont(int px);                 // the default face at a character height in pixels, regular
QFont PixelFont(int px, const QWidget* w);  // the same, from the face Qt gives that widget's class
QColor UnitColor(Rgb rgb);
QColor ButtonFace();                     // the system's dialog and button face colour
void ApplyBorder(QFrame* frame, Border border);  // the frame a scrolling unit draws for its border

}  // namespace units
