// Closing the main window while workers are still asking and posting: the
// close waits for nobody, drops what the workers still hand over, and
// nothing crashes or hangs. Run 50 times with 20 workers each; under the
// sanitizer build a change that reached a destroyed unit would be reported.
#include <QApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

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

}  // namespace
