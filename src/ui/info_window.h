#pragma once
// The information window of the shop's pages, as data.
#include "platform/template.h"

namespace ui {

WindowTemplate InfoWindowTemplate();

}  // namespace ui
