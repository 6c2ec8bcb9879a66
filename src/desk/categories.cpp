/*
 * Holds the fixed table of part categories, the orders in which it is walked, and the step that
 * turns its names into unit pointers. A unit name is a category's prefix joined to a role, while
 * picture labels are spelled out in the table. ResolveCategories needs a window whose units
 * already exist, and its entries keep the table's positions, so one index serves both.
 */
#include "desk/categories.h"

#include "platform/template.h"
#include "platform/units/units.h"

namespace desk {

namespace {
// Plain joining with no separator: 主板 and 价格1 give 主板价格1.
std::string Named(const CategoryInfo& c, const char* role) { return std::string(c.prefix) + role; }
}  // namespace

std::string CategoryInfo::brandListName() const { return hasBrandList ? Named(*this, "品牌列表框") : std::string(); }
std::string CategoryInfo::partListName() const { return Named(*this, "列表框"); }
std::string CategoryInfo::priceName() const { return Named(*this, "价格"); }
std::string CategoryInfo::retailName() const { return Named(*this, "价格1"); }
std::string CategoryInfo::quantityName() const { return Named(*this, "数量"); }
std::string CategoryInfo::modelName() const { return Named(*this, "型号"); }
std::string CategoryInfo::warrantyName() const { return Named(*this, "保修"); }

// The picture labels follow no pattern; they are the template's names. The
// motherboard brand list comes with a platform choice, the CPU has none.
const std::array<CategoryInfo, kCategoryCount> kCategories = {{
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
}};

const std::array<int, kCategoryCount> kTableOrder = {kZb, kCpu, kYp, kNc, kXk, kGq, kJx, kDy, kXsq, kJs, kSrq, kYx};
const std::array<int, kCategoryCount> kSaveOrder = {kZb, kCpu, kYp, kNc, kXk, kGq, kJx, kDy, kXsq, kJs, kYx, kSrq};
// Follows the page field, not the table position: 显卡 is page 3, so kXk stands before kYp (page 4).
const std::array<int, kCategoryCount> kPageOrder = {kZb, kCpu, kXk, kYp, kNc, kGq, kJx, kDy, kXsq, kJs, kYx, kSrq};
// The page order without kZb and kCpu, whose startupBrandList is false; a change to that flag
// needs the same change here.
const std::array<int, 10> kStartupLoadOrder = {kXk, kYp, kNc, kGq, kJx, kDy, kXsq, kJs, kYx, kSrq};

std::array<PartCategory, kCategoryCount> ResolveCategories(const ui::Window& mainWindow) {
  std::array<PartCategory, kCategoryCount> out{};
  for (int i = 0; i < kCategoryCount; ++i) {
    const CategoryInfo& c = kCategories[i];
    PartCategory& e = out[i];
    // Points into the table rather than at a copy, because IsMotherboard compares this address.
    e.info = &c;
    // The null also tells OnBrandChanged to do nothing for the CPU.
    e.brandList = c.hasBrandList ? &mainWindow.list(c.brandListName()) : nullptr;
    e.partList = &mainWindow.list(c.partListName());
    e.picture = &mainWindow.label(c.pictureLabel);
    e.price = &mainWindow.label(c.priceName());
    // One character apart from the price name: 价格 is a label, 价格1 an edit box.
    e.retail = &mainWindow.edit(c.retailName());
    e.quantity = &mainWindow.edit(c.quantityName());
    e.model = &mainWindow.label(c.modelName());
    e.warranty = &mainWindow.label(c.warrantyName());
  }
  return out;
}

}  // namespace desk
