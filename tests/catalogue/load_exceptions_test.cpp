// A load that meets an exception between connecting and closing (out of
// memory, say) still frees its result, closes its connection and runs its
// end step, so a list its choice disabled is enabled again. The exceptions
// are real allocation failures: this program's operator new fails on demand
// for the threads a test arms, at the sizes it names.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "catalogue/catalogue_desk.h"
#include "catalogue/catalogue_env.h"
#include "catalogue/load.h"
#include "platform/db.h"
#include "platform/template.h"
#include "platform/ui_thread.h"
#include "platform/units/units.h"
#include "support/test_support.h"
#include "ui/catalogue_desk.h"
#include "ui/desk_app.h"

namespace oom {

// Each arming fails one allocation, then disarms.
//
// Armed for one worker (from inside it): the first allocation of at least
// t_minBytes after t_skip such allocations fails.
thread_local std::size_t t_minBytes = 0;
thread_local int t_skip = 0;
// Armed for every worker of this program (threads that bear the UI thread's
// name, as workers started from it do; the toolkit names its own) but not
// the UI thread: the first allocation of at least g_minBytes fails.
std::atomic<std::size_t> g_minBytes{0};
std::atomic<std::thread::id> g_uiThread{};
std::atomic<int> g_failed{0};
char g_programName[16] = {};

bool IsOurWorker() {
  if (std::this_thread::get_id() == g_uiThread.load()) return false;
  char name[16] = {};
  prctl(PR_GET_NAME, name);
  return std::string_view(name) == g_programName;
}

bool ShouldFail(std::size_t size) {
  if (t_minBytes && size >= t_minBytes) {
    if (t_skip-- > 0) return false;
    t_minBytes = 0;
    return true;
  }
  std::size_t global = g_minBytes.load(std::memory_order_relaxed);
  return global && size >= global && IsOurWorker() && g_minBytes.compare_exchange_strong(global, 0);
}

// On the calling thread, from now until it ends.
void FailOnThisThread(std::size_t minBytes, int skip) {
  t_minBytes = minBytes;
  t_skip = skip;
}

// On every worker, while the object lives.
class FailOnWorkers {
 public:
  explicit FailOnWorkers(std::size_t minBytes) {
    prctl(PR_GET_NAME, g_programName);
    g_uiThread = std::this_thread::get_id();
    g_minBytes = minBytes;
  }
  ~FailOnWorkers() { g_minBytes = 0; }
};

}  // namespace oom

#if defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer the toolkit's own allocations would go through a
// replacement of ours, and TSan would take their frees for our code's; the
// failures are injected in the other builds only.
namespace oom {
constexpr bool kInjected = false;
}
#else
namespace oom {
constexpr bool kInjected = true;
}

void* operator new(std::size_t size) {
  if (oom::ShouldFail(size)) {
    ++oom::g_failed;
    throw std::bad_alloc();
  }
  for (;;) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif

namespace {

using namespace std::chrono_literals;
using catalogue_desk::OpenLoadConnections;
using testsupport::PumpUntil;

using uitest::kLoadLimit;
constexpr std::size_t kBig = 256 * 1024;  // far above any other allocation of a load

const testsupport::CatalogueEnv& Env() { return testsupport::TestCatalogueEnv(); }

bool ConnectionsClosed() {
  return PumpUntil([] { return OpenLoadConnections() == 0; }, kLoadLimit);
}

// ---- the common procedure, on a small window ----

class ProcedureExceptionTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Env().ok) << Env().error;
    ASSERT_TRUE(ConnectionsClosed()) << "connections of an earlier test are still open";
    handOff_ = ui::OpenHandOff();
    catalogue_desk::LoadWindow w = catalogue_desk::BuildLoadWindow();
    window_ = std::move(w.window);
    list_ = w.list;
    boxes_ = w.boxes;
    list_->replaceRows({{"old"}});
  }
  void TearDown() override {
    ui::CloseHandOff(handOff_);
    window_.reset();
  }

  std::shared_ptr<ui::HandOff> handOff_;
  std::unique_ptr<ui::Window> window_;
  units::ListView* list_ = nullptr;
  catalogue::SettingsBoxes boxes_;
};

