#include "platform/text.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

// GBK here is glibc's GBK (alias CP936): the double-byte table plus 0x80 for
// the euro sign. Double-byte positions that GBK leaves open but GB18030 fills
// (the user-defined areas) and GB18030's four-byte forms are read as well, so
// that whatever FromUtf8 writes for a character outside GBK reads back as that
// character. Every mapping is checked to round-trip when the tables are built;
// anything else is an invalid byte and travels as U+F700 + byte.

namespace {

constexpr char32_t kByteEscape = 0xF700;

bool IsEscape(char32_t cp) { return cp >= kByteEscape && cp <= kByteEscape + 0xFF; }

// One conversion descriptor per thread and direction: iconv_t carries shift
// state and must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input or nothing; returns the bytes written, or -1.
  long Convert(const void* in, std::size_t inLength, void* out, std::size_t outSize) {
    if (!ok()) return -1;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* ip = static_cast<char*>(const_cast<void*>(in));
    char* op = static_cast<char*>(out);
    std::size_t il = inLength, ol = outSize;
    if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return -1;
    return static_cast<long>(outSize - ol);
  }

  // Converts the input up to its first invalid or incomplete sequence;
  // answers the bytes read and the bytes written.
  std::pair<std::size_t, std::size_t> ConvertPrefix(const void* in, std::size_t inLength, void* out,
                                                    std::size_t outSize) {
    if (!ok()) return {0, 0};
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* ip = static_cast<char*>(const_cast<void*>(in));
    char* op = static_cast<char*>(out);
    std::size_t il = inLength, ol = outSize;
    iconv(cd_, &ip, &il, &op, &ol);
    return {inLength - il, outSize - ol};
  }

 private:
  iconv_t cd_;
};

// Decodes `length` bytes as exactly one character; 0 when they are not one.
char32_t DecodeOne(Converter& cv, const unsigned char* bytes, std::size_t length) {
  char32_t out[2];
  return cv.Convert(bytes, length, out, sizeof out) == 4 ? out[0] : 0;
}

constexpr unsigned kFirstTrail = 0x40, kLastTrail = 0xFE;
constexpr std::size_t kTrails = kLastTrail - kFirstTrail + 1;

// The code points of the pairs lead + 0x40 ... lead + 0xFE (0 where a pair is
// not one character), in as few conversions as the invalid pairs allow: one
// conversion runs up to the first pair that is not a character, which is
// skipped. Where a run does not read as one character per pair, its pairs
// are decoded one by one instead.
std::array<char32_t, kTrails> DecodeLead(Converter& cv, unsigned lead) {
  std::array<unsigned char, 2 * kTrails> pairs;
  for (std::size_t t = 0; t < kTrails; ++t) {
    pairs[2 * t] = static_cast<unsigned char>(lead);
    pairs[2 * t + 1] = static_cast<unsigned char>(kFirstTrail + t);
  }
  std::array<char32_t, kTrails> cps{};
  std::array<char32_t, kTrails> out;
  for (std::size_t t = 0; t < kTrails;) {
    const auto [read, written] = cv.ConvertPrefix(&pairs[2 * t], 2 * (kTrails - t), out.data(), sizeof out);
    const std::size_t whole = read / 2;
    if (read % 2 != 0 || written != whole * sizeof(char32_t)) {
      for (; t < kTrails; ++t) cps[t] = DecodeOne(cv, &pairs[2 * t], 2);
      break;
    }
    for (std::size_t k = 0; k < whole; ++k) cps[t + k] = out[k];
    t += whole + 1;  // past the pair that stopped the run (none at the end)
  }
  return cps;
}

struct Tables {
  // Double-byte characters: lead 0x81..0xFE, trail 0x40..0xFE; 0 = invalid.
  std::array<char32_t, 126 * 191> decode{};
  // BMP code point -> GBK code (0x80 for the single byte, lead << 8 | trail
  // otherwise); 0 = none, write the GB18030 form.
  std::array<std::uint16_t, 0x10000> encode{};
  char32_t byte80 = 0;  // what the single byte 0x80 stands for, 0 = invalid

