// The copied quotation and the quotation file, byte for byte.
#include "quote/quotation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

using quote::PriceSource;
using quote::QuotationFile;
using quote::QuotationText;
using quote::QuoteRows;
using testsupport::CrLfLines;
using testsupport::FromHex;
using testsupport::Hex;

// The labels as GBK bytes, in table order.
const char* const kLabelHex[desk::kCategoryCount] = {
    "D6 F7 20 20 B0 E5 A3 BA", "43 20 50 20 55 20 A3 BA", "D3 B2 20 20 C5 CC A3 BA", "C4 DA 20 20 B4 E6 A3 BA",
    "CF D4 20 20 BF A8 A3 BA", "B9 E2 20 20 C7 FD A3 BA", "BB FA 20 20 CF E4 A3 BA", "B5 E7 20 20 D4 B4 A3 BA",
    "CF D4 CA BE C6 F7 A3 BA", "BC FC 20 20 CA F3 A3 BA", "C9 A2 C8 C8 C6 F7 A3 BA", "D2 F4 20 20 CF E4 A3 BA",
};
// Built from the hex table above and not from quote::kQuoteLineLabels, so a wrong label in the
// tested table cannot slip into the expected lines too.
std::string Label(int category) { return FromHex(kLabelHex[category]); }

const std::string kCopyTotal = FromHex("D2 D4 C9 CF C7 E5 B5 A5 D7 DC BC DB A3 BA");        // 以上清单总价：
const std::string kFileTotal = FromHex("D2 D4 C9 CF BC DB B8 F1 BA CF BC C6 A3 BA A3 A4");  // 以上价格合计：￥
const std::string kNoTax = FromHex("B8 C3 B1 A8 BC DB B2 BB BA AC CB B0");                  // 该报价不含税
// QuotationFile adds the line end to each footer line, so none of these carries its own.
const std::vector<Text> kFooter = {"Quovra"_gbk, "电话 0571-88886666"_gbk, "传真 0571-88887777"_gbk,
                                   "http://127.0.0.1"_gbk, "杭州市文三路 1 号"_gbk};


// Quantity "1" with all other texts empty is the state the window opens with, which is why rows
// without a part still print "1X " or "1*".
QuoteRows StartRows() {
  QuoteRows rows;
  for (auto& row : rows) row.quantity = "1";
  return rows;
}

// The window of the worked examples: a motherboard and two CPUs chosen.
QuoteRows WorkedExample() {
  // The fields run quantity, channel price, retail price, warranty, model. The two prices differ
  // in both rows, so picking the wrong source shows up in the output.
  QuoteRows rows = StartRows();
  rows[desk::kZb] = {"1", "560", "620", "3年"_gbk, "Zelmar ZM-7 Pro"};
  rows[desk::kCpu] = {"2", "690", "750", "1年"_gbk, "Kestrel K4 3.1G"};
  return rows;
}

// Two-character names are padded with two spaces between the characters and CPU with single
// spaces, so the models line up behind labels of equal width.
TEST(QuoteLineLabels, EightGbkBytesEndingInTheFullWidthColon) {
  for (int k = 0; k < desk::kCategoryCount; ++k) {
    SCOPED_TRACE(desk::kCategories[k].code);
    EXPECT_EQ(Hex(std::string(quote::kQuoteLineLabels[k])), kLabelHex[k]);
  }
}

// One price source with its total and the two filled lines, as the copied text and the file lay
// them out.
struct Example {
  PriceSource price;
  const char* total;
  std::string copyLine1, copyLine2;  // all other rows are empty
  std::string fileLine1, fileLine2;
};

