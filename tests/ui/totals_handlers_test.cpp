// The totals as the seller sees them while typing into the quote table, and
// clearing a row by double-clicking its model.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "desk/categories.h"
#include "desk/clear_row.h"
#include "quote/recalculate.h"
#include "support/test_support.h"
#include "ui/desk_fixture.h"

namespace {

using testsupport::Hex;

class Totals : public uitest::DeskTest {
 protected:
  // One reading of the five outputs. PrintTo is a friend so GoogleTest finds it by
  // argument-dependent lookup, and it prints the capitals as hex because they are GBK bytes that a
  // UTF-8 log would garble.
  struct Shown {
    Text channel, retail, profit, channelCapitals, retailCapitals;
    bool operator==(const Shown&) const = default;
    friend void PrintTo(const Shown& s, std::ostream* os) {
      *os << "{" << s.channel << ", " << s.retail << ", " << s.profit << ", " << Hex(s.channelCapitals) << ", "
          << Hex(s.retailCapitals) << "}";
    }
  };
  // Reads the units afresh on each call, so a result goes stale after the next write to a box.
  Shown shown() const {
    return {m().channelTotal->content(), m().retailTotal->content(), m().profit->content(),
            m().channelCapitals->caption(), m().retailCapitals->caption()};
  }
};

// One row of the quote table. The prices are for a single unit: quantity 2 at channel price 560
// adds 1120 to the channel total.
struct Entry {
  int category;
  const char* quantity;  // UTF-8, as typed
  const char* channel;
  const char* retail;
};

// The rows of a case are filled together and summed. Expected texts are UTF-8 here and converted
// before comparing; profit is retail total minus channel total, so it is negative when no retail
// price is given.
struct Case {
  const char* name;
  std::vector<Entry> rows;
  const char* channel;
  const char* retail;
  const char* profit;
  const char* channelCapitals;
  const char* retailCapitals;
};

// The price label is written first (labels raise nothing); the box writes
// that follow recompute through their handlers.
TEST_F(Totals, RecomputeFromTheShownTexts) {
  using desk::kCpu;
  using desk::kSrq;
  using desk::kYx;
  using desk::kZb;
  // The profit comes from the totals as displayed: 3 x 33.3 need not be exactly 99.9 in binary
  // floating point, yet both totals show 99.9 and the profit must be a plain 0. A quantity counts
  // by its leading number, so "2台" is 2, while "abc" and an empty box count as 0. 10000 x
  // 1000000000 gives 1e+013, with a three-digit exponent, and the capitals then read 溢出.
  const Case cases[] = {
      {"one row", {{kZb, "2", "560", "650"}}, "1120", "1300", "180", "壹仟壹佰贰拾元整", "壹仟叁佰元整"},
      {"negative quantity", {{kZb, "-1", "560", ""}}, "-560", "0", "560", "负伍佰陆拾元整", "零"},
      {"profit of the shown totals", {{kZb, "3", "33.3", ""}, {kCpu, "1", "", "99.9"}}, "99.9", "99.9", "0",
       "玖拾玖元玖角整", "玖拾玖元玖角整"},
      {"full-width quantity", {{kZb, "２", "560", ""}}, "1120", "0", "-1120", "壹仟壹佰贰拾元整", "零"},
      {"quantity with a unit", {{kZb, "2台", "560", ""}}, "1120", "0", "-1120", "壹仟壹佰贰拾元整", "零"},
      {"quantity in exponent form", {{kZb, "2e0", "560", ""}}, "1120", "0", "-1120", "壹仟壹佰贰拾元整", "零"},
      {"quantity that is no number", {{kZb, "abc", "560", "650"}}, "0", "0", "0", "零", "零"},
      {"emptied quantity", {{kZb, "", "560", "650"}}, "0", "0", "0", "零", "零"},
      {"fractional quantity", {{kCpu, "1.5", "100", "120"}}, "150", "180", "30", "壹佰伍拾元整", "壹佰捌拾元整"},
      {"last two rows", {{kSrq, "2", "0.5", ""}, {kYx, "1", "100", "120"}}, "101", "120", "19", "壹佰零壹元整",
       "壹佰贰拾元整"},
      {"beyond the capitals", {{kZb, "10000", "1000000000", ""}}, "1e+013", "0", "-1e+013", "溢出", "零"},
      {"below a fen", {{kZb, "1", "0.004", ""}}, "0.004", "0", "-0.004", "零", "零"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Entry& e : c.rows) {
      row(e.category).price->setCaption(text::FromUtf8(e.channel));
      // Must recompute even if the text stays the same: the last case writes "1" over "1" and an
      // empty retail over an empty one, yet expects the new price 0.004 in the total.
      row(e.category).quantity->setContent(text::FromUtf8(e.quantity));
      row(e.category).retail->setContent(text::FromUtf8(e.retail));
    }
    const Shown expected{text::FromUtf8(c.channel), text::FromUtf8(c.retail), text::FromUtf8(c.profit),
                         text::FromUtf8(c.channelCapitals), text::FromUtf8(c.retailCapitals)};
    // Compared field by field so a failure names the output that differs.
    EXPECT_EQ(shown().channel, expected.channel);
    EXPECT_EQ(shown().retail, expected.retail);
    EXPECT_EQ(shown().profit, expected.profit);
    EXPECT_EQ(Hex(shown().channelCapitals), Hex(expected.channelCapitals));
    EXPECT_EQ(Hex(shown().retailCapitals), Hex(expected.retailCapitals));
    // Back to the start state for the next case.
    for (const Entry& e : c.rows) {
      // The label goes first here too, so the box writes below recompute without the old price. A
      // row left filled would be added into the totals of the next case.
      row(e.category).price->setCaption({});
      row(e.category).quantity->setContent("1");
      row(e.category).retail->setContent({});
    }
  }
}

TEST_F(Totals, FirstRunWithNothingChosenShowsZero) {
  // Called directly because no box has been written yet, so no handler has run.
  quote::RecalculateTotals(m());
  EXPECT_EQ(shown(), (Shown{"0", "0", "0", "零"_gbk, "零"_gbk}));
  // Spells out the GBK bytes of 零, so the check does not rest on the _gbk conversion alone.
  EXPECT_EQ(Hex(shown().channelCapitals), "C1 E3");
}

// Each of the 24 boxes recomputes when written, for its own row.
TEST_F(Totals, EveryQuantityAndRetailBoxRecomputes) {
  for (int k = 0; k < desk::kCategoryCount; ++k) {
    SCOPED_TRACE(desk::kCategories[k].code);
    const desk::PartCategory& r = row(k);
    r.price->setCaption("7");
    r.quantity->setContent("3");
    // Checked before the retail box is written, so 3 x 7 = 21 can only come from the quantity
    // box's own handler.
    EXPECT_EQ(m().channelTotal->content(), "21");
    r.retail->setContent("5");
    EXPECT_EQ(m().retailTotal->content(), "15");
    // 3 x 5 = 15 retail minus 21 channel.
    EXPECT_EQ(m().profit->content(), "-6");
    r.price->setCaption({});
    r.retail->setContent({});
    r.quantity->setContent("1");
    // Zero totals also show that this row leaves nothing behind for the next one.
    EXPECT_EQ(m().channelTotal->content(), "0");
    EXPECT_EQ(m().retailTotal->content(), "0");
  }
}

// Observes 合计1 after each change of a retail box while the seller types.
std::vector<Text> RetailTotalsWhileTyping(const desk::MainUnits& m, units::EditBox& box, const std::string& keys) {
  std::vector<Text> seen;
  // Keeps the handler already bound, so the wrapper can run it first and then read a total that is
  // up to date.
  units::Event bound = box.ContentChanged;
  box.ContentChanged = [&] {
    bound();
    seen.push_back(m.retailTotal->content());
  };
  box.typeText(keys);
  // The wrapper refers to locals of this function, so it has to be taken off before returning; a
  // later change of the box would otherwise use dead references.
  box.ContentChanged = bound;
  return seen;
}

TEST_F(Totals, TypingRecomputesAtEveryKey) {
  app_->show();  // a person types only into a shown window
  // "12." in the middle of typing still counts as 12, hence the repeated entry.
  EXPECT_EQ(RetailTotalsWhileTyping(m(), *row(desk::kZb).retail, "12.5"),
            (std::vector<Text>{"1", "12", "12", "12.5"}));
  EXPECT_EQ(row(desk::kZb).retail->content(), "12.5");
  // Full-width digits and point count as their ASCII forms.
  EXPECT_EQ(RetailTotalsWhileTyping(m(), *row(desk::kDy).retail, "１２．５"),
            (std::vector<Text>{"13.5", "24.5", "24.5", "25"}));
  // The box keeps the full-width characters as typed, two GBK bytes each; only the calculation
  // treats them as ASCII.
  EXPECT_EQ(Hex(row(desk::kDy).retail->content()), "A3 B1 A3 B2 A3 AE A3 B5");
  EXPECT_EQ(m().retailCapitals->caption(), "贰拾伍元整"_gbk);
}

class ClearRow : public Totals {
 protected:
  // Labels are written before the boxes, whose handlers then see the new price. All the text
  // parameters have the same type, so swapped arguments compile without complaint; note that
  // quantity comes before price.
  void fill(int category, const char* quantity, const char* price, const char* retail, const char* model,
            const char* warranty) {
    const desk::PartCategory& r = row(category);
    r.model->setCaption(text::FromUtf8(model));
    r.price->setCaption(text::FromUtf8(price));
    r.warranty->setCaption(text::FromUtf8(warranty));
    r.quantity->setContent(text::FromUtf8(quantity));
    r.retail->setContent(text::FromUtf8(retail));
  }
};

TEST_F(ClearRow, EmptiesTheRowKeepsItsQuantityAndLeavesEverythingElse) {
  fill(desk::kZb, "2", "560", "650", "华硕 P8H61-M", "三年");
  fill(desk::kCpu, "1", "300", "350", "i3-2100", "一年");
  row(desk::kZb).picture->setPicture(testsupport::EncodedImage(20, 10, Qt::red, "BMP"));
  ASSERT_TRUE(row(desk::kZb).picture->hasPicture());
  m().motherboardHint->setCaption("支持集显"_gbk);
  // 2 x 560 + 1 x 300.
  ASSERT_EQ(m().channelTotal->content(), "1420");

  desk::ClearPartRow(m(), row(desk::kZb));
  const desk::PartCategory& zb = row(desk::kZb);
  EXPECT_EQ(zb.model->caption(), "");
  EXPECT_EQ(zb.price->caption(), "");
  EXPECT_EQ(zb.warranty->caption(), "");
  EXPECT_EQ(zb.retail->content(), "");
  EXPECT_EQ(zb.quantity->content(), "2");
  EXPECT_TRUE(zb.picture->hasPicture());
  EXPECT_EQ(m().motherboardHint->caption(), "支持集显"_gbk);
  const desk::PartCategory& cpu = row(desk::kCpu);
  EXPECT_EQ(cpu.model->caption(), "i3-2100");
  EXPECT_EQ(cpu.price->caption(), "300");
  EXPECT_EQ(cpu.warranty->caption(), "一年"_gbk);
  EXPECT_EQ(cpu.retail->content(), "350");
  // Only the second row still counts: 300 channel, 350 retail, 50 profit. The kept quantity 2 adds
  // nothing without prices.
  EXPECT_EQ(shown(), (Shown{"300", "350", "50", "叁佰元整"_gbk, "叁佰伍拾元整"_gbk}));

  desk::ClearPartRow(m(), cpu);
  EXPECT_EQ(shown(), (Shown{"0", "0", "0", "零"_gbk, "零"_gbk}));
  EXPECT_EQ(cpu.quantity->content(), "1");
}

TEST_F(ClearRow, ARowWithoutAPartLosesItsRetailPrice) {
  // The row has no model or channel price, so the retail text alone, times the starting quantity
  // 1, makes up the total.
  row(desk::kYp).retail->setContent("99");
  ASSERT_EQ(m().retailTotal->content(), "99");
  desk::ClearPartRow(m(), row(desk::kYp));
  EXPECT_EQ(row(desk::kYp).retail->content(), "");
  EXPECT_EQ(shown(), (Shown{"0", "0", "0", "零"_gbk, "零"_gbk}));
}

// Emptying the retail box recomputes within the write, already without the
// row's channel price.
TEST_F(ClearRow, TheRecomputationInsideTheWriteSeesTheEmptiedLabels) {
  fill(desk::kZb, "2", "560", "650", "P8H61", "三年");
  units::EditBox& retail = *row(desk::kZb).retail;
  std::vector<Text> channelSeen;
  units::Event bound = retail.ContentChanged;
  retail.ContentChanged = [&] {
    bound();
    channelSeen.push_back(m().channelTotal->content());
  };
  desk::ClearPartRow(m(), row(desk::kZb));
  retail.ContentChanged = bound;
  // Exactly one change is expected, and it already shows 0. If the price label were emptied after
  // the retail box, the entry would be 1120.
  EXPECT_EQ(channelSeen, (std::vector<Text>{"0"}));
  EXPECT_EQ(m().channelTotal->content(), "0");
}

TEST_F(ClearRow, ADoubleClickOnTheModelClearsItsRowOnly) {
  app_->show();
  fill(desk::kXk, "1", "999", "1100", "GTX 560", "三年");
  fill(desk::kNc, "2", "150", "180", "DDR3 4G", "终身");

  // Other units of the row answer no double-click.
  for (units::Unit* other : std::initializer_list<units::Unit*>{
           row(desk::kXk).price, row(desk::kXk).warranty, &w().label("标签b5")}) {
    uitest::DoubleClick(*other);
    EXPECT_EQ(row(desk::kXk).model->caption(), "GTX 560") << other->name();
  }
  // Nothing was cleared: 999 + 2 x 150 = 1299.
  EXPECT_EQ(m().channelTotal->content(), "1299");

  uitest::DoubleClick(*row(desk::kXk).model);
  EXPECT_EQ(row(desk::kXk).model->caption(), "");
  EXPECT_EQ(row(desk::kXk).price->caption(), "");
  EXPECT_EQ(row(desk::kXk).retail->content(), "");
  EXPECT_EQ(row(desk::kNc).model->caption(), "DDR3 4G");
  // What remains is the other row, 2 x 150 = 300 and 2 x 180 = 360.
  EXPECT_EQ(shown(), (Shown{"300", "360", "60", "叁佰元整"_gbk, "叁佰陆拾元整"_gbk}));
}

}  // namespace
