#pragma once
#include <functional>
#include <string>
// Process set-up that must happen before the QApplication is constructed.

// Shares OpenGL contexts (QtWebEngine requires it), turns the web engine's
// sandbox off when running as root (it refuses to start there otherwise) and
// keeps it off the GPU and Qt Quick on its software renderer, so the web
// views run on the offscreen platform and on a virtual display without one,
// and their engine can join a window that is already shown. Also puts in
// the environment every variable the engine adds later, so that the table
// never moves while other threads read it. Call it before any thread starts.
void PrepareApplication();

// Whether a display the windows can open on is there: Qt aborts the process
// when its platform plugin finds none, so the program asks first. An X
// display named by DISPLAY or a Wayland socket named by WAYLAND_DISPLAY must
// answer a connection; any other platform chosen by QT_QPA_PLATFORM
// (offscreen, vnc, ...) counts as there.
bool DisplayAvailable();

// Runs the program: makes the application object, calls `started` once it
// exists (build and show the windows there), and when the last window has
// closed ends the process with the event loop's exit code. Workers are never
// waited for and may still be running then, so the process ends without
// static destructors, after flushing what was written. SIGTERM, SIGINT and
// SIGHUP close every window as its close box would, so a session's end or a
// Ctrl+C ends the desk the usual way; a second such signal ends it at once.
[[noreturn]] void RunApplication(int& argc, char** argv, const std::function<void()>& started);

// Ends the process at once with `code`, the same way.
[[noreturn]] void EndProgram(int code);

// How the platform ends the program when a handler addresses a window or
// unit that is not loaded: the message (UTF-8) on standard error, then, on
// the UI thread of a running application, in a message box as every box of
// the desk is (task-modal, OK only, no icon, caption "信息："); once the user
// has closed it, the process ends with kFatalExitCode.
inline constexpr int kFatalExitCode = 3;
[[noreturn]] void FatalError(const std::string& message);

// Runs `task` on the UI thread after `ms` milliseconds of the event loop.
void RunLater(int ms, std::function<void()> task);
