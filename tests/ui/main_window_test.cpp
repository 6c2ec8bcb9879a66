// The main window as the seller first sees it: every unit on its page and in
// its place, the start state, the start-up handler's effects and the binding
// table.
#include "ui/main_window.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "desk/categories.h"
#include "desk/configuration.h"
#include "support/test_support.h"
#include "ui/desk_app.h"
#include "ui/desk_fixture.h"
#include "platform/ui_thread.h"
#include "ui/info_window.h"

namespace {

using testsupport::Hex;
using ui::Look;
using ui::UnitKind;
using ui::UnitSpec;

// Keys copies of the specs by unit name, so the map stays usable after a temporary template is
// gone, as in ByName(ui::MainWindowTemplate()). With a repeated name emplace keeps the first spec
// and drops the later one without a word. The result is then smaller than t.units, which
// HoldsExactlyTheUnitsOfTheWindowOnTheirPages uses to detect duplicates.
std::map<std::string, UnitSpec> ByName(const ui::WindowTemplate& t) {
  std::map<std::string, UnitSpec> out;
  for (const UnitSpec& u : t.units) out.emplace(u.name, u);
  return out;
}

// Every unit of the window with its kind and page (-1 = on the window).
std::map<std::string, std::pair<UnitKind, int>> ExpectedUnits() {
  using K = UnitKind;
  // The literal table holds the units that follow no pattern; the loops below add the numbered
  // labels and the per-category units, taking their names from desk::kCategories. Page 13 is the
  // hidden settings page.
  std::map<std::string, std::pair<K, int>> e = {
      {"平台列表框", {K::ListView, 0}},   {"平台说明框", {K::EditBox, 0}},  {"说明", {K::TransparentLabel, 0}},
      {"超文本浏览框1", {K::WebView, 0}}, {"最新通知", {K::Button, 0}},     {"优惠信息", {K::Button, 0}},
      {"关于我们", {K::Button, 0}},       {"主板标签1", {K::TransparentLabel, 1}},
      {"超级列表框1", {K::ListView, 2}},  {"CPU标签", {K::TransparentLabel, 2}},
      {"状态条信息框", {K::EditBox, 13}}, {"服务器地址框", {K::EditBox, 13}}, {"服务器帐号框", {K::EditBox, 13}},
      {"服务器密码框", {K::EditBox, 13}}, {"服务器端口框", {K::EditBox, 13}}, {"软件标题框", {K::EditBox, 13}},
      {"编辑框5", {K::EditBox, 13}},      {"标签14", {K::Label, 13}},       {"标签15", {K::Label, 13}},
      {"标签16", {K::Label, 13}},         {"标签17", {K::Label, 13}},       {"标签18", {K::Label, 13}},
      {"软件标题", {K::Label, 13}},       {"标签19", {K::Label, 13}},       {"通用对话框1", {K::CommonDialog, 13}},
      {"分类b", {K::Label, -1}},          {"型号b", {K::Label, -1}},        {"价格b", {K::Label, -1}},
      {"保修b", {K::Label, -1}},          {"数量b", {K::Label, -1}},        {"标签21", {K::Label, -1}},
      {"标签b13", {K::Label, -1}},        {"金额大写", {K::Label, -1}},     {"合计", {K::EditBox, -1}},
      {"标签b15", {K::Label, -1}},        {"利润", {K::EditBox, -1}},       {"标签b14", {K::Label, -1}},
      {"金额大写1", {K::Label, -1}},      {"合计1", {K::EditBox, -1}},      {"标签8", {K::Label, -1}},
      {"复制渠道价", {K::Button, -1}},    {"复制零售价", {K::Button, -1}},  {"保存渠道价", {K::Button, -1}},
      {"保存零售价", {K::Button, -1}},    {"超文本浏览框2", {K::WebView, -1}}, {"状态条", {K::StatusBar, -1}},
  };
  // Adds 标签b1 to 标签b12. The remaining three, 标签b13 to 标签b15, stand in the table above because they
  // label the totals and not a category row.
  for (int k = 1; k <= 12; ++k) e["标签b" + std::to_string(k)] = {K::Label, -1};
  // A category spreads over two places: its lists and picture belong to its own page, while its
  // price, retail, quantity, model and warranty units are on the window (-1) and so stay in view
  // whichever page is open. The page comes from c.page and not from the loop position, since table
  // order and page order differ: 散热器 precedes 音箱 in the table but follows it among the page
  // titles.
  for (const desk::CategoryInfo& c : desk::kCategories) {
    // A category without a brand list gets no entry here, so a brand list in the template for it
    // would be reported as an unexpected unit.
    if (c.hasBrandList) e[c.brandListName()] = {K::ListView, c.page};
    e[c.partListName()] = {K::ListView, c.page};
    e[c.pictureLabel] = {K::Label, c.page};
    e[c.priceName()] = {K::Label, -1};
    e[c.retailName()] = {K::EditBox, -1};
    e[c.quantityName()] = {K::EditBox, -1};
    e[c.modelName()] = {K::Label, -1};
    e[c.warrantyName()] = {K::Label, -1};
  }
  return e;
}

// Pins the frame into which the units are placed. Pages 1 to 12 start disabled and page 13 hidden,
// which leaves page 0 as the only one open to the user at the start.
TEST(MainWindowTemplate, WindowTabControlAndPages) {
  const ui::WindowTemplate t = ui::MainWindowTemplate();
  EXPECT_EQ(t.outerWidth, 800);
  EXPECT_EQ(t.outerHeight, 580);
  EXPECT_TRUE(t.minimizeButton);
  EXPECT_EQ(t.tabControl, "光驱选择夹");
  EXPECT_EQ(std::tie(t.tabPlace.left, t.tabPlace.top, t.tabPlace.width, t.tabPlace.height),
            std::make_tuple(5, 5, 780, 214));
  EXPECT_EQ(t.tabFontPx, 12);
  EXPECT_EQ(t.tabFontFace, "SimSun");

  const char* titles[] = {"平台选择", "主板", "CPU", "显卡", "硬盘", "内存", "光驱",
                          "机箱", "电源", "显示器", "键鼠", "音箱", "散热器", "系统信息"};
  // Must stop the test on a mismatch: the loop below indexes pages 0 to 13 without a further
  // check.
  ASSERT_EQ(t.pages.size(), 14u);
  for (int p = 0; p < 14; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(t.pages[p].title, titles[p]);
    EXPECT_EQ(t.pages[p].disabled, p >= 1 && p <= 12);
    EXPECT_EQ(t.pages[p].hidden, p == 13);
  }
}

// Compares in both directions. The first loop finds units that are missing or have the wrong kind
// or page, the last one finds units the expectation doesn't know. A unit added to the window
// therefore also has to be added to ExpectedUnits.
TEST(MainWindowTemplate, HoldsExactlyTheUnitsOfTheWindowOnTheirPages) {
  const ui::WindowTemplate t = ui::MainWindowTemplate();
  const auto expected = ExpectedUnits();
  const auto units = ByName(t);
  // ByName drops repeated names, so equal sizes prove that the names are unique. Lookups by name,
  // here and in the built window, depend on that.
  EXPECT_EQ(units.size(), t.units.size()) << "unit names must be unique";
  for (const auto& [name, kindPage] : expected) {
    SCOPED_TRACE(name);
    auto it = units.find(name);
    // Ends the test at the first missing unit, because the next lines dereference the iterator.
    ASSERT_NE(it, units.end());
    EXPECT_EQ(it->second.kind, kindPage.first);
    EXPECT_EQ(it->second.page, kindPage.second);
  }
  for (const UnitSpec& u : t.units) EXPECT_TRUE(expected.count(u.name)) << "unexpected unit " << u.name;
}

// Checks a sample of units, not all of them; the complete set of names is covered by the test
// above. The pinned cells of the quote table overlap their neighbours by one pixel: 金额大写1 runs
// from 59 to 59 + 270 = 329 and 合计1 starts at 328. Rows are 19 pixels apart although cells are 20
// high, so 主板型号 at 241 puts the 音箱 row, eleven rows further down, at 241 + 11 * 19 = 450.
TEST(MainWindowTemplate, PinnedUnitsHaveTheirPlaceLookAndText) {
  struct Pin {
    const char* name;
    int left, top, width, height;
    Look look;
    const char* text;
  };
  const Pin pins[] = {
      {"平台列表框", 4, 27, 170, 160, Look::List, ""},
      {"平台说明框", 174, 27, 197, 160, Look::Description, ""},
      {"说明", 4, 193, 380, 15, Look::Hint, "需要先挑选CPU平台之后，主板跟CPU选项页才可以挑选。"},
      {"最新通知", 686, 28, 90, 30, Look::ButtonLook, "最 新 通 知"},
      {"关于我们", 686, 88, 90, 30, Look::ButtonLook, "关 于 我 们"},
      {"主板品牌列表框", 4, 27, 120, 160, Look::List, ""},
      {"主板列表框", 124, 27, 450, 160, Look::List, ""},
      {"显卡列表框", 124, 27, 450, 175, Look::List, ""},
      {"标签13", 589, 23, 190, 190, Look::Picture, ""},
      {"CPU标签", 2, 205, 570, 15, Look::Hint, ""},
      {"主板标签1", 2, 194, 570, 15, Look::Hint, ""},
      {"服务器端口框", 90, 160, 160, 20, Look::SettingsBox, ""},
      {"编辑框5", 448, 75, 296, 128, Look::SettingsNote, ""},
      {"标签19", 371, 75, 65, 20, Look::SettingsCaption, "服务器说明"},
      {"标签17", 11, 130, 65, 20, Look::SettingsCaption, "服务器密码"},
      {"标签21", 453, 221, 48, 20, Look::Heading, "零售价"},
      {"标签b2", 5, 260, 55, 20, Look::Cell, "C P U"},
      {"标签b11", 5, 431, 55, 20, Look::Cell, "散热器"},
      {"主板型号", 59, 241, 270, 20, Look::Cell, ""},
      {"音箱保修", 375, 450, 40, 20, Look::Cell, ""},
      {"散热器价格", 328, 431, 48, 20, Look::Cell, ""},
      {"内存数量", 414, 298, 40, 20, Look::QuoteBox, "1"},
      {"音箱价格1", 453, 450, 48, 20, Look::QuoteBox, ""},
      {"标签b15", 414, 469, 40, 39, Look::Cell, "利润"},
      {"利润", 453, 469, 48, 39, Look::TotalBox, ""},
      {"合计1", 328, 488, 87, 20, Look::TotalBox, ""},
      {"金额大写1", 59, 488, 270, 20, Look::Cell, ""},
      {"标签8", 5, 513, 227, 12, Look::Cell, "双击配件的型号，可以清空所选配件。"},
      {"保存零售价", 717, 221, 68, 32, Look::ButtonLook, "保存零售价"},
      {"超文本浏览框2", 506, 259, 280, 250, Look::WebViewLook, ""},
  };
  const auto units = ByName(ui::MainWindowTemplate());
  for (const Pin& p : pins) {
    SCOPED_TRACE(p.name);
    // A name absent from the template makes at() throw, which fails the test instead of comparing
    // against a default spec.
    const UnitSpec& u = units.at(p.name);
    EXPECT_EQ(std::tie(u.place.left, u.place.top, u.place.width, u.place.height),
              std::tie(p.left, p.top, p.width, p.height));
    EXPECT_EQ(u.look, p.look);
    EXPECT_EQ(u.text, p.text);
  }

  // From here on single properties are checked that the Pin table has no column for: font size,
  // alignment, colours, borders, tooltips, page paths and flags.
  const UnitSpec& b15 = units.at("标签b15");
  EXPECT_EQ(b15.fontPx, 15);
  EXPECT_EQ(b15.align, units::Align::Center);
  EXPECT_EQ(b15.foreground, (units::Rgb{0, 0, 255}));
  EXPECT_EQ(b15.background, (units::Rgb{255, 255, 0}));
  EXPECT_EQ(units.at("金额大写").background, (units::Rgb{255, 255, 0}));
  EXPECT_EQ(units.at("标签8").foreground, (units::Rgb{255, 0, 0}));
  EXPECT_EQ(units.at("标签8").border, units::Border::None);
  EXPECT_EQ(units.at("标签b1").fontPx, 15);
  EXPECT_EQ(units.at("说明").fontPx, 15);
  EXPECT_EQ(units.at("CPU标签").fontPx, 13);
  EXPECT_EQ(units.at("显卡价格").align, units::Align::Center);
  EXPECT_EQ(units.at("显卡型号").align, units::Align::Left);
  EXPECT_EQ(units.at("状态条").background, (units::Rgb{128, 224, 0}));
  EXPECT_EQ(units.at("复制零售价").tooltip, "复制零售价清单！");
  EXPECT_EQ(units.at("保存渠道价").tooltip, "保存渠道价清单到记事本！");
  EXPECT_EQ(units.at("超文本浏览框1").urlPath, "/zuk_001.htm");
  EXPECT_EQ(units.at("超文本浏览框2").urlPath, "/zuk_zuk.htm");
  // The account box next to it is checked as the counterpart, so that marking all settings boxes
  // as password boxes would fail too.
  EXPECT_TRUE(units.at("服务器密码框").password);
  EXPECT_FALSE(units.at("服务器帐号框").password);
  for (const char* total : {"合计", "合计1", "利润"}) EXPECT_TRUE(units.at(total).disabled) << total;
}

// Titles are compared to the last space, and order counts as well as width. A width of 0 leaves a
// column in the list without giving it room on the screen, so such columns must not be dropped as
// empty.
TEST(MainWindowTemplate, ListColumnsAreExact) {
  using Cols = std::vector<std::pair<std::string, int>>;
  const auto cols = [](const UnitSpec& u) {
    Cols out;
    for (const ui::Column& c : u.columns) out.emplace_back(c.title, c.width);
    return out;
  };
  const auto units = ByName(ui::MainWindowTemplate());
  EXPECT_EQ(cols(units.at("平台列表框")), (Cols{{"请选择平台", 170}, {"说明", 0}}));
  EXPECT_EQ(cols(units.at("显卡品牌列表框")), (Cols{{"品牌选择", 103}}));
  for (const char* wide : {"硬盘品牌列表框", "内存品牌列表框", "光驱品牌列表框"}) {
    EXPECT_EQ(cols(units.at(wide)), (Cols{{"品牌选择", 120}})) << wide;
  }
  // The four columns common to the part lists. Motherboards append two and CPUs one, which gives
  // the counts 6, 5 and 4 that StartsAsTheTemplateSays finds in the built lists.
  const Cols part = {{"价 格", 55}, {"型    号", 320}, {"保 修", 55}, {"图片", 0}};
  EXPECT_EQ(cols(units.at("散热器列表框")), part);
  Cols motherboard = part, cpu = part;
  motherboard.insert(motherboard.end(), {{"主板集显", 0}, {"显卡接口", 0}});
  cpu.push_back({"cpu集显", 0});
  EXPECT_EQ(cols(units.at("主板列表框")), motherboard);
  EXPECT_EQ(cols(units.at("cpu列表框")), cpu);

  // This list takes the place of a brand list on page 2. It is disabled and its single row is
  // fixed text, so it offers nothing to choose.
  const UnitSpec& placeholder = units.at("超级列表框1");
  EXPECT_EQ(cols(placeholder), (Cols{{"品牌选择", 120}}));
  EXPECT_EQ(placeholder.rows, (std::vector<std::vector<std::string>>{{"已自动匹配"}}));
  EXPECT_TRUE(placeholder.disabled);
}

// Builds the full map of tab stops and compares it whole, so that both a missing stop and an
// additional one fail.
TEST(MainWindowTemplate, TabStopsAreThePlatformListTheRetailBoxesAndTheSettings) {
  std::map<std::string, int> expected = {{"平台列表框", 0}};
  // Positions follow table order, starting at 1: entries 0 to 9 get 1 to 10, entry 10 gets 12 and
  // entry 11 gets 13. The two checks at the end state the values after the gap in plain numbers,
  // independent of this formula.
  for (int k = 0; k < desk::kCategoryCount; ++k) {
    // Table order, position 11 left out.
    expected[desk::kCategories[k].retailName()] = k < 10 ? k + 1 : k + 2;
  }
  for (const char* box : {"状态条信息框", "服务器地址框", "服务器帐号框", "服务器密码框", "服务器端口框", "软件标题框",
                          "编辑框5"}) {
    // The settings boxes share position 0 with the platform list; being on the hidden page, they
    // don't compete with it for the focus.
    expected[box] = 0;
  }
  std::map<std::string, int> actual;
  // Iterating over a member of a temporary works because units is a data member, so the loop's
  // reference keeps the whole template alive. Behind a function returning a reference it would
  // not.
  for (const UnitSpec& u : ui::MainWindowTemplate().units) {
    // Units that are no tab stop must still have position 0, so a position set without the tabStop
    // flag is noticed.
    if (u.tabStop) actual[u.name] = u.tabPosition;
    else EXPECT_EQ(u.tabPosition, 0) << u.name;
  }
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(actual.at("散热器价格1"), 12);
  EXPECT_EQ(actual.at("音箱价格1"), 13);
}

// Compares the table as a set of unit and event pairs, so the order of the bindings doesn't
// matter.
TEST(MainWindowBindings, BindEveryHandledUnitOnce) {
  const desk::MainUnits unresolved;  // the closures only capture it
  // The handlers may be tested for presence but not called here, since the units they would reach
  // have not been resolved.
  const auto bindings = ui::MainWindowBindings(unresolved);
  using Key = std::pair<std::string, ui::EventKind>;
  // The empty unit name stands for the window itself, which has no entry among the units.
  std::set<Key> expected = {{"", ui::EventKind::Created}, {"平台列表框", ui::EventKind::CurrentRowChanged}};
  for (const desk::CategoryInfo& c : desk::kCategories) {
    if (c.hasBrandList) expected.insert({c.brandListName(), ui::EventKind::CurrentRowChanged});
    expected.insert({c.quantityName(), ui::EventKind::ContentChanged});
    expected.insert({c.retailName(), ui::EventKind::ContentChanged});
    expected.insert({c.modelName(), ui::EventKind::DoubleClicked});
    expected.insert({c.partListName(), ui::EventKind::CurrentRowChanged});
  }
  for (const char* page : {"关于我们", "优惠信息", "最新通知"}) expected.insert({page, ui::EventKind::Clicked});
  for (const char* button : {"复制渠道价", "复制零售价", "保存渠道价", "保存零售价"})
    expected.insert({button, ui::EventKind::Clicked});
  std::set<Key> actual;
  for (const ui::Binding& b : bindings) {
    // Uniqueness applies to the pair, not the unit alone: the same unit may have handlers for
    // different events.
    EXPECT_TRUE(actual.insert({b.unit, b.event}).second) << "bound twice: " << b.unit;
    EXPECT_TRUE(b.handler) << b.unit;
  }
  EXPECT_EQ(actual, expected);
  // The sum is 68: two start entries, 11 brand lists, four bindings for each of 12 categories (36
  // + 12 = 48), three page buttons and four copy and save buttons. It guards the expectation
  // itself, because a set would silently merge categories that yield the same names, and both
  // sides could then shrink together.
  EXPECT_EQ(actual.size(), 2u + 11u + 36u + 12u + 3u + 4u);
}

// Four buttons, a web view and a status bar make up the six units. The buttons are 100 wide and
// start at 0, 100, 200 and 300, so they adjoin without a gap.
TEST(InfoWindowTemplate, ButtonsWebViewAndStatusBar) {
  const ui::WindowTemplate t = ui::InfoWindowTemplate();
  EXPECT_EQ(t.outerWidth, 580);
  EXPECT_EQ(t.outerHeight, 450);
  EXPECT_FALSE(t.minimizeButton);
  EXPECT_TRUE(t.tabControl.empty());
  const auto units = ByName(t);
  ASSERT_EQ(units.size(), 6u);
  const struct {
    const char* name;
    const char* caption;
    int left;
  } buttons[] = {{"返回", "返 回", 0}, {"最新通知", "最 新 通 知", 100}, {"优惠信息", "优 惠 信 息", 200},
                 {"关于我们", "关 于 我 们", 300}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.name);
    const UnitSpec& u = units.at(b.name);
    EXPECT_EQ(u.kind, UnitKind::Button);
    EXPECT_EQ(u.text, b.caption);
    EXPECT_EQ(std::tie(u.place.left, u.place.top, u.place.width, u.place.height), std::make_tuple(b.left, 0, 100, 30));
    EXPECT_FALSE(u.tabStop);
    EXPECT_FALSE(u.disabled);
  }
  const UnitSpec& web = units.at("超文本浏览框1");
  EXPECT_EQ(web.kind, UnitKind::WebView);
  // Unlike the web views of the main window, this one has no page of its own in the template.
  EXPECT_TRUE(web.urlPath.empty());
  EXPECT_EQ(std::tie(web.place.left, web.place.top, web.place.width, web.place.height),
            std::make_tuple(5, 35, 563, 357));
  EXPECT_EQ(units.at("状态条").kind, UnitKind::StatusBar);
  EXPECT_EQ(units.at("状态条").background, (units::Rgb{128, 224, 0}));
}

