#pragma once
// The main window of the desk as data: its template (every unit with its
// place, look and start state) and the table of its event bindings.
#include <vector>

#include "desk/main_units.h"
#include "platform/template.h"

namespace ui {

inline constexpr const char* kMainTabControl = desk::kTabControlName;
inline constexpr int kSettingsPage = 13;  // 系统信息, never shown

WindowTemplate MainWindowTemplate();

// The handlers of the main window's units. Every closure captures `m` by
// reference: the caller resolves `m` after BuildWindow and before show(),
// sets its information window, and keeps it alive (at the same address) as
// long as the window.
std::vector<Binding> MainWindowBindings(const desk::MainUnits& m);

}  // namespace ui
