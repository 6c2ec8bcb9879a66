#pragma once
// The information window of the shop's pages, as data: its template and the
// table of its event bindings.
#include <vector>

#include "platform/loadable_window.h"
#include "platform/template.h"

namespace ui {

WindowTemplate InfoWindowTemplate();

// The handlers of the information window; every closure captures `window`
// by reference, which must outlive every load.
std::vector<Binding> InfoWindowBindings(LoadableWindow& window);

}  // namespace ui