// Adds nothing to the fixture but gives these tests their own suite name. SetUp builds a new
// DeskApp for every test, not yet shown; tests that need the start-up handler or visible units
// call show() themselves.
class BuiltMainWindow : public uitest::DeskTest {};

// Looks at the window before show(). Status bar and title are still empty although the settings
// contain texts for them, because those are set only when the window is shown;
// CreatedSetsStatusTextTitleAndTheirCopies covers that step.
TEST_F(BuiltMainWindow, StartsAsTheTemplateSays) {
  const desk::MainUnits& u = m();
  EXPECT_EQ(u.tabs->pageCount(), 14);
  EXPECT_EQ(u.tabs->currentPage(), 0);
  EXPECT_FALSE(u.tabs->pageDisabled(0));
  for (int p = 1; p <= 12; ++p) EXPECT_TRUE(u.tabs->pageDisabled(p)) << p;
  EXPECT_TRUE(u.tabs->pageHidden(13));
  for (const desk::PartCategory& c : u.categories) {
    SCOPED_TRACE(c.info->code);
    EXPECT_EQ(c.quantity->content(), "1");
    EXPECT_EQ(c.retail->content(), "");
    EXPECT_EQ(c.price->caption(), "");
    EXPECT_EQ(c.model->caption(), "");
    EXPECT_EQ(c.warranty->caption(), "");
    EXPECT_FALSE(c.picture->hasPicture());
    EXPECT_EQ(c.partList->rowCount(), 0);
    // The pointer is null for a category without a brand list.
    if (c.brandList) {
      EXPECT_EQ(c.brandList->rowCount(), 0);
    }
  }
  for (units::EditBox* total : {u.channelTotal, u.retailTotal, u.profit}) EXPECT_EQ(total->content(), "");
  EXPECT_EQ(u.channelCapitals->caption(), "");
  EXPECT_EQ(u.retailCapitals->caption(), "");
  EXPECT_EQ(u.statusBar->text(0), "");
  EXPECT_EQ(w().title(), "");
  EXPECT_EQ(u.platformList->rowCount(), 0);

  units::ListView& placeholder = w().list("超级列表框1");
  EXPECT_TRUE(placeholder.disabled());
  ASSERT_EQ(placeholder.rowCount(), 1);
  // Built units hold their text in GBK, whereas the template and the unit names are written as
  // plain literals. Expected content with Chinese characters therefore needs the _gbk suffix, but
  // the names passed to list() don't.
  EXPECT_EQ(placeholder.cellText(0, 0), "已自动匹配"_gbk);
  EXPECT_EQ(w().list("主板列表框").columnCount(), 6);
  EXPECT_EQ(w().list("cpu列表框").columnCount(), 5);
  EXPECT_EQ(w().list("显卡列表框").columnCount(), 4);
}

