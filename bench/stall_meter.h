#pragma once
// The longest stall of the UI thread: the largest gap between ticks of a
// 1 ms timer, which only fires while the UI thread serves its events.
// Header only.
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace bench {

class StallMeter {
 public:
  using Clock = std::chrono::steady_clock;

  StallMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const auto now = Clock::now();
      worst_ = std::max(worst_, now - last_);
      last_ = now;
    });
  }
  void start() {
    worst_ = {};
    last_ = Clock::now();
    timer_.start(1);
  }
  // The longest gap since start(), in milliseconds.
  double stopMs() {
    timer_.stop();
    worst_ = std::max(worst_, Clock::now() - last_);
    return std::chrono::duration<double, std::milli>(worst_).count();
  }

 private:
  QTimer timer_;
  Clock::time_point last_;
  Clock::duration worst_{};
};

}  // namespace bench
