#include "quote/quotation.h"

namespace quote {

// The texts as GBK bytes, so that what is written is visible here byte for byte.
const std::array<std::string_view, desk::kCategoryCount> kQuoteLineLabels = {
    "\xD6\xF7  \xB0\xE5\xA3\xBA",          // 主  板：
    "C P U \xA3\xBA",                      // C P U ：
    "\xD3\xB2  \xC5\xCC\xA3\xBA",          // 硬  盘：
    "\xC4\xDA  \xB4\xE6\xA3\xBA",          // 内  存：
    "\xCF\xD4  \xBF\xA8\xA3\xBA",          // 显  卡：
    "\xB9\xE2  \xC7\xFD\xA3\xBA",          // 光  驱：
    "\xBB\xFA  \xCF\xE4\xA3\xBA",          // 机  箱：
    "\xB5\xE7  \xD4\xB4\xA3\xBA",          // 电  源：
    "\xCF\xD4\xCA\xBE\xC6\xF7\xA3\xBA",    // 显示器：
    "\xBC\xFC  \xCA\xF3\xA3\xBA",          // 键  鼠：
    "\xC9\xA2\xC8\xC8\xC6\xF7\xA3\xBA",    // 散热器：
    "\xD2\xF4  \xCF\xE4\xA3\xBA",          // 音  箱：
};

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kTab = "\t";
constexpr std::string_view kCopyTimes = "X ";  // a Latin X and a blank
constexpr std::string_view kFileTimes = "*";
constexpr std::string_view kCopyTotal =
    "\xD2\xD4\xC9\xCF\xC7\xE5\xB5\xA5\xD7\xDC\xBC\xDB\xA3\xBA";  // 以上清单总价：
constexpr std::string_view kFileTotal =
    "\xD2\xD4\xC9\xCF\xBC\xDB\xB8\xF1\xBA\xCF\xBC\xC6\xA3\xBA\xA3\xA4";  // 以上价格合计：￥
constexpr std::string_view kNoTax = "\xB8\xC3\xB1\xA8\xBC\xDB\xB2\xBB\xBA\xAC\xCB\xB0";  // 该报价不含税
const Text kShortRule(33, '-');
const Text kLastRule(60, '-');

const Text& PriceOf(const QuoteRowTexts& row, PriceSource price) {
  return price == PriceSource::Channel ? row.channel : row.retail;
}

template <typename... Pieces>
void Append(Text& out, const Pieces&... pieces) {
  (out.append(pieces), ...);
}

}  // namespace

Text QuotationText(const QuoteRows& rows, PriceSource price, const Text& total) {
  Text out;
  for (const int i : desk::kTableOrder) {
    const QuoteRowTexts& row = rows[i];
    Append(out, kQuoteLineLabels[i], row.quantity, kCopyTimes, PriceOf(row, price), kTab, row.model, kLineEnd);
  }
  Append(out, kCopyTotal, total);
  return out;
}

Text QuotationFile(const QuoteRows& rows, PriceSource price, const Text& total,
                   const std::vector<Text>& footerLines) {
  Text out;
  for (const int i : desk::kSaveOrder) {
    const QuoteRowTexts& row = rows[i];
    Append(out, row.quantity, kFileTimes, PriceOf(row, price), kTab, row.warranty, kTab, kQuoteLineLabels[i],
           row.model, kLineEnd);
  }
  Append(out, kShortRule, kLineEnd, kFileTotal, total, kNoTax, kLineEnd, kShortRule, kLineEnd);
  for (const Text& line : footerLines) Append(out, line, kLineEnd);
  Append(out, kLastRule);
  return out;
}

}  // namespace quote
