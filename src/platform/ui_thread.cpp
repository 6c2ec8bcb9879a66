// The hand-off over Qt's event loop.
//
// One FIFO per hand-off holds every task of every worker, so each worker's
// asks and posts run in the order it issued them. A worker enqueues and, when
// no drain is pending, posts one queued call to the application object; the
// drain runs on the UI thread and takes tasks for about kDrainBudget before
// it yields to the event loop again, so a burst of thousands of row appends
// never freezes the window. A drain that yields comes back through a 0 ms
// timer rather than a posted call: under the glib event loop posted calls
// overtake due timers, and back-to-back drains would starve them.
//
// A scheduled drain that never runs (its call could not be posted, or Qt
// dropped the call undelivered) must not leave the hand-off believing one is
// pending, or no drain would ever run again: the call tells the hand-off when
// it dies unrun, and the hand-off schedules anew what is still queued.
//
// An ask's task captures the asker's stack by reference. It therefore runs
// only while its asker is waiting: Close() drops every task not yet started
// and releases their askers, and an asker whose task has started waits for
// it to end (the task runs on the UI thread, so the UI thread never waits).
#include "platform/ui_thread.h"
#include "platform/handed_over.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>


namespace ui {

namespace {
constexpr auto kDrainBudget = std::chrono::milliseconds(5);

// What an asker waits on; lives on the asker's stack.
struct AskSlot {
  bool started = false;
  bool done = false;
};

struct Task {
  std::function<void()> run;
  AskSlot* slot = nullptr;  // nullptr for a post
};
}  // namespace

class HandOff : public std::enable_shared_from_this<HandOff> {
 public:
  bool dispatch(std::function<void()> task, bool wait);
  void close();
  bool closed();
  void drain();
  void drainDropped();  // a scheduled drain died without running

 private:
  void schedule(bool yield);  // mu_ held
  bool post(bool yield);      // mu_ held

  std::mutex mu_;
  std::condition_variable answered_;
  std::deque<Task> queue_;
  bool closed_ = false;
  bool drainPending_ = false;
};

namespace {
// The open hand-offs, in opening order.
std::mutex g_openMu;
std::vector<std::weak_ptr<HandOff>> g_open;
// A worker's hand-off; on the UI thread, that of the running handler's window.
thread_local std::shared_ptr<HandOff> t_bound;

// The most recently opened hand-off that is still open.
std::shared_ptr<HandOff> Latest() {
  std::lock_guard lock(g_openMu);
  while (!g_open.empty()) {
    if (std::shared_ptr<HandOff> h = g_open.back().lock(); h && !h->closed()) return h;
    g_open.pop_back();
  }
  return nullptr;
}

std::shared_ptr<HandOff> ForThisThread() { return t_bound ? t_bound : Latest(); }

// The hand-off this thread is posting a drain for: a call that dies unrun
// while it posts failed to be posted, and the poster sees to it.
thread_local const HandOff* t_posting = nullptr;
thread_local bool t_postFailed = false;

// One scheduled drain, owned by the queued call that runs it.
class DrainCall {
 public:
  explicit DrainCall(std::shared_ptr<HandOff> h) : handOff_(std::move(h)) {}
  DrainCall(const DrainCall&) = delete;
  DrainCall& operator=(const DrainCall&) = delete;
  ~DrainCall() {
    if (ran_) return;
    if (t_posting == handOff_.get())
      t_postFailed = true;
    else
      handOff_->drainDropped();
  }
  void run() {
    ran_ = true;
    handOff_->drain();
  }