// The boxes are filled while the window is being built, so their content is checked before show().
TEST_F(BuiltMainWindow, SettingsGoIntoTheHiddenBoxesAndTheConfiguration) {
  const desk::MainUnits& u = m();
  EXPECT_EQ(u.statusTextBox->content(), settings_.statusText);
  EXPECT_EQ(u.serverHostBox->content(), "127.0.0.1");
  EXPECT_EQ(u.serverUserBox->content(), "zuk_root_rqn");
  EXPECT_EQ(u.serverPasswordBox->content(), "pw-for-tests");
  EXPECT_EQ(u.serverPortBox->content(), "1");
  EXPECT_EQ(u.windowTitleBox->content(), settings_.windowTitle);
  EXPECT_EQ(desk::Configuration().webHost, "127.0.0.1:1");

  // Units of a window not yet shown are invisible anyway. Only after show() does the check below
  // prove that the hidden page is what conceals the boxes.
  app_->show();
  QApplication::processEvents();
  EXPECT_TRUE(u.tabs->pageHidden(13));
  for (units::EditBox* box : {u.statusTextBox, u.serverHostBox, u.serverPasswordBox, u.windowTitleBox}) {
    EXPECT_FALSE(box->visible()) << box->name();
  }
}

TEST_F(BuiltMainWindow, CreatedSetsStatusTextTitleAndTheirCopies) {
  // These globals outlive a single test and could already hold the right text from an earlier one.
  // Overwriting them after construction and before show() proves that showing the window writes
  // them.
  desk::g_statusText = "stale";
  desk::g_windowTitle = "stale";
  app_->show();
  const desk::MainUnits& u = m();
  EXPECT_EQ(u.statusBar->text(0), settings_.statusText);
  EXPECT_EQ(desk::g_statusText, settings_.statusText);
  // The built-in title, in GBK.
  EXPECT_EQ(Hex(w().title()), "51 75 6F 76 72 61 20 56 31 2E 39 CD F8 C2 E7 B0 E6 20 5B 54 61 72 6E 65 6C 5D");
  EXPECT_EQ(desk::g_windowTitle, w().title());
  // Only a platform choice opens the motherboard and CPU pages.
  QApplication::processEvents();
  // Checked after the event queue has run, so that work queued by the start-up handler has had its
  // chance to change the pages.
  EXPECT_TRUE(u.tabs->pageDisabled(1));
  EXPECT_TRUE(u.tabs->pageDisabled(2));
  EXPECT_EQ(u.tabs->currentPage(), 0);
}