// The totals are 560 + 2 x 690 = 1940 and 620 + 2 x 750 = 2120. One line of each layout is spelled
// out in hex down to the tab and line end, so it does not lean on Label or on the GBK literals.
const Example kExamples[] = {
    {PriceSource::Channel, "1940",
     FromHex("D6 F7 20 20 B0 E5 A3 BA 31 58 20 35 36 30 09 5A 65 6C 6D 61 72 20 5A 4D 2D 37 20 50 72 6F 0D 0A"),
     Label(desk::kCpu) + "2X 690\tKestrel K4 3.1G\r\n",
     "1*560\t" + "3年"_gbk + "\t" + Label(desk::kZb) + "Zelmar ZM-7 Pro\r\n",
     "2*690\t" + "1年"_gbk + "\t" + Label(desk::kCpu) + "Kestrel K4 3.1G\r\n"},
    {PriceSource::Retail, "2120", Label(desk::kZb) + "1X 620\tZelmar ZM-7 Pro\r\n",
     Label(desk::kCpu) + "2X 750\tKestrel K4 3.1G\r\n",
     FromHex("31 2A 36 32 30 09 33 C4 EA 09 D6 F7 20 20 B0 E5 A3 BA 5A 65 6C 6D 61 72 20 5A 4D 2D 37 20 50 72 6F 0D 0A"),
     "2*750\t" + "1年"_gbk + "\t" + Label(desk::kCpu) + "Kestrel K4 3.1G\r\n"},
};

TEST(QuotationText, WorkedExamplesByteForByte) {
  for (const Example& e : kExamples) {
    SCOPED_TRACE(e.total);
    // CrLfLines keeps the 0D 0A on its pieces and returns the unterminated rest as the last one,
    // so line ends are part of the comparisons below.
    const std::vector<std::string> lines = CrLfLines(QuotationText(WorkedExample(), e.price, e.total));
    // Twelve rows and the total; ASSERT because the indexing below needs all of them.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(Hex(lines[0]), Hex(e.copyLine1));
    EXPECT_EQ(Hex(lines[1]), Hex(e.copyLine2));
    EXPECT_EQ(Hex(lines[2]), "D3 B2 20 20 C5 CC A3 BA 31 58 20 09 0D 0A");
    // 8 label bytes, 3 for "1X ", 3 for the price, a tab, 15 for the model and 2 for the line end
    // make 32.
    EXPECT_EQ(lines[0].size(), 32u);
    EXPECT_EQ(lines[2].size(), 14u);
    // Table order: the cooler before the speakers.
    for (int k = desk::kYp; k < desk::kCategoryCount; ++k) EXPECT_EQ(Hex(lines[k]), Hex(Label(k) + "1X \t\r\n")) << k;
    EXPECT_EQ(Hex(lines[12]), Hex(kCopyTotal + e.total));  // no line end after the total
  }
}

TEST(QuotationFile, WorkedExamplesByteForByte) {
  for (const Example& e : kExamples) {
    SCOPED_TRACE(e.total);
    const std::string file = QuotationFile(WorkedExample(), e.price, e.total, kFooter);
    const std::vector<std::string> lines = CrLfLines(file);
    // Twelve rows, the total between two hyphen lines, five footer lines and the closing hyphens:
    // 12 + 3 + 5 + 1 = 21.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(Hex(lines[0]), Hex(e.fileLine1));
    EXPECT_EQ(Hex(lines[1]), Hex(e.fileLine2));
    EXPECT_EQ(Hex(lines[2]), "31 2A 09 09 D3 B2 20 20 C5 CC A3 BA 0D 0A");
    // 5 bytes for "1*560", a tab, 3 for the warranty (年 takes two), a tab, 8 for the label, 15 for
    // the model and 2 for the line end make 35.
    EXPECT_EQ(lines[0].size(), 35u);
    EXPECT_EQ(lines[2].size(), 14u);
    EXPECT_EQ(lines[13].size(), 34u);
    // Save order: the speakers before the cooler.
    const int saveOrder[] = {desk::kNc, desk::kXk, desk::kGq, desk::kJx, desk::kDy, desk::kXsq, desk::kJs,
                             desk::kYx, desk::kSrq};
    for (int n = 0; n < 9; ++n) EXPECT_EQ(Hex(lines[3 + n]), Hex("1*\t\t" + Label(saveOrder[n]) + "\r\n")) << n;
    EXPECT_EQ(lines[12], std::string(33, '-') + "\r\n");
    EXPECT_EQ(Hex(lines[13]), Hex(kFileTotal + e.total + kNoTax + "\r\n"));
    EXPECT_EQ(lines[14], std::string(33, '-') + "\r\n");
    for (int n = 0; n < 5; ++n) EXPECT_EQ(lines[15 + n], kFooter[n] + "\r\n");
    EXPECT_EQ(lines[20], std::string(60, '-'));  // the file's last byte is the sixtieth hyphen
    // EF BB BF is the UTF-8 byte order mark, which would be wrong in front of GBK text.
    EXPECT_NE(file.substr(0, 3), "\xEF\xBB\xBF");
  }
  // The total line as the retail example gives it.
  EXPECT_EQ(Hex(CrLfLines(QuotationFile(WorkedExample(), PriceSource::Retail, "2120", kFooter))[13]),
            "D2 D4 C9 CF BC DB B8 F1 BA CF BC C6 A3 BA A3 A4 32 31 32 30 B8 C3 B1 A8 BC DB B2 BB BA AC CB B0 0D 0A");
}

