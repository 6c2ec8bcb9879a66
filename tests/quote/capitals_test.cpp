/*
 * Checks how yuan amounts are spelled in Chinese capitals, against tables of amounts and expected
 * texts. The tables hold UTF-8 so that they can be read here; ExpectCases turns the wanted text
 * into GBK and compares it byte for byte with what AmountInCapitals returns. The last test states
 * its bytes in hex, so an error in that conversion cannot hide one in the wording.
 */
#include "quote/capitals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/test_support.h"

namespace {

using quote::AmountInCapitals;
using testsupport::Hex;

struct CapitalsCase {
  double yuan;
  const char* utf8;
};

void ExpectCases(const CapitalsCase* begin, const CapitalsCase* end) {
  for (const CapitalsCase* c = begin; c != end; ++c) {
    const Text expected = text::FromUtf8(c->utf8);
    const Text got = AmountInCapitals(c->yuan);
    // Compared as hex so that a mismatch shows the exact GBK bytes; the message adds both texts in
    // UTF-8.
    EXPECT_EQ(Hex(got), Hex(expected))
        << c->yuan << ": got " << text::ToUtf8(got) << ", want " << c->utf8;
  }
}

// A run of zeros between two written digits gives one 零, however long: 10.05 has the digits 1 0 0
// 5 and reads 壹拾元零伍分. 整 closes an amount whose fen digit is 0.
TEST(AmountInCapitals, ExamplesTable) {
  const CapitalsCase cases[] = {
      {0, "零"},
      {0.004, "零"},
      {-0.001, "零"},
      {0.005, "壹分"},
      {0.5, "伍角整"},
      {0.995, "壹元整"},
      {1, "壹元整"},
      {1.005, "壹元零壹分"},
      {2.675, "贰元陆角捌分"},
      {10.05, "壹拾元零伍分"},
      {10.5, "壹拾元零伍角整"},
      {100.5, "壹佰元零伍角整"},
      {101, "壹佰零壹元整"},
      {1010, "壹仟零壹拾元整"},
      {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
      {10000.005, "壹万元整"},
      {20500, "贰万零伍佰元整"},
      {1e5 + 1, "壹拾万零壹元整"},
      {105000, "壹拾万零伍仟元整"},
      {2e6 + 1.5, "贰佰万零壹元伍角整"},
      {1e8 + 1e4, "壹亿零壹万元整"},
      {1.01e8, "壹亿零壹佰万元整"},
      {1.001e9, "壹拾亿零壹佰万元整"},
      {1e12 + 1, "壹万亿零壹元整"},
      {9999999999999.99, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
      {1e13, "溢出"},
      {-1234.56, "负壹仟贰佰叁拾肆元伍角陆分"},
      {-0.5, "负伍角整"},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

// A group mark needs a nonzero digit in its group: 1e8 has none among the 万 places and gets no 万,
// while 1e12 still ends its upper group with 亿.
TEST(AmountInCapitals, PlacesGroupMarksAndZeros) {
  const CapitalsCase cases[] = {
      {0.01, "壹分"},
      {0.1, "壹角整"},
      {0.15, "壹角伍分"},
      {0.05, "伍分"},
      {10, "壹拾元整"},  // 元 also when the yuan digit is 0
      {1e4, "壹万元整"},
      {1e5, "壹拾万元整"},
      {1e6, "壹佰万元整"},
      {1e7, "壹仟万元整"},
      {1e8, "壹亿元整"},
      {1e9, "壹拾亿元整"},
      {1e12, "壹万亿元整"},
      {11e4, "壹拾壹万元整"},  // a digit at place 6 carries 万 itself, once
      {1.1e9, "壹拾壹亿元整"},
      {1000001, "壹佰万零壹元整"},
      {100010000, "壹亿零壹万元整"},
      {1e12 + 1e8, "壹万零壹亿元整"},  // a digit at place 10 carries 亿 itself
      {1e12 + 1e7, "壹万亿零壹仟万元整"},
      {1001.01, "壹仟零壹元零壹分"},
      {1000.1, "壹仟元零壹角整"},
      {123456789012.34, "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元叁角肆分"},
      {-10, "负壹拾元整"},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

// Halves go away from zero, so -0.005 becomes one fen. In the last row the product with 100 ends
// in about .4 and stays at 999999999999999 fen, just under the limit.
TEST(AmountInCapitals, RoundingOnTheDouble) {
  const CapitalsCase cases[] = {
      {1.005, "壹元零壹分"},          // just below the half, within the addend
      {2.675, "贰元陆角捌分"},        // its product with 100 is the half itself
      {10000.005, "壹万元整"},        // too far below the half for the addend
      {0.0049999, "零"},
      {-0.0049, "零"},               // rounds to 0 fen: no 负
      {-0.005, "负壹分"},
      {9999999999999.994, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

// NaN fails every ordered comparison, so a bare "too large" check would not catch it; its row
// holds that case.
TEST(AmountInCapitals, OverflowAndValuesBeyondTheDoubles) {
  const double inf = std::numeric_limits<double>::infinity();
  const CapitalsCase cases[] = {
      {9999999999999.997, "溢出"},  // rounds to 10^15 fen
      {1e13, "溢出"},
      {-1e13, "溢出"},              // whatever the sign
      {-9999999999999.997, "溢出"},
      {1e300, "溢出"},
      {std::numeric_limits<double>::max(), "溢出"},
      {inf, "溢出"},
      {-inf, "溢出"},
      {std::numeric_limits<double>::quiet_NaN(), "溢出"},
      {-0.0, "零"},                 // a negative zero is not negative
      {std::numeric_limits<double>::denorm_min(), "零"},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST(AmountInCapitals, RawBytes) {
  EXPECT_EQ(Hex(AmountInCapitals(0)), "C1 E3");
  EXPECT_EQ(Hex(AmountInCapitals(1e13)), "D2 E7 B3 F6");
  EXPECT_EQ(Hex(AmountInCapitals(1.005)), "D2 BC D4 AA C1 E3 D2 BC B7 D6");
  EXPECT_EQ(Hex(AmountInCapitals(-0.5)), "B8 BA CE E9 BD C7 D5 FB");
}

}  // namespace
