// Any bytes as a JPEG part picture: libjpeg's errors and warnings come back as
// a null image, never an exit, a crash, undefined behaviour or a picture
// beyond the size limits; decoded for a picture label, the picture has the
// size the label draws it at.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/picture.h"
#include "platform/picture/decoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const QImage whole = picture::DecodeJpeg(bytes);
  if (!whole.isNull() && !picture::SaneSize(whole.width(), whole.height())) std::abort();
  const QSize box(190, 190);
  const QImage fitted = picture::DecodeJpeg(bytes, box);
  if (!whole.isNull() && !fitted.isNull() && fitted.size() != picture::FitSize(whole.size(), box)) std::abort();
  return 0;
}
