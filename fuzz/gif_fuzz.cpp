// Any bytes as a GIF part picture: the completeness check never reads past
// the data, and a file it refuses shows nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/picture.h"
#include "platform/picture/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool complete = picture::GifComplete(bytes);
  if (picture::Recognise(bytes) != picture::Format::Gif) return 0;
  const QImage image = picture::DecodePicture(bytes);
  if (!image.isNull() && (!complete || !picture::SaneSize(image.width(), image.height()))) std::abort();
  return 0;
}
