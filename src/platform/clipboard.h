#pragma once
// The system clipboard.
#include "platform/text.h"

// Replaces the clipboard's content with `gbk`, offered twice: as the GBK bytes
// (MIME type text/plain;charset=GBK) for programs that ask for them, and as
// the same text in Unicode for every other program. True when the desk holds
// the clipboard with that content afterwards; false otherwise.
bool SetClipboardText(const Text& gbk);

// The MIME type of the GBK form.
inline constexpr const char* kGbkTextMime = "text/plain;charset=GBK";
