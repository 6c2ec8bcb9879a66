/*
 * Turns the bytes of a picture into a QImage, choosing the decoder by the leading bytes alone.
 * BMP, GIF, ICO and CUR first pass a walk over their headers and blocks, since Qt's readers may
 * show part of a cut file; JPEG and PCX go straight to the decoders declared in decoders.h.
 * DecodeFitted adds the scaling to a box, with FitSize giving the size to draw. No state is kept
 * between calls, and a failure at any stage comes back as a null image.
 */
#include "platform/picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstdint>
#include <string_view>

#include "platform/picture/decoders.h"

namespace picture {
namespace {

bool StartsWith(const std::string& b, std::string_view prefix) {
  return b.size() >= prefix.size() && std::string_view(b).substr(0, prefix.size()) == prefix;
}

// A run-length BMP is complete when its codes reach the end-of-picture code
// inside the file, as a JPEG must reach its end marker.
bool RleComplete(const std::string& b, std::size_t at, bool fourBit) {
  // The skips below move `at` without a bounds check: one that lands past the end of the file ends
  // this loop, and the picture counts as cut.
  while (at + 2 <= b.size()) {
    const auto count = static_cast<unsigned char>(b[at]), code = static_cast<unsigned char>(b[at + 1]);
    at += 2;
    if (count != 0 || code == 0) continue;  // a run of `count` pixels, or the end of a line
    if (code == 1) return true;             // the end of the picture
    if (code == 2) {                        // move right and down
      at += 2;
    } else {  // `code` literal pixels, padded to a whole word
      // Two pixels share a byte in the 4-bit form. For code 5 that is 3 bytes, padded to 4; in the
      // 8-bit form it is 5 bytes, padded to 6.
      const std::size_t bytes = fourBit ? (code + 1) / 2 : code;
      at += (bytes + 1) / 2 * 2;
    }
  }
  return false;
}

// ICO and CUR share one directory; the first image is the one shown.
bool IconDirectoryComplete(const std::string& b) {
  if (b.size() < 6 + 16) return false;
  const std::uint32_t count = U16(b, 4);
  // The directory is 6 bytes plus 16 for each entry, and all entries must lie inside the file even
  // though only the first is examined. The sums are 64-bit so that large header values cannot wrap
  // round.
  if (count == 0 || 6 + 16 * static_cast<std::uint64_t>(count) > b.size()) return false;
  const std::uint64_t bytes = U32(b, 6 + 8);
  const std::uint64_t offset = U32(b, 6 + 12);
  return bytes > 0 && offset >= 6 + 16 * static_cast<std::uint64_t>(count) && offset + bytes <= b.size();
}

QImage ReadWithQt(const std::string& bytes, const char* format) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // Keeps Qt to the format that Recognise chose and whose check has passed, instead of letting it
  // probe the bytes again.
  reader.setDecideFormatFromContent(false);
  QImage image;
  if (!reader.read(&image)) return {};
  // Detach from the raw bytes, which belong to the caller.
  image = image.copy();
  // The icon check never looks at the dimensions, so for ICO and CUR this is the only size limit.
  if (!SaneSize(image.width(), image.height())) return {};
  return image;
}

}  // namespace

bool BmpComplete(const std::string& b) {
  // 14 bytes of file header and the 12 of the shortest info header; the fields read up to offset
  // 25 rely on it.
  if (b.size() < 26) return false;
  const std::uint64_t offBits = U32(b, 10);
  const std::uint32_t headerSize = U32(b, 14);
  std::int64_t w = 0, h = 0;
  std::uint32_t bpp = 0, compression = 0;
  if (headerSize == 12) {
    w = U16(b, 18);
    h = U16(b, 20);
    bpp = U16(b, 24);
  } else if (headerSize >= 40 && b.size() >= 14 + 40) {
    w = static_cast<std::int32_t>(U32(b, 18));
    h = static_cast<std::int32_t>(U32(b, 22));
    bpp = U16(b, 28);
    compression = U32(b, 30);
  } else {
    return false;
  }
  // A negative height marks rows stored top-down. The value is 64-bit, so even the lowest 32-bit
  // height can be negated.
  if (h < 0) h = -h;
  if (!SaneSize(w, h)) return false;
  if (offBits < 14 + headerSize || offBits >= b.size()) return false;
  switch (compression) {
    case 0:  // BI_RGB
    case 3:  // BI_BITFIELDS
    case 6: {  // BI_ALPHABITFIELDS
      if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
      // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, which gives a stride of 12.
      const std::uint64_t stride = ((static_cast<std::uint64_t>(w) * bpp + 31) / 32) * 4;
      return offBits + stride * static_cast<std::uint64_t>(h) <= b.size();
    }
    case 1:  // BI_RLE8
      return bpp == 8 && RleComplete(b, offBits, false);
    case 2:  // BI_RLE4
      return bpp == 4 && RleComplete(b, offBits, true);
    default:
      return false;
  }
}

