// Closing the main window while workers are still asking and posting: the
// close waits for nobody, drops what the workers still hand over, and
// nothing crashes or hangs. Run 50 times with 20 workers each; under the
// sanitizer build a change that reached a destroyed unit would be reported.
// Two desks open at once each close their own workers' hand-off only.
#include <QApplication>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>

#include "platform/ui_thread.h"
#include "support/test_support.h"
#include "ui/desk_fixture.h"

namespace {

// Shared with workers that may outlive a round.
std::atomic<bool> g_closed{false};
std::atomic<bool> g_stop{false};
std::atomic<int> g_ranAfterClose{0};
std::atomic<int> g_running{0};

using namespace std::chrono_literals;
using testsupport::PumpFor;
using testsupport::PumpUntil;

TEST(ClosingTheMainWindow, WhileTwentyWorkersAskAndPostFiftyTimesOver) {
  constexpr int kRounds = 50;
  constexpr int kWorkers = 20;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    g_closed = false;
    g_stop = false;
    auto desk = std::make_unique<ui::DeskApp>(uitest::QuietSettings());
    desk->show();
    units::EditBox* port = desk->units().serverPortBox;
    units::ListView* parts = desk->units().categories[desk::kXk].partList;
    units::Label* model = desk->units().categories[desk::kXk].model;
    for (int i = 0; i < kWorkers; ++i) {
      ++g_running;
      ASSERT_TRUE(StartThread([port, parts, model] {
        for (int n = 0; n < 100000 && !g_stop; ++n) {
          const Text seen = ui::ask([port] { return port->content(); });
          ui::post([parts, model, seen] {
            if (g_closed) ++g_ranAfterClose;
            parts->appendRow({seen, "x", "y", "z"});
            model->setCaption(seen);
          });
        }
        --g_running;
      }));
    }
    PumpFor(std::chrono::milliseconds(round % 5 + 1));  // close at a different moment each round
    desk->window().close();
    g_closed = true;
    EXPECT_TRUE(desk->closed());
    desk.reset();  // the units go while workers still run
    PumpFor(2ms);
    g_stop = true;
    // Not part of the close: the test only makes sure every worker ends.
    PumpUntil([] { return g_running == 0; }, 20s);
    ASSERT_EQ(g_running, 0) << "a worker hangs after the close";
    QApplication::processEvents();
  }
  EXPECT_EQ(g_ranAfterClose, 0);
}

// Two desks at once, closed in either order while workers that each desk's
// handlers started post into its units: the desk that closes drops exactly
// its own workers' changes (none reaches its destroyed units), and the other
// desk's changes keep arriving until it closes too.
TEST(ClosingTheMainWindow, OfOneOfTwoDesksInEitherOrderWhileWorkersOfBothPost) {
  constexpr int kWorkersEach = 5;
  struct Side {
    std::unique_ptr<ui::DeskApp> desk;
    bool closed = false;  // UI thread only, as the counts
    int applied = 0;
    int appliedAfterClose = 0;
    std::atomic<int> running{0};
  };
  // Workers may outlive a round: what they touch is shared.
  struct Round {
    std::array<Side, 2> side;
    std::atomic<bool> stop{false};
  };
  for (const int closedFirst : {0, 1, 0, 1}) {
    SCOPED_TRACE(closedFirst == 0 ? "first opened closes first" : "last opened closes first");
    auto r = std::make_shared<Round>();
    for (Side& s : r->side) {
      s.desk = std::make_unique<ui::DeskApp>(uitest::QuietSettings());
      s.desk->show();
    }
    for (int k = 0; k < 2; ++k) {
      const desk::MainUnits& m = r->side[k].desk->units();
      units::EditBox* port = m.serverPortBox;
      units::ListView* parts = m.categories[desk::kXk].partList;
      units::Label* model = m.categories[desk::kXk].model;
      // As the desk's own handlers start their loads.
      ui::InHandOff(r->side[k].desk->handOff(), [r, k, port, parts, model] {
        for (int i = 0; i < kWorkersEach; ++i) {
          ++r->side[k].running;
          ASSERT_TRUE(StartThread([r, k, port, parts, model] {
            while (!r->stop) {
              const Text seen = ui::ask([port] { return port->content(); });
              if (seen.empty()) break;  // the desk has closed
              ui::post([r, k, parts, model, seen] {
                Side& s = r->side[k];
                if (s.closed) ++s.appliedAfterClose;
                parts->appendRow({seen, "x", "y", "z"});
                model->setCaption(seen);
                ++s.applied;
              });
            }
            --r->side[k].running;
          }));
        }
      })();
    }
    ASSERT_TRUE(PumpUntil([&] { return r->side[0].applied > 0 && r->side[1].applied > 0; }, 10s));

    Side& first = r->side[closedFirst];
    Side& other = r->side[1 - closedFirst];
    first.desk->window().close();
    first.closed = true;
    first.desk.reset();
    EXPECT_TRUE(PumpUntil([&] { return first.running == 0; }, 10s)) << "the closed desk's workers wait on";
    const int before = other.applied;
    EXPECT_TRUE(PumpUntil([&] { return other.applied > before + 100; }, 10s)) << "the open desk's changes stopped";

    other.desk->window().close();
    other.closed = true;
    other.desk.reset();
    r->stop = true;
    PumpUntil([&] { return other.running == 0; }, 10s);
    ASSERT_EQ(other.running, 0) << "a worker hangs after the close";
    PumpFor(2ms);
    EXPECT_EQ(first.appliedAfterClose, 0);
    EXPECT_EQ(other.appliedAfterClose, 0);
  }
}

}  // namespace
