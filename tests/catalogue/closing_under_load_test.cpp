// Closing the desk while its loads run against the real catalogue: during
// the eleven start-up loads and during a platform load, fifty times each, at
// a different moment each time. Every close must be clean: nothing crashes
// or hangs, every load still ends and closes its connection, and nothing a
// load had still to hand over reaches the window after the close. Half the
// rounds keep the closed window to compare it with what it showed at the
// close; the other half destroy it at once, so that a change reaching it
// would touch freed units (the sanitizer builds report that).
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/catalogue_desk.h"
#include "catalogue/catalogue_env.h"
#include "desk/main_units.h"
#include "platform/units/units.h"
#include "support/test_support.h"
#include "ui/desk_app.h"

namespace {

using namespace std::chrono_literals;
using catalogue_desk::OpenLoadConnections;
using testsupport::PumpFor;
using testsupport::PumpUntil;

constexpr int kRounds = 50;
constexpr std::chrono::milliseconds kLoadLimit = 60s;

// Everything a load can change, as the window shows it.
struct Shown {
  std::vector<std::vector<units::Row>> lists;
  std::vector<bool> listsDisabled;
  std::vector<bool> pagesDisabled;
  std::vector<Text> texts;  // description, hints, models, prices, totals, capitals

  bool operator==(const Shown&) const = default;
};

std::vector<units::ListView*> Lists(const desk::MainUnits& m) {
  std::vector<units::ListView*> lists{m.platformList};
  for (const desk::PartCategory& c : m.categories) {
    if (c.brandList) lists.push_back(c.brandList);
    lists.push_back(c.partList);
  }
  return lists;
}

Shown Show(const desk::MainUnits& m) {
  Shown s;
  for (units::ListView* list : Lists(m)) {
    std::vector<units::Row> rows;
    for (int r = 0; r < list->rowCount(); ++r) {
      units::Row row;
      for (int c = 0; c < list->columnCount(); ++c) row.push_back(list->cellText(r, c));
      rows.push_back(row);
    }
    s.lists.push_back(rows);
    s.listsDisabled.push_back(list->disabled());
  }
  for (int page = 0; page < m.tabs->pageCount(); ++page) s.pagesDisabled.push_back(m.tabs->pageDisabled(page));
  s.texts = {m.platformDescription->content(), m.motherboardHint->caption(), m.cpuHint->caption(),
             m.channelTotal->content(),         m.retailTotal->content(),    m.profit->content(),
             m.channelCapitals->caption(),      m.retailCapitals->caption()};
  for (int index : {desk::kZb, desk::kCpu}) {
    s.texts.push_back(m.categories[index].model->caption());
    s.texts.push_back(m.categories[index].price->caption());
  }
  return s;
}

QAbstractItemModel* ModelOf(units::ListView* list) { return list->itemModel(); }

bool ConnectionsClosed() {
  return PumpUntil([] { return OpenLoadConnections() == 0; }, kLoadLimit);
}

class ClosingUnderLoad : public testing::Test {
 protected:
  void SetUp() override {
    const auto& env = testsupport::TestCatalogueEnv();
    ASSERT_TRUE(env.ok) << env.error;
    ASSERT_TRUE(ConnectionsClosed()) << "connections of an earlier test are still open";
  }

  void open() {
    desk_ = std::make_unique<ui::DeskApp>(catalogue_desk::CatalogueSettings());
    watch_ = std::make_unique<QObject>();
  }
  const desk::MainUnits& m() const { return desk_->units(); }

  // Closes the window on the n-th change (1, 2, ...) of the given lists'
  // models: in the middle of the hand-over when `now`, else on the next turn
  // of the event loop, as a click on the close box would come.
  void closeOnChange(const std::vector<units::ListView*>& lists, int n, bool now) {
    auto seen = std::make_shared<int>(0);
    auto onChange = [this, seen, n, now] {
      if (++*seen != n) return;
      if (now) {
        desk_->window().close();
      } else {
        QTimer::singleShot(0, watch_.get(), [this] { desk_->window().close(); });
      }
    };
    for (units::ListView* list : lists) {
      QAbstractItemModel* model = ModelOf(list);
      ASSERT_NE(model, nullptr);
      QObject::connect(model, &QAbstractItemModel::rowsInserted, watch_.get(), onChange);
      QObject::connect(model, &QAbstractItemModel::modelReset, watch_.get(), onChange);
    }
  }

