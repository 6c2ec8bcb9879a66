/*
 * Checks the two totals, the profit and the amounts in capitals that ComputeTotals derives from
 * the twelve rows of texts. A case lists just the rows it changes; Apply lays them over the
 * opening table and ExpectTotals compares the five resulting texts. The cases also fix which value
 * feeds which: profit and capitals follow the totals as shown, rounded to thirteen digits, except
 * where a total is infinite or nan.
 */
#include "quote/totals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using quote::ComputeTotals;
using quote::RowTexts;
using quote::TotalTexts;
using testsupport::Hex;
using Rows = std::array<RowTexts, desk::kCategoryCount>;

// The table as the window opens: every quantity "1", no part, no retail price.
Rows StartRows() {
  Rows rows;
  for (RowTexts& row : rows) row.quantity = "1";
  return rows;
}

// An edit replaces all three texts of its row, so the quantity has to be given even where it stays
// "1". The row is used as an index without a check and must lie in 0 to 11.
struct RowEdit {
  int row;  // table order: 0 motherboard, 1 CPU, ...
  const char* quantity;
  const char* channel;
  const char* retail;
};

// An empty edits list leaves the opening table as it is. The capitals are in UTF-8 here and are
// converted for the comparison.
struct TotalsCase {
  const char* name;
  std::vector<RowEdit> edits;  // texts in UTF-8, written as GBK
  const char* channelTotal;
  const char* retailTotal;
  const char* profit;
  const char* channelCapitals;
  const char* retailCapitals;
};

Rows Apply(const std::vector<RowEdit>& edits) {
  Rows rows = StartRows();
  for (const RowEdit& e : edits) {
    rows[e.row].quantity = text::FromUtf8(e.quantity);
    rows[e.row].channel = text::FromUtf8(e.channel);
    rows[e.row].retail = text::FromUtf8(e.retail);
  }
  return rows;
}

void ExpectTotals(const TotalsCase& c) {
  SCOPED_TRACE(c.name);
  const TotalTexts got = ComputeTotals(Apply(c.edits));
  EXPECT_EQ(got.channelTotal, c.channelTotal);
  EXPECT_EQ(got.retailTotal, c.retailTotal);
  EXPECT_EQ(got.profit, c.profit);
  EXPECT_EQ(Hex(got.channelCapitals), Hex(text::FromUtf8(c.channelCapitals)))
      << text::ToUtf8(got.channelCapitals);
  EXPECT_EQ(Hex(got.retailCapitals), Hex(text::FromUtf8(c.retailCapitals)))
      << text::ToUtf8(got.retailCapitals);
}

// Two cases show that the shown value counts. 3 x 33.3 falls about 1.4e-14 short of 99.9 as a
// double, yet the profit is 0. And 9999999999999.99 would still fit in capitals, but its shown
// text 1e+013 does not, hence 溢出.
TEST(ComputeTotals, EdgeCases) {
  const TotalsCase cases[] = {
      {"nothing chosen", {}, "0", "0", "0", "零", "零"},
      {"motherboard 2 x 560 / 650", {{0, "2", "560", "650"}},
       "1120", "1300", "180", "壹仟壹佰贰拾元整", "壹仟叁佰元整"},
      {"quantity -1", {{0, "-1", "560", ""}},
       "-560", "0", "560", "负伍佰陆拾元整", "零"},
      {"profit from the shown totals", {{0, "3", "33.3", ""}, {1, "1", "", "99.9"}},
       "99.9", "99.9", "0", "玖拾玖元玖角整", "玖拾玖元玖角整"},
      {"10^4 x 10^9", {{0, "10000", "1000000000", ""}},
       "1e+013", "0", "-1e+013", "溢出", "零"},
      {"just below the bound, shown rounded", {{0, "1", "9999999999999.99", ""}},
       "1e+013", "0", "-1e+013", "溢出", "零"},
      {"under half a fen", {{0, "1", "0.004", ""}}, "0.004", "0", "-0.004", "零", "零"},
      {"retail price without a part", {{5, "1", "", "100"}}, "0", "100", "100", "零", "壹佰元整"},
      {"twelve rows in table order",
       {{0, "1", "560", "600"}, {1, "1", "690", "750"}, {2, "2", "299", "320"},
        {3, "2", "189.5", "210"}, {4, "1", "1499", "1599"}, {5, "1", "99", "120"},
        {6, "1", "199", "230"}, {7, "1", "259", "299"}, {8, "1", "899", "999"},
        {9, "1", "79", "99"}, {10, "1", "59", "80"}, {11, "1", "129", "150"}},
       "5449", "5986", "537", "伍仟肆佰肆拾玖元整", "伍仟玖佰捌拾陆元整"},
  };
  for (const TotalsCase& c : cases) ExpectTotals(c);
}

