#pragma once
// The hand-off between worker threads and the user-interface thread.
//
// A worker never touches a unit. ask(read) runs `read` on the UI thread while
// the worker waits for its answer; post(change) queues `change` for the UI
// thread and returns at once. One worker's asks and posts are carried out in
// the order it issued them. The UI thread never waits for a worker.
//
// A HandOff belongs to the window that opened it, and that window alone closes
// it (when it closes): its pending changes are dropped and its waiting askers
// released with a default answer, so its workers still running finish
// without touching anything. Other windows' hand-offs go on. A worker talks
// to the hand-off of the window whose handler started it.
#include <functional>
#include <memory>
#include <type_traits>

namespace ui {

class HandOff;

// Opens a new hand-off for a window about to be built (UI thread). The caller
// owns it and closes it with CloseHandOff.
std::shared_ptr<HandOff> OpenHandOff();
// Closes exactly `handOff` (UI thread): its pending changes are dropped, its
// askers released. Closing it again does nothing.
void CloseHandOff(const std::shared_ptr<HandOff>& handOff);
// `handler` as a window's handler: the workers it starts are bound to
// `handOff`. A thread started outside such a handler is bound to the most
// recently opened hand-off that is still open.
std::function<void()> InHandOff(std::shared_ptr<HandOff> handOff, std::function<void()> handler);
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

// StartThread: runs `routine` on a new detached thread bound to the hand-off
// of the caller (a worker's own, or that of the running handler's window); no
// handle is kept and nobody waits for it. Answers whether a thread was started.
bool StartThread(std::function<void()> routine);
