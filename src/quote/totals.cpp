#include "quote/totals.h"

#include <cmath>

#include "quote/capitals.h"
#include "quote/conversions.h"

namespace quote {

namespace {

// Each product rounded to a double, summed in table order in an extended
// accumulator (64-bit significand on x86-64), rounded to a double once. A row
// with an empty price or quantity adds nothing, also when the other factor
// was typed beyond the doubles (inf x 0 would make the whole total nan).
double SumOfProducts(const std::array<RowTexts, desk::kCategoryCount>& rows,
                     Text RowTexts::*price) {
  long double sum = 0;
  for (const RowTexts& row : rows) {
    const double q = ToNumber(row.quantity);
    const double p = ToNumber(row.*price);
    if (q == 0 || p == 0) continue;
    const double product = q * p;
    sum += product;
  }
  return static_cast<double>(sum);
}

// The number a total box shows, read back from its text. "inf" and "nan"
// read back as 0, which would put 零 under a total that overflowed, so a
// total beyond the doubles keeps its own value.
double Shown(const Text& shown, double total) {
  return std::isfinite(total) ? ToNumber(shown) : total;
}

}  // namespace

TotalTexts ComputeTotals(const std::array<RowTexts, desk::kCategoryCount>& rows) {
  TotalTexts out;
  const double channel = SumOfProducts(rows, &RowTexts::channel);
  out.channelTotal = ToText(channel);
  const double retail = SumOfProducts(rows, &RowTexts::retail);
  out.retailTotal = ToText(retail);

  const double r = Shown(out.retailTotal, retail);
  const double c = Shown(out.channelTotal, channel);
  out.profit = ToText(r - c);
  out.channelCapitals = AmountInCapitals(c);
  out.retailCapitals = AmountInCapitals(r);
  return out;
}

}  // namespace quote
