#pragma once
// Windows as data. A WindowTemplate lists every unit with its kind, container,
// place, looks, texts and start state; a binding table says which handler
// answers which (unit, event). BuildWindow turns both into a live Window whose
// units are reached by their (Chinese, UTF-8) names, resolved once.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/units/units.h"

namespace ui {

using units::Align;
using units::Border;
using units::Rgb;

enum class UnitKind { ListView, EditBox, Label, TransparentLabel, Button, TabControl, WebView, StatusBar, CommonDialog };

// The shared looks of the desk's windows; a UnitSpec may override single
// attributes on top of its look.
enum class Look {
  Plain,         // the kind's defaults
  List,          // list look
  QuoteBox,      // quote-box look
  TotalBox,      // total-box look
  Cell,          // cell look
  Heading,       // heading look
  Picture,       // picture look (190 x 190)
  Hint,          // hint look (transparent, red, wrapped)
  ButtonLook,    // button look
  WebViewLook,   // web view look
  Description,   // multi-line read-only description box
  SettingsBox,   // settings page box (sunken, one line)
  SettingsNote,  // settings page note box (several lines, no scroll bar)
  SettingsCaption,
};

struct Place {
  int left = 0, top = 0, width = 0, height = 0;
};

struct Column {
  std::string title;  // UTF-8
  int width = 0;      // 0 = hidden
};

struct UnitSpec {
  std::string name;  // UTF-8, unique within the window
  UnitKind kind = UnitKind::Label;
  int page = -1;     // page of the tab control 光驱选择夹, -1 = on the window itself
  Place place;
  Look look = Look::Plain;
  std::string text;      // caption or content at start (UTF-8)
  std::string tooltip;   // buttons
  std::string urlPath;   // web views: start address path on webHost ("/zuk_001.htm"), empty = none
  std::vector<Column> columns;                   // list views
  std::vector<std::vector<std::string>> rows;    // list views: rows at start (UTF-8)
  bool disabled = false;
  bool visible = true;
  bool tabStop = false;
  int tabPosition = 0;
  // Overrides of the look; unset = the look's value.
  std::optional<int> fontPx;
  std::optional<Align> align;
  std::optional<Rgb> foreground;
  std::optional<Rgb> background;
  std::optional<Border> border;
  bool password = false;  // edit box shows no characters
};

struct PageSpec {
  std::string title;  // UTF-8
  bool disabled = false;
  bool hidden = false;
};

struct WindowTemplate {
  std::string name;
  int outerWidth = 0, outerHeight = 0;  // frame and caption included
  bool minimizeButton = false;
  std::string tabControl;               // name of the window's tab control, empty = none
  Place tabPlace;
  int tabFontPx = 12;
  std::string tabFontFace;
  std::vector<PageSpec> pages;
  std::vector<UnitSpec> units;
};

enum class EventKind { Created, ContentChanged, Clicked, CurrentRowChanged, DoubleClicked };

struct Binding {
  std::string unit;  // empty = the window itself
  EventKind event;
  std::function<void()> handler;
};

class Window {
 public:
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Lookups by name; a name that the window does not hold, or of another
  // kind, ends the program with the fatal message box (FatalError).
  units::EditBox& edit(const std::string& name) const;
  units::Label& label(const std::string& name) const;
  units::ListView& list(const std::string& name) const;
  units::Button& button(const std::string& name) const;
  units::TabControl& tabs(const std::string& name) const;
  units::StatusBar& statusBar(const std::string& name) const;
  units::WebView& web(const std::string& name) const;
  units::CommonDialog& dialog(const std::string& name) const;
  units::Unit* find(const std::string& name) const;  // nullptr when missing

  Text title() const;
  void setTitle(const Text& title);
  std::function<void()> Created;   // raised once, by show(), after all units exist
  std::function<void()> Closed;    // raised when the window closes (close box or close())

  void show();   // centres on the screen, shows, raises Created (once)
  void close();
  bool isOpen() const;
  QWidget* widget() const;
  // Modal: while shown, every other window of the program takes no input.
  void setModal(bool modal);

  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> d;
};

// Builds every unit of the template, then applies the bindings. webHost gives
// the start addresses of web views ("http://" + webHost + urlPath).
std::unique_ptr<Window> BuildWindow(const WindowTemplate& tpl, const std::vector<Binding>& bindings,
                                    const Text& webHost);

// Where a window of the outer size lands on a screen (integer division).
Place CentredPlace(int screenWidth, int screenHeight, int outerWidth, int outerHeight);

}  // namespace ui
