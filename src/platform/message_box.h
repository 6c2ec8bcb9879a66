#pragma once
// Message boxes.
#include "platform/text.h"

// Style 0, the only one the desk shows: the OK button only and no icon.
inline constexpr int kMessageBoxOk = 0;

// Shows `text` under `caption` ("信息：" when the caption is empty) and returns
// when the user has closed the box. Modal for the whole program: no window of
// the desk takes input while it is open. Any style is shown as style 0.
void ShowMessageBox(const Text& text, int style = kMessageBoxOk, const Text& caption = {});
