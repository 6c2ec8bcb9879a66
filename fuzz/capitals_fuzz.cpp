// Twelve quote rows of any typed texts through the totals: totals that read
// back as themselves, a profit that is their difference, and capital amounts
// that are never empty, whole GBK characters, under 40 of them, and the
// amounts of the totals shown.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "quote/capitals.h"
#include "quote/conversions.h"
#include "quote/totals.h"

namespace {

void CheckCapitals(const Text& capitals) {
  if (capitals.empty() || capitals.size() % 2 != 0 || capitals.size() / 2 >= 40) std::abort();
  for (std::size_t i = 0; i < capitals.size(); i += 2) {
    const auto lead = static_cast<unsigned char>(capitals[i]);
    if (lead < 0x81 || lead == 0xFF) std::abort();
  }
}

// A total's text read back, and the amount in capitals under it; none for a
// total beyond the doubles, whose text does not read back.
std::optional<double> CheckTotal(const Text& shown, const Text& capitals) {
  if (shown.empty() || shown.size() > 24) std::abort();
  CheckCapitals(capitals);
  if (shown == "inf" || shown == "-inf" || shown == "nan") return std::nullopt;
  const double value = quote::ToNumber(shown);
  if (quote::ToText(value) != shown || quote::AmountInCapitals(value) != capitals) std::abort();
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::array<quote::RowTexts, desk::kCategoryCount> rows;
  for (quote::RowTexts& row : rows) {
    row.quantity = input.ConsumeRandomLengthString(24);
    row.channel = input.ConsumeRandomLengthString(24);
    row.retail = input.ConsumeRandomLengthString(24);
  }
  const quote::TotalTexts totals = quote::ComputeTotals(rows);
  const std::optional<double> channel = CheckTotal(totals.channelTotal, totals.channelCapitals);
  const std::optional<double> retail = CheckTotal(totals.retailTotal, totals.retailCapitals);
  if (channel && retail && totals.profit != quote::ToText(*retail - *channel)) std::abort();
  return 0;
}
