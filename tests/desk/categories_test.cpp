/*
 * Pins the fixed table of part categories and what is derived from it: the unit names built from a
 * prefix, the orders that walk the table, and the binding of each entry to the units of a window.
 * The orders hold indexes into the table, so the tests turn them into category codes before
 * comparing, and a failure then shows codes instead of bare numbers. The last test builds the main
 * window from its template and checks that resolving the categories yields the same unit pointers
 * as a lookup by name.
 */
#include "desk/categories.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/template.h"
#include "ui/main_window.h"

namespace {

using desk::kCategories;

// N is deduced because the orders differ in length: ten entries at start-up, twelve in the others.
template <std::size_t N>
std::vector<std::string> Codes(const std::array<int, N>& order) {
  std::vector<std::string> out;
  for (int i : order) out.push_back(kCategories[i].code);
  return out;
}

TEST(Categories, EachEntryHasItsCodePagePictureAndBrandList) {
  struct Row {
    const char* code;
    const char* prefix;
    const char* pageTitle;
    int page;
    const char* picture;
    bool brandList;
    bool startup;
  };
  // Rows are matched by position, so their sequence is part of the check. Position, page and
  // picture number are separate: xk stands fifth but has page 3, and from dy on the picture number
  // runs one ahead of the page (page 8, 标签9).
  const Row expected[] = {
      {"zb", "主板", "主板", 1, "标签1", true, false},
      {"cpu", "cpu", "CPU", 2, "标签2", false, false},
      {"yp", "硬盘", "硬盘", 4, "标签4", true, true},
      {"nc", "内存", "内存", 5, "标签5", true, true},
      {"xk", "显卡", "显卡", 3, "标签3", true, true},
      {"gq", "光驱", "光驱", 6, "标签6", true, true},
      {"jx", "机箱", "机箱", 7, "标签7", true, true},
      {"dy", "电源", "电源", 8, "标签9", true, true},
      {"xsq", "显示器", "显示器", 9, "标签10", true, true},
      {"js", "键鼠", "键鼠", 10, "标签11", true, true},
      {"srq", "散热器", "散热器", 12, "标签13", true, true},
      {"yx", "音箱", "音箱", 11, "标签12", true, true},
  };
  // Stops the test on a size mismatch, since the loop runs to the table's size and would read past
  // the end of a shorter expected list.
  ASSERT_EQ(std::size(expected), kCategories.size());
  for (std::size_t i = 0; i < kCategories.size(); ++i) {
    const auto& c = kCategories[i];
    const Row& r = expected[i];
    SCOPED_TRACE(r.code);
    EXPECT_STREQ(c.code, r.code);
    EXPECT_STREQ(c.prefix, r.prefix);
    EXPECT_STREQ(c.pageTitle, r.pageTitle);
    EXPECT_EQ(c.page, r.page);
    EXPECT_STREQ(c.pictureLabel, r.picture);
    EXPECT_EQ(c.hasBrandList, r.brandList);
    EXPECT_EQ(c.startupBrandList, r.startup);
  }
}

TEST(Categories, UnitNamesAreBuiltFromThePrefix) {
  const auto& zb = kCategories[desk::kZb];
  EXPECT_EQ(zb.brandListName(), "主板品牌列表框");
  EXPECT_EQ(zb.partListName(), "主板列表框");
  EXPECT_EQ(zb.priceName(), "主板价格");
  // The retail name is the price name with a 1 appended.
  EXPECT_EQ(zb.retailName(), "主板价格1");
  EXPECT_EQ(zb.quantityName(), "主板数量");
  EXPECT_EQ(zb.modelName(), "主板型号");
  EXPECT_EQ(zb.warrantyName(), "主板保修");

  const auto& cpu = kCategories[desk::kCpu];
  // Without a brand list the name is empty, not the prefix with the usual ending.
  EXPECT_EQ(cpu.brandListName(), "");
  EXPECT_EQ(cpu.partListName(), "cpu列表框");
  EXPECT_EQ(cpu.modelName(), "cpu型号");

  EXPECT_EQ(kCategories[desk::kSrq].warrantyName(), "散热器保修");
  EXPECT_EQ(kCategories[desk::kXk].brandListName(), "显卡品牌列表框");
  EXPECT_EQ(kCategories[desk::kXsq].retailName(), "显示器价格1");
}

TEST(Categories, OrdersWalkTheCategoriesAsTheDeskExpects) {
  using V = std::vector<std::string>;
  // Table and save order differ only in the last pair, srq and yx; page order also moves xk up to
  // third.
  EXPECT_EQ(Codes(desk::kTableOrder), (V{"zb", "cpu", "yp", "nc", "xk", "gq", "jx", "dy", "xsq", "js", "srq", "yx"}));
  EXPECT_EQ(Codes(desk::kSaveOrder), (V{"zb", "cpu", "yp", "nc", "xk", "gq", "jx", "dy", "xsq", "js", "yx", "srq"}));
  EXPECT_EQ(Codes(desk::kPageOrder), (V{"zb", "cpu", "xk", "yp", "nc", "gq", "jx", "dy", "xsq", "js", "yx", "srq"}));
  EXPECT_EQ(Codes(desk::kStartupLoadOrder), (V{"xk", "yp", "nc", "gq", "jx", "dy", "xsq", "js", "yx", "srq"}));

  // The page order is the order of the page indexes, and the start-up order
  // is the page order of the lists loaded at start-up.
  for (std::size_t i = 0; i < desk::kPageOrder.size(); ++i)
    EXPECT_EQ(kCategories[desk::kPageOrder[i]].page, static_cast<int>(i) + 1);
  // Filtering the page order by the start-up flag drops zb and cpu and leaves ten indexes, from xk
  // to srq.
  std::vector<int> startupByPage;
  for (int i : desk::kPageOrder)
    if (kCategories[i].startupBrandList) startupByPage.push_back(i);
  EXPECT_EQ(startupByPage, std::vector<int>(desk::kStartupLoadOrder.begin(), desk::kStartupLoadOrder.end()));
}

TEST(Categories, ResolveFindsEveryUnitOfTheMainWindow) {
  // The web views play no part here and would start a browser engine.
  ui::WindowTemplate tpl = ui::MainWindowTemplate();
  std::erase_if(tpl.units, [](const ui::UnitSpec& u) { return u.kind == ui::UnitKind::WebView; });
  auto window = ui::BuildWindow(tpl, {}, "");
  auto entries = desk::ResolveCategories(*window);
  for (int i = 0; i < desk::kCategoryCount; ++i) {
    const desk::PartCategory& e = entries[i];
    const auto& c = kCategories[i];
    SCOPED_TRACE(c.code);
    // Compares addresses: the entry must point at the table's own element, not at a copy.
    EXPECT_EQ(e.info, &c);
    // Only cpu takes the else branch; its brand list name is empty, so the pointer must be null.
    if (c.hasBrandList)
      EXPECT_EQ(e.brandList, window->find(c.brandListName()));
    else
      EXPECT_EQ(e.brandList, nullptr);
    EXPECT_EQ(e.partList, window->find(c.partListName()));
    EXPECT_EQ(e.picture, window->find(c.pictureLabel));
    EXPECT_EQ(e.price, window->find(c.priceName()));
    EXPECT_EQ(e.retail, window->find(c.retailName()));
    EXPECT_EQ(e.quantity, window->find(c.quantityName()));
    EXPECT_EQ(e.model, window->find(c.modelName()));
    EXPECT_EQ(e.warranty, window->find(c.warrantyName()));
  }
}

}  // namespace