// Builds its own DeskApp, since the fixture has already built one from unchanged settings by the
// time a test body runs. The suite needs a name other than BuiltMainWindow because GoogleTest
// doesn't allow TEST and TEST_F in the same suite.
TEST(BuiltMainWindowSettings, EmptyTitleAndStatusTextStayEmpty) {
  desk::DeskSettings s = uitest::QuietSettings();
  s.statusText.clear();
  s.windowTitle.clear();
  ui::DeskApp app(s);
  // With a stale value in place, the test tells writing an empty text apart from skipping the
  // assignment when the setting is empty.
  desk::g_statusText = "stale";
  desk::g_windowTitle = "stale";
  app.show();
  EXPECT_EQ(app.units().statusBar->text(0), "");
  EXPECT_EQ(app.window().title(), "");
  EXPECT_EQ(desk::g_statusText, "");
  EXPECT_EQ(desk::g_windowTitle, "");
}

// Opening each page in turn shows exactly the units of that page, besides
// those on the window; the settings page's units are never shown.
TEST_F(BuiltMainWindow, EachUnitShowsOnItsOwnPage) {
  const ui::WindowTemplate t = ui::MainWindowTemplate();
  app_->show();
  units::TabControl& tabs = *m().tabs;
  for (int p = 0; p <= 12; ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    // Pages 1 to 12 start disabled, so they are enabled here directly instead of by choosing a
    // platform, which keeps the test independent of any loaded data.
    tabs.setPageDisabled(p, false);
    ASSERT_TRUE(tabs.openPage(p));
    QApplication::processEvents();
    for (const UnitSpec& spec : t.units) {
      // The dialog is a unit without a place on the window, so the page rule doesn't apply to it.
      if (spec.kind == UnitKind::CommonDialog) continue;
      units::Unit* unit = w().find(spec.name);
      ASSERT_NE(unit, nullptr) << spec.name;
      // For example, CPU标签 (page 2) is expected only in the round p = 2, 合计 (page -1) in all 13
      // rounds, and the units of page 13 in none, as p ends at 12.
      const bool shown = spec.page == -1 || spec.page == p;
      EXPECT_EQ(unit->visible(), shown) << spec.name;
    }
  }
  // A hidden page refuses to open, even when asked from code.
  EXPECT_FALSE(tabs.openPage(13));
}

