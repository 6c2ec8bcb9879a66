// PCX by a reader of our own: Qt 6 ships none.
//
// A 128-byte header, then the scan lines run-length encoded: each line holds
// every plane's bytes one plane after the other, `bytesPerLine` bytes a plane.
// A byte with both top bits set repeats the next byte (its low six bits
// times), any other byte stands for itself. A 256-colour file ends in 0x0C and
// its palette. Everything the header claims is checked against the file
// before the picture is allocated, and running out of data fails the decode.
#include <optional>
#include <vector>

#include "platform/picture/decoders.h"

namespace picture {
namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kPaletteTail = 1 + 256 * 3;
constexpr std::size_t kLongestRun = 63;

enum class Palette { BlackWhite, Header16, Tail256, None };

// The kinds shown: (bits per pixel in a plane, planes) and where the colours come from.
struct Kind {
  int bits;
  int planes;
  Palette palette;
};
constexpr Kind kKinds[] = {
    {1, 1, Palette::BlackWhite},  // the header's palette of 1-bit files is unreliable: 1 is white
    {1, 4, Palette::Header16},
    {4, 1, Palette::Header16},
    {8, 1, Palette::Tail256},
    {8, 3, Palette::None},  // red, green and blue planes
};

struct Layout {
  Kind kind;
  int width, height;
  std::size_t bytesPerLine;  // of one plane
  std::size_t dataEnd;       // where the encoded lines stop
};

std::optional<Layout> ReadLayout(const std::string& b) {
  if (b.size() < kHeaderSize || b[0] != '\x0A' || b[2] != '\x01') return std::nullopt;
  const int bits = static_cast<unsigned char>(b[3]), planes = static_cast<unsigned char>(b[65]);
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds)
    if (k.bits == bits && k.planes == planes) kind = &k;
  if (!kind) return std::nullopt;

  const std::int64_t xMin = U16(b, 4), yMin = U16(b, 6), xMax = U16(b, 8), yMax = U16(b, 10);
  Layout l{*kind, static_cast<int>(xMax - xMin + 1), static_cast<int>(yMax - yMin + 1), U16(b, 66), b.size()};
  if (xMax < xMin || yMax < yMin || !SaneSize(l.width, l.height)) return std::nullopt;
  if (l.bytesPerLine * 8 < static_cast<std::size_t>(l.width) * bits) return std::nullopt;

  if (kind->palette == Palette::Tail256) {
    if (b.size() < kHeaderSize + kPaletteTail || b[b.size() - kPaletteTail] != '\x0C') return std::nullopt;
    l.dataEnd = b.size() - kPaletteTail;
  }
  // Two bytes give at most one run of 63: lines the data cannot hold are refused now.
  const std::uint64_t encoded = l.dataEnd - kHeaderSize;
  const std::uint64_t needed = std::uint64_t{l.bytesPerLine} * planes * static_cast<std::uint64_t>(l.height);
  if (needed > encoded / 2 * kLongestRun + encoded % 2) return std::nullopt;
  return l;
}

std::vector<QRgb> ColoursOf(const std::string& b, const Layout& l) {
  const auto rgb = [&b](std::size_t at) {
    return qRgb(static_cast<unsigned char>(b[at]), static_cast<unsigned char>(b[at + 1]),
                static_cast<unsigned char>(b[at + 2]));
  };
  std::vector<QRgb> colours;
  switch (l.kind.palette) {
    case Palette::BlackWhite:
      colours = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
      break;
    case Palette::Header16:
      for (std::size_t i = 0; i < 16; ++i) colours.push_back(rgb(16 + 3 * i));
      break;
    case Palette::Tail256:
      for (std::size_t i = 0; i < 256; ++i) colours.push_back(rgb(l.dataEnd + 1 + 3 * i));
      break;
    case Palette::None:
      break;
  }
  return colours;
}

// The run-length decoder; runs may go on from one line into the next.
class Runs {
 public:
  Runs(const std::string& b, std::size_t end) : b_(b), at_(kHeaderSize), end_(end) {}

  bool Fill(std::vector<unsigned char>& line) {
    for (unsigned char& out : line) {
      while (left_ == 0) {
        if (at_ >= end_) return false;
        const auto c = static_cast<unsigned char>(b_[at_++]);
        if ((c & 0xC0) != 0xC0) {
          value_ = c;
          left_ = 1;
        } else {
          if (at_ >= end_) return false;
          value_ = static_cast<unsigned char>(b_[at_++]);
          left_ = c & 0x3F;
        }
      }
      out = value_;
      --left_;
    }
    return true;
  }

 private:
  const std::string& b_;
  std::size_t at_, end_;
  std::size_t left_ = 0;
  unsigned char value_ = 0;
};

}  // namespace

QImage DecodePcx(const std::string& bytes) {
  const std::optional<Layout> l = ReadLayout(bytes);
  if (!l) return {};
  const std::vector<QRgb> colours = ColoursOf(bytes, *l);
  QImage image(l->width, l->height, QImage::Format_RGB32);
  if (image.isNull()) return {};

  const int bits = l->kind.bits;
  const std::size_t stride = l->bytesPerLine;
  std::vector<unsigned char> line(stride * l->kind.planes);
  Runs runs(bytes, l->dataEnd);
  for (int y = 0; y < l->height; ++y) {
    if (!runs.Fill(line)) return {};
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < l->width; ++x) {
      if (l->kind.palette == Palette::None) {
        out[x] = qRgb(line[x], line[stride + x], line[2 * stride + x]);
        continue;
      }
      // The pixel's bits in each plane, the first plane the lowest.
      const std::size_t bit = static_cast<std::size_t>(x) * bits;
      const int shift = 8 - bits - static_cast<int>(bit % 8);
      unsigned index = 0;
      for (int p = 0; p < l->kind.planes; ++p)
        index |= ((line[p * stride + bit / 8] >> shift) & ((1u << bits) - 1)) << (p * bits);
      out[x] = colours[index];
    }
  }
  return image;
}

}  // namespace picture