struct ExceptionCase {
  const char* name;
  catalogue::Fill fill;
  int skip;  // big allocations let through before one fails; -1: the builder throws itself
};

void PrintTo(const ExceptionCase& c, std::ostream* os) { *os << c.name; }

class ProcedureExceptionCaseTest : public ProcedureExceptionTest,
                                   public testing::WithParamInterface<ExceptionCase> {};

TEST_P(ProcedureExceptionCaseTest, ClosesTheConnectionAndRunsTheEndStep) {
  const ExceptionCase& c = GetParam();
  if (c.skip >= 0 && !oom::kInjected) GTEST_SKIP() << "no allocation failures in this build";
  struct Seen {
    std::atomic<bool> connected{false};
    std::atomic<bool> threw{false};
    bool ended = false;  // UI thread
  };
  auto seen = std::make_shared<Seen>();
  catalogue::ListLoad load;
  // One row of a single field far larger than anything else the load holds.
  load.statement = [c, seen](DbConnection* connection) {
    seen->connected = connection != nullptr;
    if (c.skip < 0) throw std::bad_alloc();
    oom::FailOnThisThread(kBig, c.skip);
    return Text("select repeat('x', " + std::to_string(kBig) + ") as brand");
  };
  load.columns = {"brand"};
  load.list = list_;
  load.fill = c.fill;
  const int failedBefore = oom::g_failed;
  ASSERT_TRUE(StartThread([boxes = boxes_, load, seen] {
    const catalogue::EndStep end([seen] { seen->ended = true; });
    try {
      catalogue::RunLoad(boxes, load);
    } catch (const std::bad_alloc&) {
      seen->threw = true;
      throw;
    }
  }));
  ASSERT_TRUE(PumpUntil([&] { return seen->ended; }, kLoadLimit)) << "the end step did not run";
  EXPECT_TRUE(seen->connected);
  EXPECT_TRUE(seen->threw);
  if (c.skip >= 0) {
    EXPECT_EQ(oom::g_failed - failedBefore, 1);
  }
  EXPECT_TRUE(ConnectionsClosed()) << "the load left its connection open";
  EXPECT_EQ(list_->rowCount(), 1);
  EXPECT_EQ(list_->cellText(0, 0), "old");
}

using catalogue::Fill;
INSTANTIATE_TEST_SUITE_P(
    Points, ProcedureExceptionCaseTest,
    testing::Values(ExceptionCase{"StatementBuilderThrows", Fill::AppendEach, -1},
                    ExceptionCase{"ReadingAField", Fill::AppendEach, 0},          // DbReadField's copy
                    ExceptionCase{"HandingARowOver", Fill::AppendEach, 1},        // the row's copy for the UI
                    ExceptionCase{"CollectingTheRows", Fill::ReplaceAll, 1}));  // the row's copy into the result

// Out of memory inside DbConnect leaves no connection open behind it.
TEST(DbConnectOutOfMemory, LeavesNoConnectionOpen) {
  if (!oom::kInjected) GTEST_SKIP() << "no allocation failures in this build";
  ASSERT_TRUE(Env().ok) << Env().error;
  ASSERT_TRUE(ConnectionsClosed());
  bool threw = false;
  std::thread([&threw] {
    oom::FailOnThisThread(1, 0);
    try {
      const DbConnectionOwner c(DbConnect(Env().host, Env().user, Env().password, "zuk_k", Env().port));
    } catch (const std::bad_alloc&) {
      threw = true;
    }
  }).join();
  EXPECT_TRUE(threw);
  EXPECT_TRUE(ConnectionsClosed()) << "the connection was left open";
}

// ---- the desk's own loaders ----

// A name in a list long enough that escaping it for the statement (twice its
// size) is the one allocation that fails.
const Text kLongName(kBig * 2 / 3, 'x');