bool GifComplete(const std::string& b) {
  if (b.size() < 13 || !SaneSize(U16(b, 6), U16(b, 8))) return false;
  // The top bit says that a table follows, the low three bits its size: flags 0x87 give 3 << 8 =
  // 768 bytes, 256 colours of 3 bytes.
  const auto colourTable = [](unsigned flags) -> std::size_t { return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0; };
  std::size_t at = 13 + colourTable(static_cast<unsigned char>(b[10]));
  // Data sub-blocks: a length byte and that many bytes, until a length of 0.
  const auto skipSubBlocks = [&b, &at] {
    while (at < b.size()) {
      const auto length = static_cast<unsigned char>(b[at++]);
      if (length == 0) return true;
      at += length;
    }
    return false;
  };
  bool sawImage = false;
  while (at < b.size()) {
    switch (b[at++]) {
      case 0x21:  // extension: its label, then sub-blocks
        if (++at > b.size() || !skipSubBlocks()) return false;
        break;
      case 0x2C:  // image: descriptor, local colours, code size, sub-blocks
        if (at + 9 > b.size()) return false;
        // The flags are the last of the descriptor's 9 bytes, read at the old `at` before it moves
        // past descriptor and table.
        at += 9 + colourTable(static_cast<unsigned char>(b[at + 8]));
        if (++at > b.size() || !skipSubBlocks()) return false;
        sawImage = true;
        break;
      case 0x3B:  // trailer
        return sawImage;
      default:
        return false;
    }
  }
  return false;
}

Format Recognise(const std::string& b) {
  if (StartsWith(b, "BM")) return Format::Bmp;
  if (StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a")) return Format::Gif;
  // The length is given because the literal holds zero bytes, at which a plain C string would end.
  if (StartsWith(b, std::string_view("\0\0\1\0", 4))) return Format::Ico;
  if (StartsWith(b, std::string_view("\0\0\2\0", 4))) return Format::Cur;
  if (StartsWith(b, "\xFF\xD8\xFF")) return Format::Jpeg;
  // PCX: manufacturer 10, version 0..5, RLE encoding 1.
  if (b.size() >= 128 && b[0] == '\x0A' && static_cast<unsigned char>(b[1]) <= 5 && b[2] == '\x01')
    return Format::Pcx;
  return Format::Unknown;
}

QImage DecodePicture(const std::string& bytes) {
  switch (Recognise(bytes)) {
    case Format::Bmp:
      return BmpComplete(bytes) ? ReadWithQt(bytes, "bmp") : QImage();
    case Format::Gif:
      return GifComplete(bytes) ? ReadWithQt(bytes, "gif") : QImage();
    case Format::Ico:
      return IconDirectoryComplete(bytes) ? ReadWithQt(bytes, "ico") : QImage();
    case Format::Cur:
      return IconDirectoryComplete(bytes) ? ReadWithQt(bytes, "cur") : QImage();
    case Format::Jpeg:
      return DecodeJpeg(bytes);
    case Format::Pcx:
      return DecodePcx(bytes);
    case Format::Unknown:
      return {};
  }
  return {};
}

QImage DecodeFitted(const std::string& bytes, QSize box) {
  if (Recognise(bytes) == Format::Jpeg) return DecodeJpeg(bytes, box);
  const QImage image = DecodePicture(bytes);
  // A null image has size 0 x 0, for which FitSize gives an empty size, so calling it before the
  // null check does no harm.
  const QSize fit = FitSize(image.size(), box);
  if (image.isNull() || fit.isEmpty()) return {};
  return fit == image.size() ? image : image.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize FitSize(QSize pic, QSize box) {
  if (pic.isEmpty() || box.isEmpty()) return QSize(0, 0);
  if (pic.width() <= box.width() && pic.height() <= box.height()) return pic;
  QSize fit = pic.scaled(box, Qt::KeepAspectRatio);
  // Integer scaling can bring a thin side to 0: 4000 x 10 in a box of 100 x 100 becomes 100 x 0,
  // raised here to 100 x 1.
  return fit.expandedTo(QSize(1, 1));
}

}  // namespace picture
