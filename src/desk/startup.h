#pragma once
// Start-up of the main window.
#include "desk/main_units.h"

namespace desk {

// Created of the main window: shows the welcome text, starts the start-up
// loads without waiting for them, sets the title and takes the copies of the
// welcome text and the title that the information window uses.
void OnMainWindowCreated(const MainUnits& m);

}  // namespace desk
