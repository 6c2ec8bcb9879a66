#include "platform/ui_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

using namespace std::chrono_literals;

using testsupport::PumpFor;
using testsupport::PumpUntil;

// How long a test waits for the workers and their hand-overs.
constexpr std::chrono::milliseconds kLimit = 10s;

class UiThread : public testing::Test {
 protected:
  void SetUp() override { handOff_ = ui::OpenHandOff(); }
  void TearDown() override { ui::CloseHandOff(handOff_); }
  std::shared_ptr<ui::HandOff> handOff_;
};

TEST_F(UiThread, EachWorkersAsksAndPostsRunInTheOrderIssued) {
  constexpr int kWorkers = 4, kOps = 300;
  struct State {
    std::vector<int> seen[kWorkers];  // UI thread only
    std::atomic<int> finished{0};
    std::atomic<int> outOfOrder{0};
  };
  auto st = std::make_shared<State>();
  for (int w = 0; w < kWorkers; ++w) {
    ASSERT_TRUE(StartThread([st, w] {
      for (int i = 0; i < kOps; ++i) {
        if (i % 3 == 2) {
          // Everything this worker posted before must have run already.
          int size = ui::ask([&] {
            st->seen[w].push_back(i);
            return static_cast<int>(st->seen[w].size());
          });
          if (size != i + 1) ++st->outOfOrder;
        } else {
          ui::post([st, w, i] { st->seen[w].push_back(i); });
        }
      }
      ++st->finished;
    }));
  }
  ASSERT_TRUE(PumpUntil([&] { return st->finished == kWorkers; }, kLimit));
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (auto& s : st->seen)
          if (s.size() != kOps) return false;
        return true;
      },
      kLimit));
  EXPECT_EQ(st->outOfOrder, 0);
  for (int w = 0; w < kWorkers; ++w)
    for (int i = 0; i < kOps; ++i) ASSERT_EQ(st->seen[w][i], i) << "worker " << w;
}

TEST_F(UiThread, AskRunsTheReadOnTheUiThreadAndGivesItsAnswer) {
  const auto uiId = std::this_thread::get_id();
  struct Answers {
    std::thread::id readOn, workerOn;
    std::string text;
    bool onUi = true;
    std::atomic<bool> done{false};
  };
  auto a = std::make_shared<Answers>();
  std::string uiValue = "主板";
  ASSERT_TRUE(StartThread([a, &uiValue] {
    a->workerOn = std::this_thread::get_id();
    a->onUi = ui::OnUiThread();
    a->readOn = ui::ask([] { return std::this_thread::get_id(); });
    a->text = ui::ask([&] { return uiValue; });
    ui::ask([] {});  // a read without an answer also waits its turn
    a->done = true;
  }));
  ASSERT_TRUE(PumpUntil([&] { return a->done.load(); }, kLimit));
  EXPECT_TRUE(ui::OnUiThread());
  EXPECT_FALSE(a->onUi);
  EXPECT_EQ(a->readOn, uiId);
  EXPECT_NE(a->workerOn, uiId);
  EXPECT_EQ(a->text, "主板");
}

TEST_F(UiThread, PostNeverWaitsForTheUiThread) {
  // The UI thread does not process events while the worker posts: the
  // worker still ends, and the changes run later, in order.
  std::vector<int> seen;
  std::thread worker([&] {
    for (int i = 0; i < 2000; ++i) ui::post([&seen, i] { seen.push_back(i); });
  });
  worker.join();
  EXPECT_TRUE(seen.empty());
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2000; }, kLimit));
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(seen[i], i);
}

TEST_F(UiThread, UiThreadKeepsServingEventsWhileWorkersAsk) {
  int ticks = 0;
  QTimer timer;
  timer.setInterval(1);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();

  QEventLoop loop;
  std::atomic<int> wrong{0};
  int answered = 0;
  ASSERT_TRUE(StartThread([&] {
    for (int i = 0; i < 200; ++i) {
      if (ui::ask([&] { return ++answered; }) != i + 1) ++wrong;
      std::this_thread::sleep_for(50us);
    }
    ui::post([&] { loop.quit(); });
  }));
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { loop.exit(1); });
  guard.start(10000);
  ASSERT_EQ(loop.exec(), 0) << "worker's asks were not answered";
  EXPECT_EQ(answered, 200);
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(ticks, 0);
}

