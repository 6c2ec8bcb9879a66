// The conversions behind every keystroke in the quote table, and the GBK
// conversion behind every list cell shown.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "platform/text.h"
#include "quote/capitals.h"
#include "quote/conversions.h"
#include "quote/totals.h"

namespace {

// The list is built on the first call, which BM_ToNumber makes before its timed loop, so building
// the strings and their GBK conversions stays out of the figure.
const std::vector<Text>& NumberTexts() {
  static const std::vector<Text> texts = {
      "560", "1299", "1", "", "2", "189.50", "  12.5", "２"_gbk, "2台"_gbk, "1e+013", "99.9", "abc",
  };
  return texts;
}

void BM_ToNumber(benchmark::State& state) {
  const auto& texts = NumberTexts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quote::ToNumber(texts[i]));
    // Wrapping by comparison avoids a division in the timed loop. Each pass converts one text, so
    // the reported time averages over the whole mix, not one input.
    if (++i == texts.size()) i = 0;
  }
}
BENCHMARK(BM_ToNumber);

void BM_ToText(benchmark::State& state) {
  // 1.0 / 3 and 0.1 + 0.2 (0.30000000000000004 as a double) have long decimal expansions, unlike
  // 1120 or 12.5.
  const double numbers[] = {0, 1120, 5449, 99.9, 1.0 / 3, 0.1 + 0.2, -560, 1e13, 12.5, 0.00001};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quote::ToText(numbers[i]));
    if (++i == std::size(numbers)) i = 0;
  }
}
BENCHMARK(BM_ToText);

void BM_AmountInCapitals(benchmark::State& state) {
  const double amounts[] = {0, 1120, 5449.5, 1234.56, 20500, 2000001.5, 9999999999999.99, -0.5};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quote::AmountInCapitals(amounts[i]));
    if (++i == std::size(amounts)) i = 0;
  }
}
BENCHMARK(BM_AmountInCapitals);

// One run of the totals over a filled table: what each keystroke costs.
void BM_ComputeTotals(benchmark::State& state) {
  const char* prices[12][3] = {
      {"1", "560", "600"},   {"1", "690", "750"},  {"2", "299", "320"}, {"2", "189.5", "210"},
      {"1", "1499", "1599"}, {"1", "99", "120"},   {"1", "199", "230"}, {"1", "259", "299"},
      {"1", "899", "999"},   {"1", "79", ""},      {"1", "", ""},       {"1", "129", "150"},
  };
  std::array<quote::RowTexts, desk::kCategoryCount> rows;
  // The twelve rows must fit in kCategoryCount, as the index is unchecked. Filling them before the
  // loop leaves only ComputeTotals timed.
  for (int r = 0; r < 12; ++r) rows[r] = {prices[r][0], prices[r][1], prices[r][2]};
  rows[11].quantity = "１"_gbk;  // a full-width quantity
  for (auto _ : state) benchmark::DoNotOptimize(quote::ComputeTotals(rows));
}
BENCHMARK(BM_ComputeTotals);

void BM_ToUtf8(benchmark::State& state) {
  // Order matters: the label below calls indexes 0 and 1 ascii, the rest chinese.
  const Text cells[] = {"1299", "Zelmar ZM-7 Pro", "三年质保"_gbk, "华硕 PRIME B760M-K D4 主板"_gbk};
  const Text& cell = cells[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(text::ToUtf8(cell));
  state.SetLabel(state.range(0) < 2 ? "ascii" : "chinese");
}
// Both ends are included, so 0 to 3 gives one run per cell; a wider range would read past the
// array.
BENCHMARK(BM_ToUtf8)->DenseRange(0, 3);

void BM_FromUtf8(benchmark::State& state) {
  // No _gbk here, because FromUtf8 takes UTF-8 as its input.
  const std::string typed[] = {"1299", "华硕 PRIME B760M-K D4 主板"};
  const std::string& text = typed[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(text::FromUtf8(text));
}
BENCHMARK(BM_FromUtf8)->DenseRange(0, 1);

}  // namespace