enum class Choice { Brand, Motherboard, Platform };

struct DeskCase {
  const char* name;
  Choice choice;
};

void PrintTo(const DeskCase& c, std::ostream* os) { *os << c.name; }

class DeskExceptionTest : public uitest::CatalogueDeskTest, public testing::WithParamInterface<DeskCase> {
 protected:
  void SetUp() override {
    if (!oom::kInjected) GTEST_SKIP() << "no allocation failures in this build";
    ASSERT_TRUE(Env().ok) << Env().error;
    app_ = std::make_unique<ui::DeskApp>(catalogue_desk::CatalogueSettings());
    app_->show();
    ASSERT_TRUE(PumpUntil([this] { return m().platformList->rowCount() == 10 && !m().tabs->pageDisabled(12); },
                          kLoadLimit));
    ASSERT_TRUE(ConnectionsClosed());
  }

  // Opens the list's page and clicks the row; the list is the one its load disables.
  void choose(units::ListView& list, int page, int row) const {
    ASSERT_TRUE(m().tabs->openPage(page));
    list.clickRow(row);
    ASSERT_TRUE(list.disabled()) << "the choice started no load";
  }
};

TEST_P(DeskExceptionTest, TheChosenListIsEnabledAgainAndTheNextChoiceLoads) {
  const desk::PartCategory& zb = m().categories[desk::kZb];
  const desk::PartCategory& xk = m().categories[desk::kXk];
  const desk::PartCategory& cpu = m().categories[desk::kCpu];
  units::ListView* chosen = nullptr;
  int page = 0;
  switch (GetParam().choice) {
    case Choice::Brand:
      chosen = xk.brandList;
      page = xk.info->page;
      break;
    case Choice::Motherboard:
      LoadPlatform(0);
      chosen = zb.brandList;
      page = zb.info->page;
      break;
    case Choice::Platform:
      chosen = m().platformList;
      break;
  }
  units::Row longRow(chosen->columnCount());
  longRow[0] = kLongName;
  chosen->appendRow(longRow);
  const int failedBefore = oom::g_failed;
  {
    const oom::FailOnWorkers failing(kBig);
    choose(*chosen, page, chosen->rowCount() - 1);
    ASSERT_TRUE(WaitEnabled(*chosen)) << "the list its choice disabled stays disabled";
  }
  EXPECT_EQ(oom::g_failed - failedBefore, 1);
  EXPECT_TRUE(ConnectionsClosed()) << "the load left its connection open";
  if (GetParam().choice == Choice::Platform) {
    EXPECT_FALSE(m().tabs->pageDisabled(zb.info->page));
    EXPECT_FALSE(m().tabs->pageDisabled(cpu.info->page));
    EXPECT_EQ(zb.brandList->rowCount(), 5);  // refilled before the CPU statement was built
  }

  // The desk carries on: the next choice in the same list loads as ever.
  switch (GetParam().choice) {
    case Choice::Brand:
      choose(*chosen, page, 7);
      ASSERT_TRUE(WaitEnabled(*chosen));
      EXPECT_EQ(xk.partList->rowCount(), 1);
      break;
    case Choice::Motherboard:
      choose(*chosen, page, 0);
      ASSERT_TRUE(WaitEnabled(*chosen));
      EXPECT_EQ(zb.partList->rowCount(), 4);
      break;
    case Choice::Platform:
      LoadPlatform(1);
      ASSERT_EQ(cpu.partList->rowCount(), 1);
      EXPECT_EQ(cpu.partList->cellText(0, 1), "cpu P'Q");
      break;
  }
  EXPECT_TRUE(ConnectionsClosed());
}

INSTANTIATE_TEST_SUITE_P(Loaders, DeskExceptionTest,
                         testing::Values(DeskCase{"BrandChoice", Choice::Brand},
                                         DeskCase{"MotherboardBrandChoice", Choice::Motherboard},
                                         DeskCase{"PlatformChoice", Choice::Platform}));

}  // namespace
