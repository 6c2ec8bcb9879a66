#include "quote/conversions.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "support/test_support.h"

namespace {

using quote::MapFullWidth;
using quote::ToInteger;
using quote::ToNumber;
using quote::ToText;
using testsupport::Hex;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct NumberCase {
  Text text;
  double number;
};

TEST(ToNumber, TableOfTexts) {
  const NumberCase cases[] = {
      // The rows of the conversion's own table.
      {"", 0},
      {"2", 2},
      {"  2", 2},
      {"２"_gbk, 2},
      {"2台"_gbk, 2},
      {"１２．５"_gbk, 12.5},
      {"-1", -1},
      {"－１"_gbk, -1},
      {"1e2", 100},
      {"1E2", 100},
      {"1d2", 100},
      {"1D2", 100},
      {"1e+013", 1e13},
      {"2e", 2},
      {"1,200", 1},
      {"abc", 0},
      {"-", 0},
      {".", 0},
      {"￥100"_gbk, 0},
      // The grammar around them.
      {".5", 0.5},
      {"5.", 5},
      {"+5", 5},
      {"-.5", -0.5},
      {"\t\n\v\f\r 7", 7},
      {"　7"_gbk, 7},  // ideographic space
      {"2e+", 2},
      {"2d-", 2},
      {"1e-2", 0.01},
      {"1.5e+2x", 150},
      {"１ｄ２"_gbk, 100},
      {"1.2.3", 1.2},
      {"0x10", 0},
      {"+-1", 0},
      {"- 1", 0},
      {"e5", 0},
      {"inf", 0},
      {"nan", 0},
      {"1.", 1},
      {"12.5\xA3", 12.5},     // a lead byte as the last byte is dropped
      {"\xA3", 0},
      {"\x81" "5", 0},        // a lead byte takes the next byte as its trail
      {"\xA3\xB1\xA3", 1},    // full-width 1, then a dangling lead byte
      {"1\xA3\xA5", 1},       // full-width %
      // Precision and range.
      {"0.1", 0.1},
      {"9007199254740993", 9007199254740992.0},  // the nearest double, ties to even
      {"4.9e-324", 4.9406564584124654e-324},
      {"1e308", 1e308},
      {"1e309", kInf},
      {"-1e309", -kInf},
      {"1e-400", 0},
      {"1e99999999999999999999", kInf},
      {"0e99999999999999999999", 0},
      {std::string(400, '9'), kInf},
      {"0." + std::string(300, '0') + "1", 1e-301},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToNumber(c.text), c.number) << "text: " << Hex(c.text);
  }
  EXPECT_TRUE(std::signbit(ToNumber("-1e-400")));
}

TEST(ToNumber, LongTextsOfDigits) {
  // Beyond the short buffer of the digit gathering.
  EXPECT_EQ(ToNumber(std::string(100, '0') + "42"), 42);
  EXPECT_EQ(ToNumber("1" + std::string(100, '0') + "e-100"), 1);
  EXPECT_EQ(ToNumber("3." + std::string(200, '3')), 3.3333333333333335);
}

struct MapCase {
  Text in;
  Text out;
};