  // After the close: every load ends and closes its connection, and nothing
  // changes in the window (kept), or the window goes at once (not kept).
  // `atClose` is what the window showed when it closed.
  void finish(bool keep, Shown& atClose) {
    ASSERT_TRUE(PumpUntil([this] { return desk_->closed(); }, kLoadLimit)) << "the window did not close";
    watch_.reset();
    atClose = Show(m());
    if (!keep) desk_.reset();
    ASSERT_TRUE(ConnectionsClosed()) << "a load hangs after the close";
    PumpFor(20ms);  // what the last loads handed over after closing their connections
    if (keep) {
      EXPECT_TRUE(Show(m()) == atClose) << "a load changed the window after the close";
      desk_.reset();
    }
  }

  std::unique_ptr<ui::DeskApp> desk_;
  std::unique_ptr<QObject> watch_;  // context of the close triggers
};

// The start-up lists hold 28 rows in all and ten pages wait for their
// loads. Even rounds close inside the hand-over of the 1st to 24th row, so
// loads always have changes pending; odd rounds close between two turns of
// the event loop, as a click on the close box comes, right after the window
// shows or up to 2.4 ms later.
TEST_F(ClosingUnderLoad, DuringTheElevenStartupLoads) {
  int during = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    open();
    const bool inChange = round % 2 == 0;
    if (inChange) closeOnChange(Lists(m()), 1 + round / 2 % 24, true);
    desk_->show();
    if (!inChange) {
      PumpFor(std::chrono::microseconds(100 * (round / 2)));
      desk_->window().close();
    }
    Shown atClose;
    ASSERT_NO_FATAL_FAILURE(finish(round % 4 < 2, atClose));
    bool pending = atClose.lists[0].size() < 10;
    for (int page = 3; page <= 12; ++page) pending = pending || atClose.pagesDisabled[page];
    if (inChange) {
      EXPECT_TRUE(pending) << "the close came after the loads";
    }
    during += pending;
  }
  RecordProperty("closed_while_loads_had_changes_pending", during);
}

// A platform load changes three lists (the boards emptied, the board brands,
// the CPUs), then enables the list and the pages: a close right after the
// choice, on each of those changes, or after a few milliseconds.
TEST_F(ClosingUnderLoad, DuringAPlatformLoad) {
  int during = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    open();
    desk_->show();
    ASSERT_TRUE(PumpUntil([this] { return m().platformList->rowCount() == 10 && !m().tabs->pageDisabled(12); },
                          kLoadLimit));
    ASSERT_TRUE(ConnectionsClosed());
    const desk::PartCategory& zb = m().categories[desk::kZb];
    const int step = round % 5;
    if (step >= 1 && step <= 3)
      closeOnChange({zb.partList, zb.brandList, m().categories[desk::kCpu].partList}, step, round % 2 == 0);
    ASSERT_TRUE(m().tabs->openPage(0));
    m().platformList->clickRow(round % 10);
    ASSERT_TRUE(m().platformList->disabled()) << "the choice started no load";
    if (step == 0) desk_->window().close();
    if (step == 4) {
      PumpFor(std::chrono::microseconds(100 * (round % 10)));
      desk_->window().close();
    }
    Shown atClose;
    ASSERT_NO_FATAL_FAILURE(finish(round % 4 < 2, atClose));
    const bool pending = atClose.listsDisabled[0];  // the end step enables the platform list
    if (step == 0 || (step <= 3 && round % 2 == 0)) {
      EXPECT_TRUE(pending) << "the close came after the load";
    }
    during += pending;
  }
  RecordProperty("closed_while_the_load_had_changes_pending", during);
}

}  // namespace