  static std::size_t Index(unsigned lead, unsigned trail) {
    return (lead - 0x81) * 191 + (trail - 0x40);
  }
  char32_t Pair(unsigned lead, unsigned trail) const {
    if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE || trail == 0x7F) return 0;
    return decode[Index(lead, trail)];
  }

  Tables() {
    Converter gbk("UTF-32LE", "GBK");
    Converter gb18030("UTF-32LE", "GB18030");
    const unsigned char single = 0x80;
    if (char32_t cp = DecodeOne(gbk, &single, 1); cp >= 0x80 && cp < 0x10000 && !IsEscape(cp)) {
      byte80 = cp;
      encode[cp] = 0x80;
    }
    // GBK first, so that a character in both keeps its GBK code.
    for (int pass = 0; pass < 2; ++pass) {
      Converter& cv = pass == 0 ? gbk : gb18030;
      for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        const std::array<char32_t, kTrails> cps = DecodeLead(cv, lead);
        for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
          if (trail == 0x7F || decode[Index(lead, trail)] != 0) continue;
          const char32_t cp = cps[trail - kFirstTrail];
          if (cp < 0x80 || cp >= 0x10000 || IsEscape(cp) || encode[cp] != 0) continue;
          decode[Index(lead, trail)] = cp;
          encode[cp] = static_cast<std::uint16_t>(lead << 8 | trail);
        }
      }
    }
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

struct ThreadConverters {
  Converter fourByteToUcs{"UTF-32LE", "GB18030"};
  Converter ucsToGb18030{"GB18030", "UTF-32LE"};
};

ThreadConverters& Converters() {
  thread_local ThreadConverters converters;
  return converters;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

bool InRange(unsigned char c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; }

// A GB18030 four-byte form that reads back to the same four bytes, or 0.
char32_t DecodeFourByte(const Tables& tables, const unsigned char* p) {
  if (!InRange(p[1], 0x30, 0x39) || !InRange(p[2], 0x81, 0xFE) || !InRange(p[3], 0x30, 0x39))
    return 0;
  char32_t cp = DecodeOne(Converters().fourByteToUcs, p, 4);
  if (cp < 0x80 || cp > 0x10FFFF || IsEscape(cp)) return 0;
  if (cp < 0x10000 && tables.encode[cp] != 0) return 0;  // FromUtf8 would write it shorter
  return cp;
}

// One code point of UTF-8 at s[i], or -1 when the bytes there are not one.
long DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
  const std::size_t left = s.size() - i;
  const unsigned char c = p[0];
  auto cont = [&](std::size_t k) { return k < left && (p[k] & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF && cont(1)) {
    i += 2;
    return (c & 0x1F) << 6 | (p[1] & 0x3F);
  }
  if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
    if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F)) return -1;
    i += 3;
    return (c & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F);
  }
  if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F)) return -1;
    i += 4;
    return (c & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
  }
  return -1;
}

}  // namespace

namespace text {

std::string ToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  const Tables& tables = GetTables();
  std::string out;
  out.reserve(gbk.size() * 3 / 2 + 4);
  const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
  const std::size_t n = gbk.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c == 0x80 && tables.byte80 != 0) {
      AppendUtf8(out, tables.byte80);
      ++i;
      continue;
    }
    if (i + 1 < n) {
      if (char32_t cp = tables.Pair(c, p[i + 1])) {
        AppendUtf8(out, cp);
        i += 2;
        continue;
      }
      if (i + 3 < n && c >= 0x81 && c <= 0xFE) {
        if (char32_t cp = DecodeFourByte(tables, p + i)) {
          AppendUtf8(out, cp);
          i += 4;
          continue;
        }
      }
    }
    // Not the start of a character: keep the byte; the next one starts afresh.
    AppendUtf8(out, kByteEscape + c);
    ++i;
  }
  return out;
}

Text FromUtf8(std::string_view utf8) {
  if (IsAscii(utf8)) return Text(utf8);
  const Tables& tables = GetTables();
  Text out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const long cp = DecodeUtf8(utf8, i);
    if (cp < 0) {
      out += static_cast<char>(c);  // not UTF-8: the byte as it is
      ++i;
      continue;
    }
    const auto u = static_cast<char32_t>(cp);
    if (IsEscape(u)) {
      out += static_cast<char>(u - kByteEscape);
      continue;
    }
    if (u < 0x10000) {
      if (std::uint16_t code = tables.encode[u]) {
        if (code > 0xFF) out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
        continue;
      }
    }
    char buffer[8];
    const long written = Converters().ucsToGb18030.Convert(&u, sizeof u, buffer, sizeof buffer);
    if (written > 0) {
      out.append(buffer, static_cast<std::size_t>(written));
    } else {
      out += '?';  // GB18030 covers all of Unicode; this is only a missing converter
    }
  }
  return out;
}

}  // namespace text

Text operator""_gbk(const char* utf8, std::size_t length) {
  return text::FromUtf8(std::string_view(utf8, length));
}
