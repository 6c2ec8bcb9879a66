#pragma once
// A real main window on the test catalogue (CTest's catalogue_db fixture) and,
// where a test has it, the test shop site (http_site): the loads fill the
// lists as they do for a seller, and the helpers choose as a seller does.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "catalogue/catalogue_desk.h"
#include "catalogue/catalogue_env.h"
#include "desk/categories.h"
#include "support/test_support.h"
#include "ui/desk_fixture.h"

namespace uitest {

// How long a test waits for a load.
inline constexpr std::chrono::milliseconds kLoadLimit{60000};

class CatalogueDeskTest : public DeskTest {
 protected:
  static const testsupport::CatalogueEnv& Catalogue() { return testsupport::TestCatalogueEnv(); }

  // Builds and shows the desk on the test catalogue with `webHost`, then waits
  // for the start-up lists.
  void OpenDesk(const Text& webHost) {
    ASSERT_TRUE(Catalogue().ok) << Catalogue().error;
    settings_ = catalogue_desk::CatalogueSettings();
    settings_.webHost = webHost;
    app_ = std::make_unique<ui::DeskApp>(settings_);
    app_->show();
    ASSERT_TRUE(testsupport::PumpUntil([this] { return StartupDone(); }, kLoadLimit))
        << "start-up loads did not end";
  }
  void SetUp() override {}  // each test opens its desk with the web host it needs

  bool StartupDone() const {
    for (int page = 3; page <= 12; ++page)
      if (m().tabs->pageDisabled(page)) return false;
    return m().platformList->rowCount() > 0;
  }

  units::ListView& brands(int category) const { return *row(category).brandList; }
  units::ListView& parts(int category) const { return *row(category).partList; }

  bool WaitEnabled(const units::Unit& unit) const {
    return testsupport::PumpUntil([&unit] { return !unit.disabled(); }, kLoadLimit);
  }
  // Opens the category's page and clicks the brand at `index`; waits for its parts.
  void LoadBrand(int category, int index) const {
    ASSERT_TRUE(m().tabs->openPage(row(category).info->page));
    brands(category).clickRow(index);
    ASSERT_TRUE(brands(category).disabled()) << "the brand choice started no load";
    ASSERT_TRUE(WaitEnabled(brands(category)));
  }
  // Clicks the platform at `index` on page 0; waits for its CPUs and boards.
  void LoadPlatform(int index) const {
    ASSERT_TRUE(m().tabs->openPage(0));
    m().platformList->clickRow(index);
    ASSERT_TRUE(m().platformList->disabled()) << "the platform choice started no load";
    ASSERT_TRUE(WaitEnabled(*m().platformList));
  }
  // The row of the part list whose model (column 1) is `model`, -1 if none.
  static int RowOfModel(const units::ListView& list, const Text& model) {
    for (int r = 0; r < list.rowCount(); ++r)
      if (list.cellText(r, 1) == model) return r;
    return -1;
  }
  // Opens the category's page and clicks a part as a seller does.
  void ClickPart(int category, int rowIndex) const {
    ASSERT_TRUE(m().tabs->openPage(row(category).info->page));
    ASSERT_GE(rowIndex, 0);
    parts(category).clickRow(rowIndex);
  }
};

}  // namespace uitest
