#include "desk/clear_row.h"

#include "platform/units/units.h"
#include "quote/recalculate.h"

namespace desk {

void ClearPartRow(const MainUnits& m, const PartCategory& category) {
  category.model->setCaption({});
  category.price->setCaption({});
  category.warranty->setCaption({});
  // Raises ContentChanged, which already recomputes with the emptied labels;
  // the call below gives the same texts.
  category.retail->setContent({});
  quote::RecalculateTotals(m);
}

}  // namespace desk
