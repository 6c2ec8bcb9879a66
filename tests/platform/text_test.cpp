#include "platform/text.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

using testsupport::Hex;
using text::FromUtf8;
using text::ToUtf8;

// ToUtf8 must give well-formed UTF-8 (a widget would replace anything else
// with U+FFFD and lose the byte) that reads back to the same GBK bytes.
void ExpectRoundTrip(const std::string& gbk) {
  const std::string utf8 = ToUtf8(gbk);
  EXPECT_EQ(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdString(), utf8)
      << "not well-formed UTF-8 from " << Hex(gbk);
  EXPECT_EQ(Hex(FromUtf8(utf8)), Hex(gbk));
}

struct LabelCase {
  Text label;
  const char* bytes;
};

TEST(Text, QuoteLineLabels) {
  const LabelCase cases[] = {
      {"主  板："_gbk, "D6 F7 20 20 B0 E5 A3 BA"}, {"C P U ："_gbk, "43 20 50 20 55 20 A3 BA"},
      {"硬  盘："_gbk, "D3 B2 20 20 C5 CC A3 BA"}, {"内  存："_gbk, "C4 DA 20 20 B4 E6 A3 BA"},
      {"显  卡："_gbk, "CF D4 20 20 BF A8 A3 BA"}, {"光  驱："_gbk, "B9 E2 20 20 C7 FD A3 BA"},
      {"机  箱："_gbk, "BB FA 20 20 CF E4 A3 BA"}, {"电  源："_gbk, "B5 E7 20 20 D4 B4 A3 BA"},
      {"显示器："_gbk, "CF D4 CA BE C6 F7 A3 BA"}, {"键  鼠："_gbk, "BC FC 20 20 CA F3 A3 BA"},
      {"散热器："_gbk, "C9 A2 C8 C8 C6 F7 A3 BA"}, {"音  箱："_gbk, "D2 F4 20 20 CF E4 A3 BA"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(c.label), c.bytes);
    ExpectRoundTrip(c.label);
  }
}

TEST(Text, HintTextsByteCounts) {
  EXPECT_EQ(("该CPU集成了显卡，只要搭配有显卡接口的主板就可使用。如要更好性能，可再搭配独立显卡！"_gbk).size(), 83u);
  EXPECT_EQ(("所选主板集成显卡！不需要独立显卡就可以使用，为了更好性能，您也可以搭配一个独立显卡！"_gbk).size(), 84u);
  EXPECT_EQ(("所选主板有带显卡接口，但没有集成显示核心！需要搭配带显示核心的CPU或者是搭配独立显卡！"_gbk).size(), 85u);
  EXPECT_EQ(("所选主板没有集成显卡，需要搭配独立显卡方可使用！"_gbk).size(), 48u);
  EXPECT_EQ(("以上清单总价："_gbk).size(), 14u);
}

TEST(Text, KnownCharacters) {
  EXPECT_EQ(ToUtf8("\xD6\xF7\xB0\xE5"), "主板");
  EXPECT_EQ(ToUtf8("abc 123"), "abc 123");
  EXPECT_EQ(Hex(FromUtf8("２台")), "A3 B2 CC A8");
  EXPECT_EQ(Hex(FromUtf8("€")), "80");  // code page 936's single byte
  EXPECT_EQ(ToUtf8("\x80"), "€");
  EXPECT_EQ(FromUtf8(""), "");
  EXPECT_EQ(ToUtf8(""), "");
  EXPECT_EQ(Hex(FromUtf8(std::string("a\0b", 3))), "61 00 62");
}

// Bytes that start no GBK character travel as U+F700 + byte.
TEST(Text, InvalidBytesSurviveARoundTrip) {
  const std::string cases[] = {
      "\x81",             // a lead byte as the last byte
      "abc\x81",
      "\xFF",
      "a\xFF" "b",
      "\x81 ",            // a lead byte before a blank
      "\x81\x7F",         // 7F is no trail byte
      "\xA3\xFF",
      "\xFE\xFF\xFE",
      "主\xFF板\x81",
      "\x80\x80\x81",
      "\xA2\xE3",         // GB18030's euro; GBK's is the single byte 80
      "\x81\x30\x81",     // the start of a four-byte form, cut short
      "\x81\x30\x81\x29",
  };
  for (const auto& gbk : cases) ExpectRoundTrip(gbk);
  EXPECT_EQ(ToUtf8("\xFF"), "\xEF\x9F\xBF");  // U+F7FF
  EXPECT_EQ(ToUtf8("\x81"), "\xEF\x9E\x81");  // U+F781
}

TEST(Text, EveryPairOfBytesSurvivesARoundTrip) {
  std::string pair(2, '\0');
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      pair[0] = static_cast<char>(lead);
      pair[1] = static_cast<char>(trail);
      const std::string utf8 = ToUtf8(pair);
      const Text back = FromUtf8(utf8);
      if (back != pair || QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdString() != utf8) {
        ADD_FAILURE() << "pair " << Hex(pair) << " -> " << Hex(utf8) << " -> " << Hex(back);
        return;
      }
    }
  }
}

// Characters outside GBK are written in GB18030 and read back whole.
TEST(Text, CharactersOutsideGbkSurvive) {
  const std::string cases[] = {"😀", "한국어", "主板😀x", "\xF0\x9F\x8F\xB3\xEF\xB8\x8F", "\xF4\x8F\xBF\xBF"};
  for (const auto& utf8 : cases) {
    const Text gbk = FromUtf8(utf8);
    EXPECT_EQ(ToUtf8(gbk), utf8) << Hex(gbk);
    ExpectRoundTrip(gbk);
  }
  EXPECT_EQ(Hex(FromUtf8("😀")), "94 39 FC 36");
}

TEST(Text, EscapesAndInvalidUtf8MapToBytes) {
  EXPECT_EQ(Hex(FromUtf8("\xEF\x9F\xBF")), "FF");  // U+F7FF
  EXPECT_EQ(Hex(FromUtf8("\xEF\x9C\x80")), "00");  // U+F700
  // Bytes that are no UTF-8 are kept as they are.
  EXPECT_EQ(Hex(FromUtf8("a\xC3")), "61 C3");
  EXPECT_EQ(Hex(FromUtf8("\xED\xA0\x80")), "ED A0 80");  // a surrogate
  EXPECT_EQ(Hex(FromUtf8("\xC0\xAF")), "C0 AF");          // overlong
  EXPECT_EQ(Hex(FromUtf8("\xE4\xB8")), "E4 B8");          // cut short
  EXPECT_EQ(Hex(FromUtf8("\xF5\x80\x80\x80")), "F5 80 80 80");
}

TEST(Text, ConvertsOnManyThreadsAtOnce) {
  const Text gbk = "主  板：显示器：散热器😀"_gbk + "\xFF";
  const std::string utf8 = ToUtf8(gbk);
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (ToUtf8(gbk) != utf8 || FromUtf8(utf8) != gbk) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
