/*
 * Releases unused heap pages through glibc's allocator.
 */
#include "platform/memory.h"

#include <malloc.h>

// Pad 0 keeps only minimal slack atop the heap.
void TrimWorkingSet() { malloc_trim(0); }