TEST_F(UiThread, CallsFromTheUiThreadRunAtOnce) {
  int x = 0;
  ui::post([&] { x = 1; });
  EXPECT_EQ(x, 1);
  EXPECT_EQ(ui::ask([] { return 7; }), 7);

  // A task from a worker that itself posts and asks: those run inline.
  std::atomic<int> result{-1};
  ASSERT_TRUE(StartThread([&] {
    result = ui::ask([] {
      int y = 0;
      ui::post([&] { y = 1; });
      return y + ui::ask([] { return 2; });
    });
  }));
  ASSERT_TRUE(PumpUntil([&] { return result != -1; }, kLimit));
  EXPECT_EQ(result, 3);
}

TEST_F(UiThread, AThrowingReadReleasesItsAskerWithTheDefaultAnswer) {
  std::atomic<int> answer{-1};
  bool laterRan = false;
  ASSERT_TRUE(StartThread([&] {
    int a = ui::ask([]() -> int { throw std::runtime_error("read failed"); });
    ui::post([&] { laterRan = true; });
    answer = a;
  }));
  ASSERT_TRUE(PumpUntil([&] { return answer != -1 && laterRan; }, kLimit));
  EXPECT_EQ(answer, 0);
}

TEST_F(UiThread, CloseDropsAChangeWhoseDrainWasAlreadyScheduled) {
  bool ran = false;
  std::thread worker([&] { ui::post([&] { ran = true; }); });
  worker.join();
  ui::CloseHandOff(handOff_);
  PumpFor(20ms);
  EXPECT_FALSE(ran);

  // With no hand-off open, a worker gets the default answer at once.
  std::atomic<int> answer{-1};
  std::thread late([&] {
    answer = ui::ask([] { return 5; });
    ui::post([&] { ran = true; });
  });
  late.join();
  PumpFor(5ms);
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(ran);
}

TEST_F(UiThread, AReadThatClosesTheHandOffKeepsItsAskerUntilItEnds) {
  // The read captures the asker's stack: the asker must not leave while it runs.
  std::atomic<int> answer{-1};
  ASSERT_TRUE(StartThread([&] {
    answer = ui::ask([this] {
      ui::CloseHandOff(handOff_);
      std::this_thread::sleep_for(30ms);
      return 9;
    });
  }));
  ASSERT_TRUE(PumpUntil([&] { return answer != -1; }, kLimit));
  EXPECT_EQ(answer, 9);
}

TEST_F(UiThread, AWorkerKeepsTheHandOffOfItsStart) {
  auto first = ui::OpenHandOff();
  std::atomic<bool> go{false};
  std::atomic<int> answer{-1};
  ASSERT_TRUE(StartThread([&] {
    while (!go) std::this_thread::sleep_for(100us);
    answer = ui::ask([] { return 9; });
  }));
  // A new window's hand-off opens and closes; the worker still talks to the first.
  ui::CloseHandOff(ui::OpenHandOff());
  go = true;
  ASSERT_TRUE(PumpUntil([&] { return answer != -1; }, kLimit));
  EXPECT_EQ(answer, 9);
  ui::CloseHandOff(first);
}

TEST_F(UiThread, ADrainThatNeverRunsDoesNotStopLaterDrains) {
  struct State {
    std::vector<int> seen;  // UI thread only
    std::atomic<int> answer{-1};
  };
  auto st = std::make_shared<State>();
  std::thread([st] { ui::post([st] { st->seen.push_back(1); }); }).join();
  // Qt drops the call that was to run the drain, undelivered.
  QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
  std::thread([st] { ui::post([st] { st->seen.push_back(2); }); }).join();
  ASSERT_TRUE(PumpUntil([&] { return st->seen.size() == 2; }, kLimit)) << "no drain ran after the dropped one";
  EXPECT_EQ(st->seen, (std::vector<int>{1, 2}));
  // Not waited for: an asker left without a drain would wait for ever.
  ASSERT_TRUE(StartThread([st] { st->answer = ui::ask([] { return 4; }); }));
  ASSERT_TRUE(PumpUntil([&] { return st->answer != -1; }, kLimit));
  EXPECT_EQ(st->answer, 4);
}

