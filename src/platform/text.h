#pragma once
// Text: the desk's 8-bit GBK string. Catalogue values, unit contents, the
// quotation and the clipboard all carry these bytes untouched; conversion to
// Unicode happens only at the display edge.
#include <string>
#include <string_view>

using Text = std::string;

namespace text {

// GBK bytes -> UTF-8. Never fails: a byte that does not start a valid GBK
// character (a stray trail byte, a lead byte at the end) is kept by mapping it
// to the private-use code point U+F700 + byte, which FromUtf8 maps back, so a
// round trip through a widget keeps every byte.
std::string ToUtf8(std::string_view gbk);

// UTF-8 -> GBK. Characters outside GBK are written in their GB18030 form so
// that nothing the user typed is lost; U+F700..U+F7FF become the single byte
// they stand for. Invalid UTF-8 bytes are kept as they are.
Text FromUtf8(std::string_view utf8);

}  // namespace text

// A Text literal written once in UTF-8 source: "主  板："_gbk.
Text operator""_gbk(const char* utf8, std::size_t length);