// Goes through the template and checks the class of the object built for each spec. A wrong class
// shows up as a null result of dynamic_cast. Both label kinds are built as units::Label, so they
// differ in their looks but not in their type.
TEST_F(BuiltMainWindow, UnitsHaveTheKindsTheHandlersUse) {
  for (const UnitSpec& spec : ui::MainWindowTemplate().units) {
    SCOPED_TRACE(spec.name);
    units::Unit* unit = w().find(spec.name);
    ASSERT_NE(unit, nullptr);
    switch (spec.kind) {
      case UnitKind::ListView: EXPECT_NE(dynamic_cast<units::ListView*>(unit), nullptr); break;
      case UnitKind::EditBox: EXPECT_NE(dynamic_cast<units::EditBox*>(unit), nullptr); break;
      case UnitKind::Label:
      case UnitKind::TransparentLabel: EXPECT_NE(dynamic_cast<units::Label*>(unit), nullptr); break;
      case UnitKind::Button: EXPECT_NE(dynamic_cast<units::Button*>(unit), nullptr); break;
      case UnitKind::WebView: EXPECT_NE(dynamic_cast<units::WebView*>(unit), nullptr); break;
      case UnitKind::StatusBar: EXPECT_NE(dynamic_cast<units::StatusBar*>(unit), nullptr); break;
      case UnitKind::CommonDialog:
        EXPECT_NE(dynamic_cast<units::CommonDialog*>(unit), nullptr);
        EXPECT_FALSE(unit->visible());  // never drawn on the window
        break;
      default: break;
    }
  }
  // The web views start on the shop's pages of the configured host.
  EXPECT_EQ(w().web("超文本浏览框1").url(), "http://127.0.0.1:1/zuk_001.htm");
  EXPECT_EQ(w().web("超文本浏览框2").url(), "http://127.0.0.1:1/zuk_zuk.htm");
  EXPECT_EQ(w().button("保存零售价").tooltip(), "保存零售价清单到记事本！"_gbk);
}

