#include "quote/capitals.h"

#include <cmath>
#include <cstdint>

namespace quote {

namespace {

// The characters as GBK bytes, so the function needs no conversion and no
// table built at run time.
using Char = const char[3];
constexpr Char kDigits[10] = {"\xC1\xE3", "\xD2\xBC", "\xB7\xA1", "\xC8\xFE", "\xCB\xC1",
                              "\xCE\xE9", "\xC2\xBD", "\xC6\xE2", "\xB0\xC6", "\xBE\xC1"};
// 分 角 (none) 拾 佰 仟 万 拾 佰 仟 亿 拾 佰 仟 万, by place of the fen count.
constexpr Char kUnits[15] = {"\xB7\xD6", "\xBD\xC7", "",         "\xCA\xB0", "\xB0\xDB",
                             "\xC7\xAA", "\xCD\xF2", "\xCA\xB0", "\xB0\xDB", "\xC7\xAA",
                             "\xD2\xDA", "\xCA\xB0", "\xB0\xDB", "\xC7\xAA", "\xCD\xF2"};
constexpr Char kLing = "\xC1\xE3";   // 零
constexpr Char kYuan = "\xD4\xAA";   // 元
constexpr Char kZheng = "\xD5\xFB";  // 整
constexpr Char kFu = "\xB8\xBA";     // 负
constexpr Char kWan = "\xCD\xF2";    // 万
constexpr Char kYi = "\xD2\xDA";     // 亿
constexpr const char* kOverflow = "\xD2\xE7\xB3\xF6";  // 溢出

constexpr std::uint64_t kMaxFen = 999999999999999;
constexpr int kPlaces = 15;

// Filled from its end: each piece goes in front of what is there.
class Builder {
 public:
  void Prepend(const Char& c) {
    if (c[0] == '\0') return;
    begin_ -= 2;
    buffer_[begin_] = c[0];
    buffer_[begin_ + 1] = c[1];
  }
  Text Take() const { return Text(buffer_ + begin_, buffer_ + sizeof buffer_); }

 private:
  // The longest text has under 40 characters of two bytes.
  char buffer_[96];
  std::size_t begin_ = sizeof buffer_;
};

}  // namespace

Text AmountInCapitals(double yuan) {
  // NaN compares false everywhere and ends as overflow below.
  const bool negative = yuan < 0;
  const double y = std::fabs(yuan) * 100;
  const double t = y + 0.000000000001;
  if (!(t < 1e16)) return kOverflow;  // also infinities and NaN
  const double whole = std::floor(t);
  std::uint64_t n = static_cast<std::uint64_t>(whole);
  if (t - whole >= 0.5) ++n;
  if (n > kMaxFen) return kOverflow;
  if (n == 0) return kLing;

  int digit[kPlaces] = {};
  int highest = 0;
  for (int p = 0; p < kPlaces && n != 0; ++p, n /= 10) {
    digit[p] = static_cast<int>(n % 10);
    if (digit[p] != 0) highest = p;
  }

  Builder out;
  if (digit[0] == 0) out.Prepend(kZheng);
  bool yuanWritten = false;
  auto zerosBelow = [&](int from, int to) {  // places from .. to-1 all 0
    for (int q = from; q < to; ++q)
      if (digit[q] != 0) return false;
    return true;
  };
  for (int p = 0; p <= highest; ++p) {
    const int d = digit[p];
    if (d == 0) {
      if (p > 0 && digit[p - 1] != 0) out.Prepend(kLing);
      continue;
    }
    if (p >= 2) {
      if (!yuanWritten) {
        out.Prepend(kYuan);
        yuanWritten = true;
      }
      if (p >= 7 && p <= 9 && zerosBelow(6, p)) out.Prepend(kWan);
      if (p >= 11 && p <= 14 && zerosBelow(10, p)) out.Prepend(kYi);
    }
    out.Prepend(kUnits[p]);
    out.Prepend(kDigits[d]);
  }
  if (negative) out.Prepend(kFu);
  return out.Take();
}

}  // namespace quote
