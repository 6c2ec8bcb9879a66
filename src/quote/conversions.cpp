#include "quote/conversions.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <locale.h>
#include <stdlib.h>
#include <string>
#include <system_error>

namespace quote {

namespace {

constexpr int kEnd = -1;    // no more characters
constexpr int kOther = -2;  // a double-byte character that stays as it is

// The ASCII character a double-byte character maps to, or kOther.
int MapPair(unsigned char lead, unsigned char trail) {
  if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) return trail - 0x80;
  if (lead == 0xA1) {
    if (trail == 0xA1) return ' ';
    if (trail == 0xAB) return '~';
    if (trail == 0xEE || trail == 0xEF) return '*';
  }
  return kOther;
}

// Reads a text character by character after the full-width mapping, without
// building the mapped copy: the grammars below look at ASCII only.
class MappedReader {
 public:
  explicit MappedReader(const Text& text)
      : p_(reinterpret_cast<const unsigned char*>(text.data())), n_(text.size()) {}

  int Peek() const {
    int c;
    Decode(c);
    return c;
  }
  void Next() {
    int c;
    i_ += Decode(c);
  }

 private:
  // The character at the current position and the bytes it takes.
  std::size_t Decode(int& c) const {
    if (i_ >= n_) {
      c = kEnd;
      return 0;
    }
    const unsigned char lead = p_[i_];
    if (lead < 0x80) {
      c = lead;
      return 1;
    }
    if (i_ + 1 >= n_) {  // a lead byte as the last byte is dropped
      c = kEnd;
      return 1;
    }
    c = MapPair(lead, p_[i_ + 1]);
    return 2;
  }

  const unsigned char* p_;
  std::size_t n_;
  std::size_t i_ = 0;
};

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void SkipSpace(MappedReader& in) {
  while (IsSpace(in.Peek())) in.Next();
}

// Past the range of a double from_chars gives up; strtod in the C locale says
// which way (infinity or zero) and is still locale-free.
double ConvertOutOfRange(const std::string& number) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  if (cLocale == static_cast<locale_t>(0)) return 0;
  return strtod_l(number.c_str(), nullptr, cLocale);
}

// A double's first 17 significant digits, correctly rounded as "%.16e"
// gives them; to_chars, unlike printf, ignores the process locale.
struct Scientific {
  char digits[17];  // first significant digit first
  int exponent;     // power of ten of digits[0]
  bool negative;
};

Scientific ToScientific(double value) {
  char buffer[40];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 16);
  Scientific s{};
  const char* p = buffer;
  s.negative = *p == '-';
  if (s.negative) ++p;
  int k = 0;
  for (; p < result.ptr && *p != 'e'; ++p)
    if (IsDigit(*p) && k < 17) s.digits[k++] = *p;
  while (k < 17) s.digits[k++] = '0';
  if (p < result.ptr) std::from_chars(p + 1 + (p[1] == '+'), result.ptr, s.exponent);
  return s;
}

}  // namespace

Text MapFullWidth(const Text& text) {
  Text out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += text[i];
      continue;
    }
    if (i + 1 >= n) break;  // a lead byte as the last byte is dropped
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    const int mapped = MapPair(lead, trail);
    if (mapped >= 0) {
      out += static_cast<char>(mapped);
    } else {
      out += text[i];
      out += text[i + 1];
    }
    ++i;
  }
  return out;
}

double ToNumber(const Text& text) {
  MappedReader in(text);
  SkipSpace(in);

  // The longest leading number, gathered in ASCII ("d"/"D" as "e"); a short
  // buffer on the stack serves the texts the desk sees.
  char small[64];
  std::string large;
  std::size_t length = 0;
  auto put = [&](char c) {
    if (length < sizeof small) {
      small[length] = c;
    } else {
      if (large.empty()) large.assign(small, sizeof small);
      large += c;
    }
    ++length;
  };

  bool negative = false;
  int c = in.Peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    in.Next();
  }
  if (negative) put('-');
  bool digits = false;
  while (IsDigit(c = in.Peek())) {
    put(static_cast<char>(c));
    digits = true;
    in.Next();
  }
  if (c == '.') {
    put('.');
    in.Next();
    while (IsDigit(c = in.Peek())) {
      put(static_cast<char>(c));
      digits = true;
      in.Next();
    }
  }
  if (!digits) return 0;
  if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
    // Only taken when at least one digit follows: "2e" is 2.
    MappedReader ahead = in;
    ahead.Next();
    int sign = ahead.Peek();
    if (sign == '+' || sign == '-') ahead.Next();
    if (IsDigit(ahead.Peek())) {
      put('e');
      if (sign == '+' || sign == '-') put(static_cast<char>(sign));
      in = ahead;
      while (IsDigit(c = in.Peek())) {
        put(static_cast<char>(c));
        in.Next();
      }
    }
  }

  const char* begin = large.empty() ? small : large.data();
  double value = 0;
  auto result = std::from_chars(begin, begin + length, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    value = ConvertOutOfRange(std::string(begin, length));
  } else if (result.ec != std::errc()) {
    return 0;
  }
  return value;
}

Text ToText(double number) {
  if (std::isnan(number)) return "nan";
  if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
  if (number == 0) return "0";  // also -0: it is not below zero

  Scientific s = ToScientific(number);
  // Thirteen digits, a tie (fourteenth digit 5 or more) away from zero.
  if (s.digits[13] >= '5') {
    int k = 12;
    while (k >= 0 && s.digits[k] == '9') s.digits[k--] = '0';
    if (k >= 0) {
      ++s.digits[k];
    } else {
      s.digits[0] = '1';
      ++s.exponent;
    }
  }
  int significant = 13;
  while (significant > 1 && s.digits[significant - 1] == '0') --significant;

  Text out;
  out.reserve(24);
  if (s.negative) out += '-';
  const int x = s.exponent;
  if (x < -4 || x >= 13) {
    out += s.digits[0];
    if (significant > 1) {
      out += '.';
      out.append(s.digits + 1, static_cast<std::size_t>(significant - 1));
    }
    out += 'e';
    out += x < 0 ? '-' : '+';
    char e[8];
    auto r = std::to_chars(e, e + sizeof e, x < 0 ? -x : x);
    for (auto width = r.ptr - e; width < 3; ++width) out += '0';
    out.append(e, r.ptr);
  } else if (x < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-x - 1), '0');
    out.append(s.digits, static_cast<std::size_t>(significant));
  } else {
    out.append(s.digits, static_cast<std::size_t>(x + 1));
    if (significant > x + 1) {
      out += '.';
      out.append(s.digits + x + 1, static_cast<std::size_t>(significant - x - 1));
    }
  }
  return out;
}

int ToInteger(const Text& text) {
  MappedReader in(text);
  SkipSpace(in);
  bool negative = false;
  int c = in.Peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    in.Next();
  }
  // Gathered as a negative magnitude, which reaches INT_MIN.
  long long value = 0;
  while (IsDigit(c = in.Peek())) {
    if (value > LLONG_MIN / 100) value = value * 10 - (c - '0');
    in.Next();
  }
  if (negative) return value < INT_MIN ? INT_MIN : static_cast<int>(value);
  return -value > INT_MAX ? INT_MAX : static_cast<int>(-value);
}

}  // namespace quote
