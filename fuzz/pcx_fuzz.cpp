// Any bytes as a PCX part picture: a null image or a picture of exactly the
// header's window, never a crash, undefined behaviour or a read past the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/picture/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const QImage image = picture::DecodePcx(bytes);
  if (image.isNull()) return 0;
  const auto w = static_cast<int>(picture::U16(bytes, 8)) - static_cast<int>(picture::U16(bytes, 4)) + 1;
  const auto h = static_cast<int>(picture::U16(bytes, 10)) - static_cast<int>(picture::U16(bytes, 6)) + 1;
  if (image.width() != w || image.height() != h) std::abort();
  return 0;
}