// The total box's text as it stands: empty right after start-up, 0 once the
// totals of an empty table have been computed.
TEST(Quotation, EmptyTableRightAfterStartUpAndAfterTheFirstTotals) {
  for (const char* total : {"", "0"}) {
    SCOPED_TRACE(total);
    for (PriceSource price : {PriceSource::Channel, PriceSource::Retail}) {
      const std::vector<std::string> copy = CrLfLines(QuotationText(StartRows(), price, total));
      ASSERT_EQ(copy.size(), 13u);
      for (int k = 0; k < desk::kCategoryCount; ++k) EXPECT_EQ(Hex(copy[k]), Hex(Label(k) + "1X \t\r\n"));
      EXPECT_EQ(Hex(copy[12]), Hex(kCopyTotal + total));  // ends with the colon A3 BA when empty

      // With an empty footer list the closing hyphens follow the totals block directly, with no
      // blank line between: 12 + 3 + 1 = 16.
      const std::vector<std::string> file = CrLfLines(QuotationFile(StartRows(), price, total, {}));
      ASSERT_EQ(file.size(), 16u);  // no footer lines configured
      EXPECT_EQ(Hex(file[13]), Hex(kFileTotal + total + kNoTax + "\r\n"));
      EXPECT_EQ(file[15], std::string(60, '-'));
    }
  }
}

// Nothing is converted, trimmed or escaped: each piece lands as the unit holds it.
TEST(Quotation, PiecesAreCopiedUnchanged) {
  // Far longer than an ordinary model name, so a fixed-size line buffer or a cut at some width
  // would show.
  const std::string longModel(600, 'M');
  const struct {
    const char* name;
    Text quantity, retail, warranty, model;
  } cases[] = {
      {"decimal quantity", "2.50", "100", "", "A"},
      {"full-width digits", "２"_gbk, "１２．５"_gbk, "", "A"},
      {"thousands comma", "1", "1,450", "", "A"},
      {"emptied quantity", "", "100", "", "A"},
      {"tab and line break in a model", "1", "", "", "A\tB\r\nC\n"},
      {"warranty with a tab", "1", "", "3\t年"_gbk, "A"},
      {"long model", "1", "", "", longModel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuoteRows rows = StartRows();
    // The channel price 999 is a decoy: with the retail source it must not appear, not even where
    // the retail price is empty.
    rows[desk::kSrq] = {c.quantity, "999", c.retail, c.warranty, c.model};
    const std::string copy = QuotationText(rows, PriceSource::Retail, "1,450.00");
    const std::string line = Label(desk::kSrq) + c.quantity + "X " + c.retail + "\t" + c.model + "\r\n";
    // Searched as a substring and not split into lines, because one model contains a line break
    // itself. The neighbours on both sides pin the cooler's place in table order.
    EXPECT_NE(copy.find(Label(desk::kJs) + "1X \t\r\n" + line + Label(desk::kYx)), std::string::npos) << Hex(copy);
    EXPECT_EQ(copy.substr(copy.size() - 8), "1,450.00");

    const std::string file = QuotationFile(rows, PriceSource::Retail, "1,450.00", {});
    // Here the warranty comes before the label, and in save order the row is the last one, between
    // the speakers and the hyphens.
    const std::string fileLine = c.quantity + "*" + c.retail + "\t" + c.warranty + "\t" + Label(desk::kSrq) + c.model;
    EXPECT_NE(file.find(Label(desk::kYx) + "\r\n" + fileLine + "\r\n" + std::string(33, '-')), std::string::npos);
    EXPECT_NE(file.find(kFileTotal + "1,450.00" + kNoTax), std::string::npos);
  }
}

}  // namespace
