#pragma once
// Picture bytes -> image. The one place where a part picture's format is
// recognised, from its leading bytes only (never from a file name or the
// server's content type), and decoded: JPEG and PCX by the decoders in
// platform/picture/, BMP, GIF, ICO and CUR by Qt's readers after a check that
// the file is whole.
#include <QImage>
#include <QSize>
#include <string>

namespace picture {

enum class Format { Unknown, Bmp, Gif, Ico, Cur, Jpeg, Pcx };

Format Recognise(const std::string& bytes);

// The decoded picture, or a null image when the bytes are of no format we
// show, or truncated or corrupt. Never throws, never crashes on any input.
QImage DecodePicture(const std::string& bytes);

// The picture as a box of that size shows it: FitSize of its size, scaled
// down smoothly; a null image as above. A large JPEG is decoded straight at a
// fraction of its size, which is most of what a picture label spends.
QImage DecodeFitted(const std::string& bytes, QSize box);

// The drawn size of a picture in a box: scaled down keeping its proportions
// when larger than the box in either direction, never enlarged; at least 1 x 1.
QSize FitSize(QSize picture, QSize box);

}  // namespace picture