// Two windows with a hand-off each, and workers that each window's handlers
// started, closed in either order: a close releases exactly its own workers
// and drops their changes, while the other window's workers go on being
// answered until their window closes too.
TEST(UiThreadTwoWindows, EachWindowClosesItsOwnHandOffInEitherOrder) {
  constexpr int kWorkers = 4;
  for (const int closedFirst : {0, 1}) {
    SCOPED_TRACE(closedFirst == 0 ? "first opened closes first" : "last opened closes first");
    struct Side {
      std::shared_ptr<ui::HandOff> handOff;
      bool closed = false;  // UI thread only, as the counts
      int ran = 0;
      int ranAfterClose = 0;
      std::atomic<int> running{0};
    };
    struct State {
      Side side[2];
      std::atomic<bool> stop{false};
    };
    auto st = std::make_shared<State>();
    for (Side& s : st->side) s.handOff = ui::OpenHandOff();
    for (int k = 0; k < 2; ++k) {
      // A handler of window k starts its workers; the other window was opened later or earlier.
      ui::InHandOff(st->side[k].handOff, [st, k] {
        for (int i = 0; i < kWorkers; ++i) {
          ++st->side[k].running;
          ASSERT_TRUE(StartThread([st, k] {
            while (!st->stop && ui::ask([] { return true; })) {
              ui::post([st, k] {
                Side& s = st->side[k];
                ++s.ran;
                if (s.closed) ++s.ranAfterClose;
              });
            }
            --st->side[k].running;
          }));
        }
      })();
    }
    ASSERT_TRUE(PumpUntil([&] { return st->side[0].ran > 0 && st->side[1].ran > 0; }, kLimit));

    Side& first = st->side[closedFirst];
    Side& other = st->side[1 - closedFirst];
    first.closed = true;
    ui::CloseHandOff(first.handOff);
    EXPECT_TRUE(PumpUntil([&] { return first.running == 0; }, kLimit)) << "the closed window's workers wait on";
    const int before = other.ran;
    EXPECT_TRUE(PumpUntil([&] { return other.ran > before + 100; }, kLimit)) << "the open window's workers stopped";
    EXPECT_GT(other.running, 0);

    other.closed = true;
    ui::CloseHandOff(other.handOff);
    st->stop = true;
    ASSERT_TRUE(PumpUntil([&] { return other.running == 0; }, kLimit));
    PumpFor(2ms);
    EXPECT_EQ(first.ranAfterClose, 0);
    EXPECT_EQ(other.ranAfterClose, 0);
  }
}

TEST(UiThreadClose, ClosingWhileManyWorkersAskAndPostReleasesThemAndRunsNothingAfter) {
  constexpr int kRounds = 50, kWorkers = 20;
  for (int round = 0; round < kRounds; ++round) {
    struct State {
      bool closed = false;  // UI thread only
      int ranAfterClose = 0;
      std::atomic<int> finished{0};
    };
    auto st = std::make_shared<State>();
    const auto handOff = ui::OpenHandOff();
    for (int w = 0; w < kWorkers; ++w) {
      ASSERT_TRUE(StartThread([st] {
        auto check = [st] {
          if (st->closed) ++st->ranAfterClose;
        };
        for (;;) {
          int local = 0;  // on this worker's stack, written by the UI thread
          if (!ui::ask([&] {
                check();
                local = 1;
                return true;
              }))
            break;
          if (local != 1) break;
          ui::post(check);
        }
        ++st->finished;
      }));
    }
    PumpFor(std::chrono::microseconds(200 * (round % 10)));
    st->closed = true;
    ui::CloseHandOff(handOff);
    PumpFor(2ms);
    ASSERT_TRUE(PumpUntil([&] { return st->finished == kWorkers; }, kLimit)) << "round " << round;
    PumpFor(1ms);
    ASSERT_EQ(st->ranAfterClose, 0) << "round " << round;
  }
}

}  // namespace