// Checks the disabled flag and also its effect, by trying to give each total box the focus.
TEST_F(BuiltMainWindow, TotalBoxesTakeNoTypingOrFocus) {
  app_->show();
  QWidget* top = w().widget();
  // Qt gives keyboard focus only within the active window. Without this line hasFocus() would be
  // false for any widget and the test would pass without proving anything.
  QApplication::setActiveWindow(top);
  for (units::EditBox* total : {m().channelTotal, m().retailTotal, m().profit}) {
    SCOPED_TRACE(total->name());
    EXPECT_TRUE(total->disabled());
    total->widget()->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(total->widget()->hasFocus());
  }
}

// Starts in the first retail box and presses Tab eleven times, expecting the next category's box
// in table order after each press. The gap in the tab positions between 10 and 12 costs no extra
// press.
TEST_F(BuiltMainWindow, TabMovesThroughTheRetailBoxesOnly) {
  app_->show();
  QWidget* top = w().widget();
  QApplication::setActiveWindow(top);
  QWidget* first = row(desk::kZb).retail->widget();
  first->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  ASSERT_TRUE(first->hasFocus());
  for (int k = 1; k < desk::kCategoryCount; ++k) {
    SCOPED_TRACE(desk::kCategories[k].code);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // The key goes to whichever widget has the focus at that moment, so one wrong step also leads
    // the following rounds astray; the first reported category is the one to look at.
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    QWidget* expected = row(k).retail->widget();
    // The focus may lie on a child inside the edit box's widget, so an inner widget counts as the
    // box too.
    EXPECT_TRUE(focus == expected || expected->isAncestorOf(focus));
  }
}

