#pragma once
// The totals below the quote table, computed from the units.
#include "desk/main_units.h"

namespace quote {

// Reads the twelve quote rows from their units and writes 合计, 合计1, 利润,
// 金额大写 and 金额大写1 afresh. Keeps no state; the writes start no handler.
void RecalculateTotals(const desk::MainUnits& m);

// ContentChanged of the other eleven quantity boxes and of the twelve
// retail-price boxes: one recalculation each.
void OnQuantityChanged(const desk::MainUnits& m);
void OnRetailPriceChanged(const desk::MainUnits& m);

}  // namespace quote
