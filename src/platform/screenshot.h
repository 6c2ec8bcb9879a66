#pragma once
// A picture of a window as a person sees it, web views included.
#include <string>

namespace ui {
class Window;
}

// Waits (bounded) until the window's web views have finished loading and
// painted, grabs the window's client area and writes it as a PNG file.
// False when the window is not shown or the file cannot be written.
bool SaveWindowPng(const ui::Window& window, const std::string& path);