TEST(MapFullWidth, MapsOnlyTheListedForms) {
  const MapCase cases[] = {
      {"\xA3\xA1", "!"},         // first of the full-width range
      {"\xA3\xB3", "3"},
      {"\xA3\xFE", "~"},         // last of the range
      {"\xA3\xA0", "\xA3\xA0"},  // just outside it
      {"\xA3\xFF", "\xA3\xFF"},
      {"\xA1\xA1", " "},
      {"\xA1\xAB", "~"},
      {"\xA1\xEE", "*"},
      {"\xA1\xEF", "*"},
      {"\xA1\xA2", "\xA1\xA2"},  // 、 stays
      {"台"_gbk, "台"_gbk},
      {"abc\xA3", "abc"},
      {"\xA3", ""},
      {"\x81" "5", "\x81" "5"},
      {"\x80\xA3\xB3", "\x80\xA3"},  // 0x80 is a lead byte too: 80 A3 stays, B3 dangles
      {"ｑ＝１　"_gbk, "q=1 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(MapFullWidth(c.in)), Hex(c.out)) << "in: " << Hex(c.in);
  }
}

struct TextCase {
  double number;
  const char* text;
};

TEST(ToText, TableOfNumbers) {
  const TextCase cases[] = {
      // The rows of the conversion's own table.
      {0, "0"},
      {3998, "3998"},
      {1234.5, "1234.5"},
      {-120, "-120"},
      {0.1 + 0.2, "0.3"},
      {3 * 33.3, "99.9"},
      {1.0 / 3, "0.3333333333333"},
      {1234567890123, "1234567890123"},
      {1e13, "1e+013"},
      {1.2345678901234e13, "1.234567890123e+013"},
      {9999999999999.99, "1e+013"},
      {0.0001, "0.0001"},
      {0.00001, "1e-005"},
      // Rounding at the thirteenth digit.
      {1.005, "1.005"},
      {2.675, "2.675"},
      {10000.005, "10000.005"},
      {1234567890122.5, "1234567890123"},  // an exact tie goes away from zero
      {-1234567890122.5, "-1234567890123"},
      {1.0000000000045, "1.000000000005"},  // the double lies below the tie, its 17 digits do not
      {1.0000000000095, "1.00000000001"},
      {0.99999999999995, "1"},
      {-0.99999999999995, "-1"},
      {999999999999.96, "1000000000000"},
      {999999999999.95, "999999999999.9"},  // its double is ...949951..., the tie lies above it
      {9999999999999.5, "1e+013"},
      {9999999999999.4, "9999999999999"},
      // The two forms and the exponent.
      {-0.00001, "-1e-005"},
      {0.000123, "0.000123"},
      {0.00012345678901234, "0.0001234567890123"},
      {1.5e-10, "1.5e-010"},
      {1e100, "1e+100"},
      {1e308, "1e+308"},
      {-1e308, "-1e+308"},
      {std::numeric_limits<double>::max(), "1.797693134862e+308"},
      {4.9406564584124654e-324, "4.940656458412e-324"},
      {2.2250738585072014e-308, "2.225073858507e-308"},
      {-0.0, "0"},
      {0.5, "0.5"},
      {100, "100"},
      {1e12, "1000000000000"},
      // Beyond the doubles.
      {kInf, "inf"},
      {-kInf, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToText(c.number), c.text) << "number: " << c.number;
  }
}

TEST(ToText, ReadsBackToItself) {
  const double numbers[] = {0.1 + 0.2, 1.0 / 3, -2.0 / 3, 1e-5, 123456.789, 9999999999999.99,
                            1e300, 5e-324, 1234567890122.5, -7.77e-7};
  for (double x : numbers) {
    const Text shown = ToText(x);
    EXPECT_EQ(ToText(ToNumber(shown)), shown) << shown;
  }
}

// A decimal comma in the process locale changes neither conversion.
TEST(Conversions, IgnoreTheProcessLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8")) {
    GTEST_SKIP() << "no de_DE locale here (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
  }
  char check[16];
  std::snprintf(check, sizeof check, "%.1f", 1.5);
  const Text comma = check;
  const double number = ToNumber("1234.5");
  const double withComma = ToNumber("1234,5");
  const Text text = ToText(1234.5);
  const Text exponent = ToText(1.5e-7);
  std::setlocale(LC_ALL, saved.c_str());

  EXPECT_EQ(comma, "1,5");  // the locale really is in force
  EXPECT_EQ(number, 1234.5);
  EXPECT_EQ(withComma, 1234);
  EXPECT_EQ(text, "1234.5");
  EXPECT_EQ(exponent, "1.5e-007");
}

struct IntegerCase {
  Text text;
  int value;
};

TEST(ToInteger, LeadingIntegerOfThePortText) {
  const IntegerCase cases[] = {
      {"", 0},
      {"３３３３"_gbk, 3333},
      {"\xA3\xB3\xA3\xB3\xA3\xB3\xA3\xB3", 3333},
      {"3333 abc", 3333},
      {"3306", 3306},
      {"  \t3306", 3306},
      {"　3306"_gbk, 3306},
      {"+12", 12},
      {"-12", -12},
      {"－１２"_gbk, -12},
      {"12.9", 12},
      {"1e3", 1},
      {"abc", 0},
      {"-", 0},
      {"+ 1", 0},
      {"0x1F", 0},
      {"33\xA3", 33},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"99999999999999999999999", INT_MAX},
      {"-99999999999999999999999", INT_MIN},
      {std::string(1000, '9'), INT_MAX},
      {"000000000000000000000000000000003333", 3333},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToInteger(c.text), c.value) << "text: " << Hex(c.text);
  }
}

}  // namespace
