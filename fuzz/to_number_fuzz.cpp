// Any bytes as a typed quantity or price: no crash, no undefined behaviour,
// and the text of the number reads back as that same text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/text.h"
#include "quote/conversions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Text typed(reinterpret_cast<const char*>(data), size);
  const double number = quote::ToNumber(typed);
  if (std::isnan(number)) std::abort();  // the grammar has no way to a nan
  const Text shown = quote::ToText(number);
  if (shown.empty() || shown.size() > 24) std::abort();
  const double again = quote::ToNumber(shown);
  if (std::isfinite(number) && quote::ToText(again) != shown) std::abort();
  (void)quote::ToInteger(typed);
  if (quote::MapFullWidth(typed).size() > size) std::abort();
  // The same bytes through the display edge come back unchanged.
  if (text::FromUtf8(text::ToUtf8(typed)) != typed) std::abort();
  (void)text::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
