#pragma once
// The totals below the quote table.
#include <array>

#include "desk/categories.h"
#include "platform/text.h"

namespace quote {

// The three texts of one quote row that the totals read.
struct RowTexts {
  Text quantity;  // prefix + 数量
  Text channel;   // prefix + 价格
  Text retail;    // prefix + 价格1
};

struct TotalTexts {
  Text channelTotal;     // 合计
  Text retailTotal;      // 合计1
  Text profit;           // 利润
  Text channelCapitals;  // 金额大写
  Text retailCapitals;   // 金额大写1
};

// The pure computation over the twelve rows in table order.
TotalTexts ComputeTotals(const std::array<RowTexts, desk::kCategoryCount>& rows);

}  // namespace quote
