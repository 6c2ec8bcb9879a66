#pragma once
// The settings of the run. The six box-held fields live in their boxes on the
// settings page and are read from there at each use; webHost and footerLines
// have no unit and are kept here for the handlers that need them.
#include "desk/settings.h"

namespace desk {

// Set once by the desk's start, before the main window is built (UI thread).
void SetConfiguration(DeskSettings settings);

// The settings given at start; the built-in values before SetConfiguration.
const DeskSettings& Configuration();

}  // namespace desk