TEST(ComputeTotals, QuantityTexts) {
  // The motherboard row at 560 / 650 with each quantity text.
  struct QuantityCase {
    const char* quantity;
    const char* channelTotal;
    const char* retailTotal;
  };
  // The leading number counts, and a text without one counts as 0: "2台" gives 2 x 560 = 1120,
  // while "￥2" gives 0 because the sign stands in front.
  const QuantityCase cases[] = {
      {"２", "1120", "1300"},   {"2台", "1120", "1300"}, {"2.0", "1120", "1300"},
      {"2e0", "1120", "1300"},  {"  2", "1120", "1300"}, {"1.5", "840", "975"},
      {"abc", "0", "0"},        {"", "0", "0"},          {"￥2", "0", "0"},
  };
  for (const QuantityCase& c : cases) {
    const TotalTexts got = ComputeTotals(Apply({{0, c.quantity, "560", "650"}}));
    EXPECT_EQ(got.channelTotal, c.channelTotal) << c.quantity;
    EXPECT_EQ(got.retailTotal, c.retailTotal) << c.quantity;
  }
}

// A double accumulator would lose the 0.5 next to 10^17 and show 0.
TEST(ComputeTotals, SumsInExtendedPrecision) {
  // 10^17 + 0.5 needs 58 significant bits; a double has 53, the x87 extended format 64. The 0.5
  // has to stand between the two large rows, since adding those first would cancel them and hide
  // the loss.
  Rows rows = StartRows();
  rows[0].channel = "1e17";
  rows[1].channel = "0.5";
  rows[2].channel = "-1e17";
  EXPECT_EQ(ComputeTotals(rows).channelTotal, "0.5");
}

// The total must stay usable after each keystroke: "12." already counts as 12, and a lone "-" or
// "." as 0.
TEST(ComputeTotals, PartlyTypedRetailPrice) {
  Rows rows = StartRows();
  const char* typed[] = {"1", "12", "12.", "12.5", "-", "."};
  const char* total[] = {"1", "12", "12", "12.5", "0", "0"};
  for (int i = 0; i < 6; ++i) {
    rows[3].retail = typed[i];
    EXPECT_EQ(ComputeTotals(rows).retailTotal, total[i]) << typed[i];
  }
}

// Beyond the range of a double: an infinite total shows "inf" and 溢出, and
// a row with nothing to count stays out even when the other factor is
// infinite (inf x 0 would otherwise turn the whole total into nan).
TEST(ComputeTotals, NumbersBeyondTheDoubles) {
  // ToNumber reads the texts "inf" and "nan" as 0, so passing such a total through its shown text
  // would give 零 and a profit of 0. The expected 溢出, infinite and nan results rule that out. The
  // first product is 10^400, past the largest double of about 1.8 x 10^308.
  const TotalsCase cases[] = {
      {"infinite product", {{0, "1e200", "1e200", ""}}, "inf", "0", "-inf", "溢出", "零"},
      {"typed infinity, no price", {{0, "1e999", "", ""}}, "0", "0", "0", "零", "零"},
      {"infinite retail price, quantity 0", {{0, "0", "", "1e999"}}, "0", "0", "0", "零", "零"},
      {"both infinite", {{0, "1", "1e999", "1e999"}}, "inf", "inf", "nan", "溢出", "溢出"},
      {"opposite infinities", {{0, "1", "1e999", ""}, {1, "1", "-1e999", ""}},
       "nan", "0", "nan", "溢出", "零"},
      {"negative infinity", {{0, "-1", "1e999", ""}}, "-inf", "0", "inf", "溢出", "零"},
  };
  for (const TotalsCase& c : cases) ExpectTotals(c);
}

// States the bytes directly, as the other cases get their expected capitals from text::FromUtf8.
// The amounts are 2 x 560 = 1120 and 2 x 650 = 1300.
TEST(ComputeTotals, CapitalsAreGbkBytes) {
  Rows rows = StartRows();
  rows[0].quantity = "2";
  rows[0].channel = "560";
  rows[0].retail = "650";
  const TotalTexts got = ComputeTotals(rows);
  // 壹仟壹佰贰拾元整, 壹仟叁佰元整
  EXPECT_EQ(Hex(got.channelCapitals), "D2 BC C7 AA D2 BC B0 DB B7 A1 CA B0 D4 AA D5 FB");
  EXPECT_EQ(Hex(got.retailCapitals), "D2 BC C7 AA C8 FE B0 DB D4 AA D5 FB");
}

}  // namespace
