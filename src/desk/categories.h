#pragma once
// The twelve part categories and the orders in which the desk walks them.
#include <array>
#include <string>

#include "platform/text.h"

namespace units {
class ListView;
class Label;
class EditBox;
}  // namespace units
namespace ui {
class Window;
}

namespace desk {

inline constexpr int kCategoryCount = 12;

// One category's fixed data. Unit names are UTF-8 (they key the window's
// units); the code is the catalogue's `sort` text.
struct CategoryInfo {
  const char* code;          // "zb", "cpu", ...
  const char* prefix;        // "主板", "cpu", ...: first part of the quote-row unit names
  const char* pageTitle;     // "主板", "CPU", ...
  int page;                  // index of the page of 光驱选择夹
  const char* pictureLabel;  // "标签1", ...
  bool hasBrandList;         // false for the CPU
  bool startupBrandList;     // loaded at start-up (ten categories)

  std::string brandListName() const;  // prefix + 品牌列表框 (empty without a brand list)
  std::string partListName() const;   // prefix + 列表框
  std::string priceName() const;      // prefix + 价格 (channel-price label)
  std::string retailName() const;     // prefix + 价格1 (retail-price box)
  std::string quantityName() const;   // prefix + 数量
  std::string modelName() const;      // prefix + 型号
  std::string warrantyName() const;   // prefix + 保修
};

// The table, in table order: zb cpu yp nc xk gq jx dy xsq js srq yx.
extern const std::array<CategoryInfo, kCategoryCount> kCategories;

enum CategoryIndex { kZb, kCpu, kYp, kNc, kXk, kGq, kJx, kDy, kXsq, kJs, kSrq, kYx };

// Orders as indexes into kCategories.
extern const std::array<int, kCategoryCount> kTableOrder;  // quote rows, totals, copy
extern const std::array<int, kCategoryCount> kSaveOrder;   // saved quotation: speakers before cooler
extern const std::array<int, kCategoryCount> kPageOrder;   // by page index 1..12
extern const std::array<int, 10> kStartupLoadOrder;        // brand lists after the platform list

// A category's units, resolved once when the main window is built; the
// handlers of a family act on one entry's units only.
struct PartCategory {
  const CategoryInfo* info = nullptr;
  units::ListView* brandList = nullptr;  // nullptr for the CPU
  units::ListView* partList = nullptr;
  units::Label* picture = nullptr;
  units::Label* price = nullptr;
  units::EditBox* retail = nullptr;
  units::EditBox* quantity = nullptr;
  units::Label* model = nullptr;
  units::Label* warranty = nullptr;
};

// Resolves the twelve entries in table order against a built main window.
std::array<PartCategory, kCategoryCount> ResolveCategories(const ui::Window& mainWindow);

}  // namespace desk
