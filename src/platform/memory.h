#pragma once
// The process's memory as the operating system sees it.

// Hands the memory the process has freed back to the system (malloc_trim on
// Linux). What it achieves is not reported; a failed trim changes nothing.
void TrimWorkingSet();