 private:
  std::shared_ptr<HandOff> handOff_;
  bool ran_ = false;
};
}  // namespace

bool HandOff::dispatch(std::function<void()> task, bool wait) {
  std::unique_lock lock(mu_);
  if (closed_ || !QCoreApplication::instance()) return false;
  if (!wait) {
    queue_.push_back({std::move(task), nullptr});
    schedule(false);
    return true;
  }
  AskSlot slot;
  queue_.push_back({std::move(task), &slot});
  schedule(false);
  if (!drainPending_) {
    // No drain will come for this read: the asker gets its default answer
    // rather than waiting for ever. (A post stays queued for the next drain.)
    queue_.pop_back();
    return false;
  }
  answered_.wait(lock, [&] { return slot.done || (closed_ && !slot.started); });
  return slot.done;
}

void HandOff::schedule(bool yield) {
  if (drainPending_ && !yield) return;
  // A yield that cannot come back by the timer comes back by a posted call.
  drainPending_ = post(yield) || (yield && post(false));
}

bool HandOff::post(bool yield) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  const HandOff* outerPosting = std::exchange(t_posting, this);
  const bool outerFailed = std::exchange(t_postFailed, false);
  bool posted = false;
  try {
    // The call holds the hand-off alive until it is delivered or dropped.
    auto call = [drain = HandedOver(std::make_shared<DrainCall>(shared_from_this()))]() mutable { drain.get()->run(); };
    if (yield) {
      QTimer::singleShot(0, app, std::move(call));
      posted = true;
    } else {
      posted = QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    }
  } catch (...) {
    posted = false;  // out of memory: the next dispatch tries again
  }
  posted = posted && !t_postFailed;
  t_posting = outerPosting;
  t_postFailed = outerFailed;
  return posted;
}

void HandOff::drainDropped() {
  std::lock_guard lock(mu_);
  drainPending_ = false;
  if (!closed_ && !queue_.empty()) schedule(false);
}

void HandOff::drain() {
  const auto until = std::chrono::steady_clock::now() + kDrainBudget;
  std::unique_lock lock(mu_);
  // drainPending_ stays set while tasks run: a nested event loop inside a
  // task must not start a second drain that would overtake the running task.
  while (!closed_ && !queue_.empty()) {
    Task task = std::move(queue_.front());
    queue_.pop_front();
    if (task.slot) task.slot->started = true;
    lock.unlock();
    try {
      task.run();
    } catch (...) {
      // An exception must not cross Qt's event loop nor leave an asker
      // waiting forever; the asker gets its default answer.
    }
    task.run = nullptr;  // captures die outside the lock
    lock.lock();
    if (task.slot) {
      task.slot->done = true;
      answered_.notify_all();
    }
    if (std::chrono::steady_clock::now() >= until) break;
  }
  if (!closed_ && !queue_.empty()) {
    // Still pending: come back after the event loop has served what is due.
    schedule(true);
    return;
  }
  drainPending_ = false;
}

bool HandOff::closed() {
  std::lock_guard lock(mu_);
  return closed_;
}

void HandOff::close() {
  std::deque<Task> dropped;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    dropped.swap(queue_);
  }
  answered_.notify_all();
  // Destroyed outside the lock: a post's captures may own anything.
  dropped.clear();
}

std::shared_ptr<HandOff> OpenHandOff() {
  auto h = std::make_shared<HandOff>();
  std::lock_guard lock(g_openMu);
  g_open.push_back(h);
  return h;
}

void CloseHandOff(const std::shared_ptr<HandOff>& handOff) {
  if (!handOff) return;
  {
    std::lock_guard lock(g_openMu);
    std::erase_if(g_open, [&](const std::weak_ptr<HandOff>& open) {
      const std::shared_ptr<HandOff> h = open.lock();
      return !h || h == handOff;
    });
  }
  handOff->close();
}

std::function<void()> InHandOff(std::shared_ptr<HandOff> handOff, std::function<void()> handler) {
  if (!handler) return handler;
  return [handOff = std::move(handOff), handler = std::move(handler)] {
    // Restored also when the handler throws: the next handler has its own.
    struct Scope {
      std::shared_ptr<HandOff> outer;
      ~Scope() { t_bound = std::move(outer); }
    } scope{std::exchange(t_bound, handOff)};
    handler();
  };
}

bool OnUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

namespace detail {
bool Dispatch(std::function<void()> task, bool wait) {
  if (!task) return false;
  if (OnUiThread()) {
    task();
    return true;
  }
  std::shared_ptr<HandOff> h = ForThisThread();  // kept alive for the whole wait
  return h && h->dispatch(std::move(task), wait);
}
}  // namespace detail

}  // namespace ui

bool StartThread(std::function<void()> routine) {
  if (!routine) return false;
  try {
    std::thread([bound = ui::ForThisThread(), routine = std::move(routine)]() mutable {
      ui::t_bound = std::move(bound);
      try {
        routine();
      } catch (...) {
        // A worker's failure ends that worker only; nobody waits for it.
      }
      routine = nullptr;
      ui::t_bound.reset();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}
