#pragma once
// Process set-up that must happen before the QApplication is constructed.

// Shares OpenGL contexts (QtWebEngine requires it), turns the web engine's
// sandbox off when running as root (it refuses to start there otherwise) and
// keeps it off the GPU, so the web views run on the offscreen platform and on
// a virtual display without one.
void PrepareApplication();
