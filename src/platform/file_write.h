#pragma once
// Writing a whole file so that a failure never costs the file that was there.
#include "platform/text.h"

// Makes the file at `path` (GBK, as the save dialog gives it) hold exactly
// `content`; true when all of it is stored.
//
// The content goes into a new file beside the target, is flushed to the disk
// and only then renamed over the target, so after any failure (no right to
// write, a full disk, a name that cannot be made) the earlier file is
// unchanged and no new file remains. A file the desk may not write to, as
// its owner set it, is never replaced. A writable file in a folder where
// nothing new can be made is overwritten in place, and put back as it was
// when the new content does not fit. A replaced file keeps its permission
// bits (and its owner where the desk may keep it); a symbolic link keeps
// pointing where it did, and the file it names gets the content.
bool WriteWholeFile(const Text& path, const Text& content);
