#pragma once
// The decoders and checks behind picture::DecodePicture, one file per format
// of our own, reachable here for the tests and the fuzz targets. Each takes the
// whole byte set and gives a null image (or false) for anything it would not
// show in full: truncated, corrupt, or claiming a size no part picture has.
#include <QImage>

#include <cstdint>
#include <string>

namespace picture {

// No part picture comes near these; they keep a lying header from making a
// decoder allocate gigabytes before it notices the data is missing.
inline constexpr std::int64_t kMaxSide = 8192;
inline constexpr std::int64_t kMaxPixels = 32 * 1024 * 1024;

inline bool SaneSize(std::int64_t w, std::int64_t h) {
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// Little-endian fields; the caller has checked that the bytes are there.
inline std::uint32_t U16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
inline std::uint32_t U32(const std::string& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// JPEG through libjpeg (picture/jpeg.cpp): baseline, progressive, greyscale,
// RGB, CMYK and YCCK. A warning of libjpeg about missing or bad data fails it.
// With a box, the picture comes fitted into it (FitSize): decoded at the
// smallest of 1/8, 1/4 and 1/2 of its size that still covers the fitted
// size, then scaled down smoothly.
QImage DecodeJpeg(const std::string& bytes, QSize box = {});

// PCX by our own reader (picture/pcx.cpp): RLE, 1 bit, 16 colours as four
// 1-bit planes or one 4-bit plane, 256 colours, 24 bits as three planes.
QImage DecodePcx(const std::string& bytes);

// Whether a BMP holds all the pixel data its header announces (picture.cpp).
// Qt's reader draws what it has of a short file, so this runs before it.
bool BmpComplete(const std::string& bytes);

// Whether a GIF's blocks run whole up to its trailer, an image among them
// (picture.cpp). Qt's reader, too, shows the part of a cut GIF it has.
bool GifComplete(const std::string& bytes);

}  // namespace picture
