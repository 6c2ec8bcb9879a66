#pragma once
// The quotation as text: the copy for the clipboard and the file handed to a
// customer. Pure: the builders take the rows' texts as the units hold them and
// copy every piece byte for byte (no conversion, trimming or escaping).
#include <array>
#include <string_view>
#include <vector>

#include "desk/categories.h"
#include "platform/text.h"

namespace quote {

// The label that opens a category's line in both texts, by index into
// desk::kCategories: eight GBK bytes ending in the full-width colon.
extern const std::array<std::string_view, desk::kCategoryCount> kQuoteLineLabels;

// The texts of one quote row that the quotation reads.
struct QuoteRowTexts {
  Text quantity;  // prefix + 数量
  Text channel;   // prefix + 价格
  Text retail;    // prefix + 价格1
  Text warranty;  // prefix + 保修
  Text model;     // prefix + 型号
};
using QuoteRows = std::array<QuoteRowTexts, desk::kCategoryCount>;  // by index into desk::kCategories

// Which price each line carries.
enum class PriceSource { Channel, Retail };

// The copy, in table order: label, quantity, "X ", price, TAB, model, CR LF
// per row, then "以上清单总价：" and the total, with no line end after it.
Text QuotationText(const QuoteRows& rows, PriceSource price, const Text& total);

// The file, in save order (speakers before cooler): quantity, "*", price,
// TAB, warranty, TAB, label, model per row; the total line between two rules
// of 33 hyphens; one line per footer line; a last rule of 60 hyphens with no
// line end after it. CR LF breaks, no byte-order mark.
Text QuotationFile(const QuoteRows& rows, PriceSource price, const Text& total,
                   const std::vector<Text>& footerLines);

}  // namespace quote
