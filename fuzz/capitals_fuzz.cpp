// Any double, NaN and the infinities included: a capital amount that is
// never empty, whole GBK characters, under 40 of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "quote/capitals.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(double)) return 0;
  double yuan;
  std::memcpy(&yuan, data, sizeof yuan);
  const Text capitals = quote::AmountInCapitals(yuan);
  if (capitals.empty() || capitals.size() % 2 != 0 || capitals.size() / 2 >= 40) std::abort();
  for (std::size_t i = 0; i < capitals.size(); i += 2) {
    const auto lead = static_cast<unsigned char>(capitals[i]);
    if (lead < 0x81 || lead == 0xFF) std::abort();
  }
  return 0;
}
