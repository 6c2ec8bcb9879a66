#pragma once
// Taking a part out of the quotation.
#include "desk/main_units.h"

namespace desk {

// DoubleClicked of a model label: empties the row's model, channel price,
// warranty and retail price (its quantity stays) and recomputes the totals.
void ClearPartRow(const MainUnits& m, const PartCategory& category);

}  // namespace desk
