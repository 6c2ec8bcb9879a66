#pragma once
// Helpers shared by the test folders.
#include <QColor>
#include <QImage>

#include <string>
#include <vector>

#include "platform/text.h"
#include "support/pump.h"  // PumpUntil, PumpFor

namespace testsupport {

// "D6 F7 20 20" style hex of a byte string, for readable byte-exact failures.
std::string Hex(const std::string& bytes);
// The bytes that such a hex text spells.
std::string FromHex(const std::string& hex);

// The lines of a text, each with its CR LF; the piece after the last CR LF
// (the whole text when there is none) is the last line.
std::vector<std::string> CrLfLines(const std::string& text);

// The bytes of a w x h picture in one colour, saved in `format` ("BMP",
// "PNG", "ICO", ...) from an image of `pixels` (an 8-bit or alpha image gives
// another kind of file of the same format). Fails the test when Qt cannot
// save it.
std::string EncodedImage(int w, int h, QColor colour, const char* format,
                         QImage::Format pixels = QImage::Format_RGB32);

}  // namespace testsupport
