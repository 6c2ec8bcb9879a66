#pragma once
// The catalogue loads the window starts: the start-up lists, a brand choice,
// a platform choice. Each handler returns as soon as its load is started.
#include "desk/main_units.h"

namespace catalogue {

// Step 2 of the main window's start-up: the platform list and the ten
// start-up brand lists, each on a worker thread of its own, in load order.
void StartStartupLoads(const desk::MainUnits& m);

// CurrentRowChanged of a brand list: the member of the category's entry
// (the motherboard member loads by brand and platform).
void OnBrandChanged(const desk::MainUnits& m, const desk::PartCategory& category);

// CurrentRowChanged of 平台列表框.
void OnPlatformChanged(const desk::MainUnits& m);

}  // namespace catalogue
