#pragma once
// The hand-off between worker threads and the user-interface thread.
//
// A worker never touches a unit. ask(read) runs `read` on the UI thread while
// the worker waits for its answer; post(change) queues `change` for the UI
// thread and returns at once. One worker's asks and posts are carried out in
// the order it issued them. The UI thread never waits for a worker.
//
// A HandOff belongs to one main window: Close() (when that window closes)
// drops every pending change and releases waiting askers with a default
// answer, so workers still running finish without touching anything.
#include <functional>
#include <memory>
#include <type_traits>

namespace ui {

class HandOff;

// Opens a new hand-off for the windows about to be built (UI thread).
std::shared_ptr<HandOff> OpenHandOff();
// Closes the current one (UI thread): pending changes are dropped, askers released.
void CloseHandOff();
bool OnUiThread();

namespace detail {
// Runs `task` on the UI thread of the calling worker's hand-off; when `wait`,
// blocks until it ran or the hand-off closed. Returns false when it did not run.
bool Dispatch(std::function<void()> task, bool wait);
}  // namespace detail

// Queues a change for the UI thread; runs it at once when called there.
inline void post(std::function<void()> change) { detail::Dispatch(std::move(change), false); }

// Runs a read on the UI thread and gives its answer; a default answer when the
// hand-off has closed.
template <class F>
auto ask(F read) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  if constexpr (std::is_void_v<R>) {
    detail::Dispatch([&] { read(); }, true);
  } else {
    R answer{};
    detail::Dispatch([&] { answer = read(); }, true);
    return answer;
  }
}

}  // namespace ui

// StartThread: runs `routine` on a new detached thread bound to the current
// hand-off; no handle is kept and nobody waits for it. Answers whether a
// thread was started.
bool StartThread(std::function<void()> routine);
