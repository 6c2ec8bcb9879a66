// Any bytes as a BMP part picture: the completeness check never reads past
// the data, and what it lets through to Qt's reader decodes to the header's
// size or not at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/picture.h"
#include "platform/picture/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool complete = picture::BmpComplete(bytes);
  if (picture::Recognise(bytes) != picture::Format::Bmp) return 0;
  const QImage image = picture::DecodePicture(bytes);
  if (image.isNull()) return 0;
  if (!complete) std::abort();
  const bool core = picture::U32(bytes, 14) == 12;
  const int w = core ? static_cast<int>(picture::U16(bytes, 18)) : static_cast<std::int32_t>(picture::U32(bytes, 18));
  const int h = core ? static_cast<int>(picture::U16(bytes, 20)) : static_cast<std::int32_t>(picture::U32(bytes, 22));
  if (image.width() != w || image.height() != std::abs(h)) std::abort();
  return 0;
}
