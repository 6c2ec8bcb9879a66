#pragma once
// Running the UI thread's event loop from a test or a benchmark until
// something holds or for a while. Header only and free of GoogleTest, so the
// benchmarks use the same loop as the tests.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace testsupport {

namespace pump_detail {

using Clock = std::chrono::steady_clock;

// One pass over the UI thread's events. It waits for an event when more than
// a millisecond is left before `deadline`; `wake` ticks every millisecond, so
// such a wait never runs past the next check. Closer to the deadline it only
// handles what is already pending.
inline void PumpOnce(Clock::time_point deadline) {
  QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
  if (deadline - Clock::now() > std::chrono::milliseconds(1)) flags |= QEventLoop::WaitForMoreEvents;
  QCoreApplication::processEvents(flags);
}

inline void StartWake(QTimer& wake) {
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(1);
}

}  // namespace pump_detail

// Runs the UI thread's events until `done` holds (true) or `limit` has
// passed (false). `done` is checked before the first pass and after each.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  using pump_detail::Clock;
  const Clock::time_point deadline = Clock::now() + limit;
  QTimer wake;
  pump_detail::StartWake(wake);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    pump_detail::PumpOnce(deadline);
  }
  return true;
}

// Runs the UI thread's events for `span`: at least one pass, also for a span
// of zero. Takes any span of milliseconds, and also finer ones.
inline void PumpFor(std::chrono::microseconds span) {
  using pump_detail::Clock;
  const Clock::time_point deadline = Clock::now() + span;
  QTimer wake;
  pump_detail::StartWake(wake);
  do {
    pump_detail::PumpOnce(deadline);
  } while (Clock::now() < deadline);
}

}  // namespace testsupport
