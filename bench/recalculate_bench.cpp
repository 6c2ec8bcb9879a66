// One recalculation of the totals on the units of a built main window: the
// cost of every keystroke in a quote box.
#include <benchmark/benchmark.h>

#include "desk/categories.h"
#include "platform/units/units.h"
#include "quote/recalculate.h"
#include "ui/desk_app.h"
#include "ui/quiet_settings.h"

namespace {

void BM_RecalculateTotals(benchmark::State& state) {
  ui::DeskApp app(uitest::QuietSettings());  // not shown: no start-up loads
  const desk::MainUnits& m = app.units();
  // A full quotation: every row with a part and a retail price.
  for (int k = 0; k < desk::kCategoryCount; ++k) {
    const desk::PartCategory& row = m.categories[k];
    row.price->setCaption(std::to_string(199 + 37 * k) + ".5");
    row.quantity->setContent(k % 3 == 0 ? "2" : "1");
    row.retail->setContent(std::to_string(239 + 41 * k));
  }
  for (auto _ : state) quote::RecalculateTotals(m);
}
BENCHMARK(BM_RecalculateTotals)->Unit(benchmark::kMicrosecond);

}  // namespace
