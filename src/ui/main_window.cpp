/*
 * Writes the main window down as tables: the helpers append their units to one list in
 * MainWindowTemplate, and MainWindowBindings pairs unit names with handlers. Both walk
 * desk::kCategories and take the names from its entries, which keeps a category's units and
 * bindings in step. The platform list and the copy and save buttons are matched by names written
 * out twice, so those must be changed in both places. No handler runs while the tables are made;
 * the closures read the resolved units when an event arrives.
 */
#include "ui/main_window.h"

#include <string>

#include "catalogue/choices.h"
#include "desk/categories.h"
#include "desk/choose_part.h"
#include "desk/clear_row.h"
#include "desk/startup.h"
#include "info/pages.h"
#include "quote/copy_save.h"
#include "quote/recalculate.h"

namespace ui {
namespace {

using units::Align;
using units::Border;
using units::Rgb;

constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kRed{255, 0, 0};
// The information window's status bar has the same three numbers written out; change both to keep
// the bars alike.
constexpr Rgb kStatusGreen{128, 224, 0};

// Quote table geometry: a heading row at 221, then one row every 19 pixels,
// each 20 high, so that neighbouring single-line borders coincide.
constexpr int kHeadingTop = 221;
// The heading covers 221 to 240, so the first row starts right below it and shares no line with
// it. Row k starts at 241 + 19 * k, which puts the twelfth, k = 11, at 450.
constexpr int kFirstRowTop = 241;
constexpr int kRowStep = 19;
constexpr int kRowHeight = 20;

// Row captions of the quote table, by index into desk::kCategories.
constexpr const char* kRowCaptions[desk::kCategoryCount] = {
    "主 板", "C P U", "硬 盘", "内 存", "显 卡", "光 驱", "机 箱", "电 源", "显示器", "键 鼠", "散热器", "音 箱",
};

// Tab positions of the retail-price boxes: table order, with no unit at 11.
int RetailTabPosition(int row) { return row < 10 ? row + 1 : row + 2; }

// The named fields must stay in the order UnitSpec declares them, here and in the helpers below,
// or the code does not compile.
void AddPlatformPage(std::vector<UnitSpec>& u) {
  // The second column has width 0: its text belongs to the row but takes no space in the list.
  u.push_back({.name = "平台列表框", .kind = UnitKind::ListView, .page = 0, .place = {4, 27, 170, 160},
               .look = Look::List, .columns = {{"请选择平台", 170}, {"说明", 0}}, .tabStop = true});
  u.push_back({.name = "平台说明框", .kind = UnitKind::EditBox, .page = 0, .place = {174, 27, 197, 160},
               .look = Look::Description});
  u.push_back({.name = "说明", .kind = UnitKind::TransparentLabel, .page = 0, .place = {4, 193, 380, 15},
               .look = Look::Hint, .text = "需要先挑选CPU平台之后，主板跟CPU选项页才可以挑选。", .fontPx = 15});
  // Just the path is given; the host comes from the settings when the window is built.
  u.push_back({.name = "超文本浏览框1", .kind = UnitKind::WebView, .page = 0, .place = {376, 27, 300, 160},
               .look = Look::WebViewLook, .urlPath = "/zuk_001.htm"});
  const struct {
    const char* name;
    const char* caption;
    int top;
  } buttons[] = {{"最新通知", "最 新 通 知", 28}, {"优惠信息", "优 惠 信 息", 58}, {"关于我们", "关 于 我 们", 88}};
  // The name is the key the bindings use; the caption with its spaces is for display.
  for (const auto& b : buttons) {
    u.push_back({.name = b.name, .kind = UnitKind::Button, .page = 0, .place = {686, b.top, 90, 30},
                 .look = Look::ButtonLook, .text = b.caption});
  }
}

// The category pages share one layout: brands from 4 to 124, parts from 124 to 574, the picture
// from 589. The page number picks the exceptions, 1 being the motherboard and 2 the CPU.
void AddCategoryPage(std::vector<UnitSpec>& u, const desk::CategoryInfo& c) {
  // The motherboard page keeps room below its lists for the hint label.
  const int listHeight = c.page == 1 ? 160 : 175;
  // MainWindowBindings tests the same flag, so a brand list and its handler come or stay away
  // together; the placeholder gets no handler.
  if (c.hasBrandList) {
    // 103 leaves 17 of the list's 120 pixels free; on pages 4 to 6 the column fills the whole
    // width.
    const int brandColumn = (c.page >= 4 && c.page <= 6) ? 120 : 103;
    u.push_back({.name = c.brandListName(), .kind = UnitKind::ListView, .page = c.page,
                 .place = {4, 27, 120, listHeight}, .look = Look::List, .columns = {{"品牌选择", brandColumn}}});
  } else {
    // Where the CPU would have its brand list: a fixed, disabled placeholder.
    u.push_back({.name = "超级列表框1", .kind = UnitKind::ListView, .page = c.page, .place = {4, 27, 120, 175},
                 .look = Look::List, .columns = {{"品牌选择", 120}}, .rows = {{"已自动匹配"}}, .disabled = true});
  }
  // The visible columns take 55 + 320 + 55 = 430 of the list's 450 pixels.
  std::vector<Column> partColumns = {{"价 格", 55}, {"型    号", 320}, {"保 修", 55}, {"图片", 0}};
  // Extra columns go at the end, so that indexes 0 to 3 mean the same on each category page.
  if (c.page == 1) {
    partColumns.push_back({"主板集显", 0});
    partColumns.push_back({"显卡接口", 0});
  } else if (c.page == 2) {
    partColumns.push_back({"cpu集显", 0});
  }
  u.push_back({.name = c.partListName(), .kind = UnitKind::ListView, .page = c.page,
               .place = {124, 27, 450, listHeight}, .look = Look::List, .columns = std::move(partColumns)});
  u.push_back({.name = c.pictureLabel, .kind = UnitKind::Label, .page = c.page, .place = {589, 23, 190, 190},
               .look = Look::Picture});
  // The lists here end at 27 + 160 = 187, which keeps them clear of the hint at 194.
  if (c.page == 1) {
    u.push_back({.name = "主板标签1", .kind = UnitKind::TransparentLabel, .page = c.page,
                 .place = {2, 194, 570, 15}, .look = Look::Hint, .fontPx = 13});
  } else if (c.page == 2) {
    // The CPU lists end at 27 + 175 = 202, just above this hint.
    u.push_back({.name = "CPU标签", .kind = UnitKind::TransparentLabel, .page = c.page,
                 .place = {2, 205, 570, 15}, .look = Look::Hint, .fontPx = 13});
  }
}

// The page is hidden, yet its boxes must exist: the settings are put into them, and the catalogue
// loads work from the port, address, account and password boxes.
void AddSettingsPage(std::vector<UnitSpec>& u) {
  const struct {
    const char* box;
    Place boxPlace;
    const char* caption;
    const char* captionText;
    int captionTop;
  } settings[] = {
      {"状态条信息框", {90, 40, 632, 20}, "标签14", "状态条信息", 40},
      {"服务器地址框", {90, 70, 160, 20}, "标签15", "服务器地址", 70},
      {"服务器帐号框", {90, 100, 160, 20}, "标签16", "服务器用户", 100},
      {"服务器密码框", {90, 130, 160, 20}, "标签17", "服务器密码", 130},
      {"服务器端口框", {90, 160, 160, 20}, "标签18", "服务器端口", 160},
      {"软件标题框", {90, 190, 160, 20}, "软件标题", "软件标题", 190},
  };
  for (const auto& s : settings) {
    // The std::string makes == compare the characters; two plain char pointers would be compared
    // by address.
    u.push_back({.name = s.box, .kind = UnitKind::EditBox, .page = kSettingsPage, .place = s.boxPlace,
                 .look = Look::SettingsBox, .tabStop = true,
                 .password = std::string(s.box) == "服务器密码框"});
    u.push_back({.name = s.caption, .kind = UnitKind::Label, .page = kSettingsPage,
                 .place = {11, s.captionTop, 65, 20}, .look = Look::SettingsCaption, .text = s.captionText});
  }
  u.push_back({.name = "编辑框5", .kind = UnitKind::EditBox, .page = kSettingsPage, .place = {448, 75, 296, 128},
               .look = Look::SettingsNote, .tabStop = true});
  u.push_back({.name = "标签19", .kind = UnitKind::Label, .page = kSettingsPage, .place = {371, 75, 65, 20},
               .look = Look::SettingsCaption, .text = "服务器说明"});
  // The save dialog; it is never drawn on the window.
  u.push_back({.name = "通用对话框1", .kind = UnitKind::CommonDialog, .page = kSettingsPage,
               .place = {739, 35, 26, 26}, .visible = false});
}

// Neighbouring columns share a line as the rows do: the first runs from 5 for 55 pixels, to 60,
// and the second starts at 59. Headings and cells repeat these lefts and widths, so move a column
// in both.
void AddQuoteTable(std::vector<UnitSpec>& u) {
  const struct {
    const char* name;
    const char* caption;
    int left, width;
  } headings[] = {{"分类b", "分类", 5, 55},   {"型号b", "型号", 59, 270}, {"价格b", "渠道价", 328, 48},
                  {"保修b", "保修", 375, 40}, {"数量b", "数量", 414, 40}, {"标签21", "零售价", 453, 48}};
  for (const auto& h : headings) {
    u.push_back({.name = h.name, .kind = UnitKind::Label, .place = {h.left, kHeadingTop, h.width, kRowHeight},
                 .look = Look::Heading, .text = h.caption});
  }
  // Row k takes its units from kCategories[k] and its caption from kRowCaptions[k]; reordering one
  // table alone would mislabel the rows.
  for (int k = 0; k < desk::kCategoryCount; ++k) {
    const desk::CategoryInfo& c = desk::kCategories[k];
    const int top = kFirstRowTop + kRowStep * k;
    // These names run from 标签b1 to 标签b12; the total captions below carry on with 13 to 15.
    u.push_back({.name = "标签b" + std::to_string(k + 1), .kind = UnitKind::Label,
                 .place = {5, top, 55, kRowHeight}, .look = Look::Cell, .text = kRowCaptions[k], .fontPx = 15,
                 .align = Align::Left});
    u.push_back({.name = c.modelName(), .kind = UnitKind::Label, .place = {59, top, 270, kRowHeight},
                 .look = Look::Cell, .align = Align::Left});
    u.push_back({.name = c.priceName(), .kind = UnitKind::Label, .place = {328, top, 48, kRowHeight},
                 .look = Look::Cell, .align = Align::Center});
    u.push_back({.name = c.warrantyName(), .kind = UnitKind::Label, .place = {375, top, 40, kRowHeight},
                 .look = Look::Cell, .align = Align::Center});
    u.push_back({.name = c.quantityName(), .kind = UnitKind::EditBox, .place = {414, top, 40, kRowHeight},
                 .look = Look::QuoteBox, .text = "1"});
    // The gap in the tab order falls between k = 9, which gets position 10, and k = 10, which gets
    // 12.
    u.push_back({.name = c.retailName(), .kind = UnitKind::EditBox, .place = {453, top, 48, kRowHeight},
                 .look = Look::QuoteBox, .tabStop = true, .tabPosition = RetailTabPosition(k)});
  }

  // The two total rows; the profit spans both.
  const auto totalCaption = [](const char* name, const char* caption, Place place, int fontPx, Align align) {
    return UnitSpec{.name = name, .kind = UnitKind::Label, .place = place, .look = Look::Cell, .text = caption,
                    .fontPx = fontPx, .align = align, .foreground = kBlue, .background = kYellow};
  };
  const auto capitals = [](const char* name, Place place) {
    return UnitSpec{.name = name, .kind = UnitKind::Label, .place = place, .look = Look::Cell,
                    .align = Align::Left, .background = kYellow};
  };
  // Disabled, so that the user cannot type over a computed total.
  const auto totalBox = [](const char* name, Place place) {
    return UnitSpec{.name = name, .kind = UnitKind::EditBox, .place = place, .look = Look::TotalBox,
                    .disabled = true};
  };
  // The totals keep the row step: 450 + 19 = 469, then 488.
  u.push_back(totalCaption("标签b13", "渠道合计", {5, 469, 55, 20}, 13, Align::Left));
  u.push_back(capitals("金额大写", {59, 469, 270, 20}));
  // From 328 to 415, the box covers both the price and the warranty column.
  u.push_back(totalBox("合计", {328, 469, 87, 20}));
  u.push_back(totalCaption("标签b15", "利润", {414, 469, 40, 39}, 15, Align::Center));
  // 39 is one row step plus one row height, 19 + 20, so the box ends level with the second total
  // row at 508.
  u.push_back(totalBox("利润", {453, 469, 48, 39}));
  u.push_back(totalCaption("标签b14", "零售合计", {5, 488, 55, 20}, 13, Align::Left));
  u.push_back(capitals("金额大写1", {59, 488, 270, 20}));
  u.push_back(totalBox("合计1", {328, 488, 87, 20}));

  u.push_back({.name = "标签8", .kind = UnitKind::Label, .place = {5, 513, 227, 12}, .look = Look::Cell,
               .text = "双击配件的型号，可以清空所选配件。", .fontPx = 13, .align = Align::Left,
               .foreground = kRed, .border = Border::None});
}

void AddButtonsAndRest(std::vector<UnitSpec>& u) {
  const struct {
    const char* name;
    int left;
    const char* tooltip;
  } buttons[] = {{"复制渠道价", 505, "复制渠道价清单！"},
                 {"复制零售价", 573, "复制零售价清单！"},
                 {"保存渠道价", 649, "保存渠道价清单到记事本！"},
                 {"保存零售价", 717, "保存零售价清单到记事本！"}};
  // Here the name doubles as the caption, so rewording a button also changes the key its binding
  // needs.
  for (const auto& b : buttons) {
    u.push_back({.name = b.name, .kind = UnitKind::Button, .place = {b.left, kHeadingTop, 68, 32},
                 .look = Look::ButtonLook, .text = b.name, .tooltip = b.tooltip});
  }
  u.push_back({.name = "超文本浏览框2", .kind = UnitKind::WebView, .place = {506, 259, 280, 250},
               .look = Look::WebViewLook, .urlPath = "/zuk_zuk.htm"});
  // Docked along the bottom whatever its place says.
  u.push_back({.name = "状态条", .kind = UnitKind::StatusBar, .place = {8, 8, 500, 20}, .background = kStatusGreen});
}

}  // namespace

WindowTemplate MainWindowTemplate() {
  WindowTemplate t;
  t.name = "主窗口";
  t.outerWidth = 800;
  t.outerHeight = 580;
  t.minimizeButton = true;
  t.tabControl = kMainTabControl;
  t.tabPlace = {5, 5, 780, 214};
  t.tabFontPx = 12;
  t.tabFontFace = "SimSun";

  // Page 0 is the platform page and 13 the settings page, with the categories between. The indexed
  // writes below do not grow the vector, so a new page needs a larger size here first.
  t.pages.resize(14);
  t.pages[0] = {.title = "平台选择"};
  // Pages 3 to 12 wait for the start-up loads, pages 1 and 2 for the choice of a platform.
  for (const desk::CategoryInfo& c : desk::kCategories) {
    // Disabled until the category's list arrives.
    t.pages[c.page] = {.title = c.pageTitle, .disabled = true};
  }
  t.pages[kSettingsPage] = {.title = "系统信息", .hidden = true};

  AddPlatformPage(t.units);
  for (const desk::CategoryInfo& c : desk::kCategories) AddCategoryPage(t.units, c);
  AddSettingsPage(t.units);
  // The quote table and the units after it name no page, as they belong to the window and not to a
  // tab.
  AddQuoteTable(t.units);
  AddButtonsAndRest(t.units);
  return t;
}

std::vector<Binding> MainWindowBindings(const desk::MainUnits& m) {
  std::vector<Binding> b;
  // Created is raised by show(), so `m` must be resolved before that call.
  b.push_back({"", EventKind::Created, [&m] { desk::OnMainWindowCreated(m); }});
  // A choice here starts a load that empties the boards and fills the board brands and the CPUs;
  // the platform list stays disabled until its end step.
  b.push_back({"平台列表框", EventKind::CurrentRowChanged, [&m] { catalogue::OnPlatformChanged(m); }});
  // `i` is captured by value, because the loop variable is gone by the time an event comes.
  for (int i = 0; i < desk::kCategoryCount; ++i) {
    const desk::CategoryInfo& c = desk::kCategories[i];
    // The entry is looked up when the event comes: `m` is filled after the
    // bindings are made.
    if (c.hasBrandList) {
      b.push_back({c.brandListName(), EventKind::CurrentRowChanged,
                   [&m, i] { catalogue::OnBrandChanged(m, m.categories[i]); }});
    }
    // Choosing a part: the CPU and the motherboard members add their hint.
    std::function<void()> chosen = [&m, i] { desk::OnPartSelected(m, m.categories[i]); };
    // The special handler replaces the general one instead of joining it, so each part list has a
    // single binding for this event.
    if (i == desk::kZb) chosen = [&m] { desk::OnMotherboardSelected(m); };
    if (i == desk::kCpu) chosen = [&m] { desk::OnCpuSelected(m); };
    b.push_back({c.partListName(), EventKind::CurrentRowChanged, std::move(chosen)});
    // The motherboard's quantity goes straight to the totals, while the other rows go through
    // OnQuantityChanged; the two branches are not interchangeable.
    if (i == desk::kZb) {
      b.push_back({c.quantityName(), EventKind::ContentChanged, [&m] { quote::RecalculateTotals(m); }});
    } else {
      b.push_back({c.quantityName(), EventKind::ContentChanged, [&m] { quote::OnQuantityChanged(m); }});
    }
    b.push_back({c.retailName(), EventKind::ContentChanged, [&m] { quote::OnRetailPriceChanged(m); }});
    // Of a row's cells, the model label alone reacts to a double-click, as the red note under the
    // table tells the user.
    b.push_back({c.modelName(), EventKind::DoubleClicked, [&m, i] { desk::ClearPartRow(m, m.categories[i]); }});
  }
  // The shop's pages, each in the information window.
  for (const info::InfoPage& page : info::kInfoPages)
    b.push_back({page.button, EventKind::Clicked, [&m, &page] { info::OpenInfoPage(*m.infoWindow, page); }});
  // Copying and saving the quotation.
  b.push_back({"复制渠道价", EventKind::Clicked, [&m] { quote::CopyChannelQuote(m); }});
  // Channel and retail have separate handlers for copying and for saving, so each button name must
  // stay paired with its own.
  b.push_back({"复制零售价", EventKind::Clicked, [&m] { quote::CopyRetailQuote(m); }});
  b.push_back({"保存渠道价", EventKind::Clicked, [&m] { quote::SaveChannelQuote(m); }});
  b.push_back({"保存零售价", EventKind::Clicked, [&m] { quote::SaveRetailQuote(m); }});
  return b;
}

}  // namespace ui
