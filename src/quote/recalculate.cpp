#include "quote/recalculate.h"

#include <array>

#include "platform/units/units.h"
#include "quote/totals.h"

namespace quote {

void RecalculateTotals(const desk::MainUnits& m) {
  // Reading a unit has no effect, so each row is read once and both totals
  // are computed from the same texts.
  std::array<RowTexts, desk::kCategoryCount> rows;
  for (int i = 0; i < desk::kCategoryCount; ++i) {
    const desk::PartCategory& c = m.categories[i];
    rows[i] = {c.quantity->content(), c.price->caption(), c.retail->content()};
  }
  const TotalTexts t = ComputeTotals(rows);
  m.channelTotal->setContent(t.channelTotal);
  m.retailTotal->setContent(t.retailTotal);
  m.profit->setContent(t.profit);
  m.channelCapitals->setCaption(t.channelCapitals);
  m.retailCapitals->setCaption(t.retailCapitals);
}

void OnQuantityChanged(const desk::MainUnits& m) { RecalculateTotals(m); }

void OnRetailPriceChanged(const desk::MainUnits& m) { RecalculateTotals(m); }

}  // namespace quote
