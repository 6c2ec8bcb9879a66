// Any bytes as a JPEG part picture: libjpeg's errors and warnings come back as
// a null image, never an exit, a crash, undefined behaviour or a picture
// beyond the size limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/picture/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QImage image = picture::DecodeJpeg(std::string(reinterpret_cast<const char*>(data), size));
  if (!image.isNull() && !picture::SaneSize(image.width(), image.height())) std::abort();
  return 0;
}