// Workers are never waited for: a change a worker hands over after the main
// window has closed is dropped, not carried out.
TEST_F(BuiltMainWindow, ClosingTheWindowDropsWhatWorkersStillHandOver) {
  app_->show();
  // Two flags fix the order between the threads: go holds the worker back until the window has
  // closed, and posted tells the test that the change has been handed over.
  std::atomic<bool> go{false}, posted{false};
  units::Label* model = row(desk::kXk).model;
  ASSERT_TRUE(StartThread([&] {
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The pointer is captured by value because the closure may run after the worker's own lambda
    // has ended.
    ui::post([model] { model->setCaption("late"); });
    posted = true;
  }));
  // From here to the wait on posted the checks must be EXPECT, not ASSERT: an early return would
  // destroy go and posted while the worker still refers to them.
  EXPECT_FALSE(app_->closed());
  w().close();
  EXPECT_TRUE(app_->closed());
  // Released only after close(), otherwise the change could be carried out while the window is
  // still open and the test would check the wrong case.
  go = true;
  while (!posted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Gives a change still in the queue the chance to run; without this the caption would be empty
  // simply because nothing had been processed. The label can still be read, since app_ keeps the
  // closed window's units until TearDown.
  QApplication::processEvents();
  EXPECT_EQ(model->caption(), "");
}

}  // namespace
