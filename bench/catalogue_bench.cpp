// Catalogue loads end to end, in a real main window against a real catalogue
// server on 127.0.0.1:
//  - a brand choice until its rows are shown, for brands of 1 000, 10 000 and
//    100 000 parts, beside the `mariadb` command-line client running the same
//    statement against the same server (goal: at most 1.3 times the client's
//    time at 100 000 rows);
//  - the longest stall of the UI thread (a 1 ms timer's largest gap between
//    ticks) while the eleven start-up loads run and while a 100 000-row
//    result replaces a part list (goal: under 16 ms).
//
// The server: the env file named by QUOVRA_BENCH_DB_ENV (as written by
// scripts/catalogue-server.sh), or else a private one started in a temporary
// folder for this run and stopped at its end. The benchmark's parts and
// brands (brand names starting "bench", replaced on every run) are generated
// there through the admin socket; on a server given by QUOVRA_BENCH_DB_ENV
// they are removed again at exit, so its catalogue is left as it was.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue_env.h"
#include "catalogue/choices.h"
#include "catalogue/statements.h"
#include "desk/categories.h"
#include "desk/settings.h"
#include "platform/db.h"
#include "platform/units/units.h"
#include "stall_meter.h"
#include "support/pump.h"
#include "ui/desk_app.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kStartupBrandsPerCategory = 2000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs a program (no shell) with stdin from `input` (or /dev/null) and stdout
// to /dev/null; answers its exit status, -1 when it could not run.
int Run(const std::vector<std::string>& argv, const std::string& input = "/dev/null") {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Server {
  bool ok = false;
  std::string error;
  testsupport::CatalogueEnv env;
  std::string clientConfig;  // 0600 option file with the desk's account for the client
  int platforms = 0;         // rows of zuk_platform_b
};

// Every row the benchmark adds, and nothing else, has a brand starting "bench".
constexpr const char* kRemoveBenchRows =
    "DELETE FROM zuk_access_b WHERE brand LIKE 'bench%';\n"
    "DELETE FROM zuk_brand_b WHERE brand LIKE 'bench%';\n";

// Runs SQL text as the admin account over the server's socket.
bool Admin(const testsupport::CatalogueEnv& env, const std::string& sqlFile) {
  return Run({"mariadb", "--no-defaults", "--connect-timeout=5", "--socket=" + env.socket,
              "--user=" + env.adminUser, "--default-character-set=utf8mb4", "zuk_k"},
             sqlFile) == 0;
}

// This run's temporary folder (work files, and the server when we start one).
std::string g_workDir;
bool g_ownServer = false;
// A server we were given, once we may have added rows to it.
testsupport::CatalogueEnv g_givenServer;
bool g_addedRows = false;
void CleanUp() {
  if (g_workDir.empty()) return;
  if (g_ownServer) {
    Run({QUOVRA_SOURCE_DIR "/scripts/catalogue-server.sh", "stop", g_workDir + "/server"});
  } else if (g_addedRows) {
    const std::string sqlFile = g_workDir + "/remove.sql";
    std::ofstream(sqlFile) << kRemoveBenchRows;
    if (!Admin(g_givenServer, sqlFile))
      std::fprintf(stderr, "could not remove the benchmark's rows (brands 'bench%%') from the server\n");
  }
  Run({"rm", "-rf", g_workDir});
}

// The benchmark's rows: one xk brand per size, and many brands in each
// start-up category so that the start-up appends are many.
std::string BenchSql() {
  std::string sql = kRemoveBenchRows;
  for (int size : {1000, 10000, 100000}) {
    const std::string brand = "bench" + std::to_string(size);
    sql += "INSERT INTO zuk_brand_b (brand, sort, paixu) VALUES ('" + brand + "', 'xk', 100);\n";
    sql += "INSERT INTO zuk_access_b (sort, brand, jg, model, repair, tp) SELECT 'xk', '" + brand +
           "', 100 + seq % 4000, CONCAT('基准显卡 型号 ', seq), '三年', CONCAT('bench_', seq, '.jpg') FROM seq_1_to_" +
           std::to_string(size) + ";\n";
  }
  std::string codes;
  for (int index : desk::kStartupLoadOrder) {
    codes += codes.empty() ? "SELECT '" : " UNION ALL SELECT '";
    codes += desk::kCategories[index].code;
    codes += "' AS code";
  }
  sql += "INSERT INTO zuk_brand_b (brand, sort, paixu) SELECT CONCAT('bench品牌', seq), c.code, 1000 + seq FROM seq_1_to_" +
         std::to_string(kStartupBrandsPerCategory) + ", (" + codes + ") c;\n";
  return sql;
}

const Server& TheServer() {
  static const Server server = [] {
    Server s;
    char dir[] = "/tmp/quovra-bench-XXXXXX";
    if (!mkdtemp(dir)) {
      s.error = "cannot make a temporary folder";
      return s;
    }
    g_workDir = dir;
    std::atexit(CleanUp);
    std::string envPath;
    if (const char* given = std::getenv("QUOVRA_BENCH_DB_ENV")) {
      envPath = given;
    } else {
      g_ownServer = true;
      if (Run({QUOVRA_SOURCE_DIR "/scripts/catalogue-server.sh", "start", g_workDir + "/server",
               QUOVRA_SOURCE_DIR "/tests/fixtures/test-catalogue.sql"}) != 0) {
        s.error = "scripts/catalogue-server.sh start failed";
        return s;
      }
      envPath = g_workDir + "/server/env";
    }
    s.env = testsupport::ReadCatalogueEnv(envPath);
    if (!s.env.ok) {
      s.error = s.env.error;
      return s;
    }
    const std::string sqlFile = g_workDir + "/bench.sql";
    std::ofstream(sqlFile) << BenchSql();
    if (!g_ownServer) {
      // Also a load that fails half-way may have added rows.
      g_givenServer = s.env;
      g_addedRows = true;
    }
    if (!Admin(s.env, sqlFile)) {
      s.error = "generating the benchmark rows through the admin socket failed";
      return s;
    }
    DbConnection* c = DbConnect(s.env.host, s.env.user, s.env.password, "zuk_k", s.env.port);
    if (DbExecute(c, "select count(*) as n from zuk_platform_b")) {
      DbResult* r = DbStoreResult(c);
      DbFirstRow(r);
      Text n;
      if (DbReadField(r, "n", n)) s.platforms = std::atoi(n.c_str());
      DbFreeResult(r);
    }
    DbClose(c);
    if (s.platforms <= 0) {
      s.error = "cannot count the platforms of the catalogue";
      return s;
    }
    // The client reads the account from a private option file, never from
    // its command line.
    s.clientConfig = g_workDir + "/client.cnf";
    {
      const mode_t old = umask(077);
      std::ofstream(s.clientConfig) << "[client]\nuser=" << s.env.user << "\npassword=" << s.env.password << "\n";
      umask(old);
    }
    s.ok = true;
    return s;
  }();
  return server;
}

using testsupport::PumpFor;
using testsupport::PumpUntil;

// How long a figure waits for a load before it is given up.
constexpr std::chrono::milliseconds kLoadLimit = 120s;

using bench::StallMeter;

// A shown main window whose start-up loads have ended.
class Desk {
 public:
  explicit Desk(const Server& s) : platforms_(s.platforms) {
    desk::DeskSettings settings = desk::BuiltInSettings();
    settings.serverHost = s.env.host;
    settings.serverPort = std::to_string(s.env.port);
    settings.serverUser = s.env.user;
    settings.serverPassword = s.env.password;
    settings.webHost = "127.0.0.1:1";  // no web traffic in the figures
    app_ = std::make_unique<ui::DeskApp>(settings);
    app_->show();
    ok_ = PumpUntil([this] { return startupDone(1); }, kLoadLimit);
    for (int index : desk::kStartupLoadOrder) base_.push_back(m().categories[index].brandList->rowCount());
    // Let the window settle (first layout, web views) before any figure.
    PumpFor(300ms);
  }
  bool ok() const { return ok_; }
  const desk::MainUnits& m() const { return app_->units(); }

  // Every start-up list holds `times` copies of its catalogue rows (the
  // first time: at least the generated brands).
  bool startupDone(int times) const {
    for (int page = 3; page <= 12; ++page)
      if (m().tabs->pageDisabled(page)) return false;
    if (m().platformList->rowCount() != platforms_ * times) return false;
    for (std::size_t i = 0; i < desk::kStartupLoadOrder.size(); ++i) {
      const int rows = m().categories[desk::kStartupLoadOrder[i]].brandList->rowCount();
      if (base_.empty() ? rows < kStartupBrandsPerCategory : rows != base_[i] * times) return false;
    }
    return true;
  }

  int brandRow(const Text& brand) const {
    const units::ListView& list = *m().categories[desk::kXk].brandList;
    for (int r = 0; r < list.rowCount(); ++r)
      if (list.cellText(r, 0) == brand) return r;
    return -1;
  }

  // A brand choice until its rows are shown; false when it did not end.
  bool chooseBrand(int row, int expectedRows) const {
    const desk::PartCategory& xk = m().categories[desk::kXk];
    if (!m().tabs->openPage(xk.info->page)) return false;
    xk.brandList->clickRow(row);
    if (!xk.brandList->disabled()) return false;  // no load started
    const bool ended = PumpUntil(
        [&] { return !xk.brandList->disabled() && xk.partList->rowCount() == expectedRows; }, kLoadLimit);
    if (ended) xk.partList->widget()->repaint();
    return ended;
  }

 private:
  int platforms_;
  std::unique_ptr<ui::DeskApp> app_;
  bool ok_ = false;
  std::vector<int> base_;  // brand rows per start-up list after the first start-up
};

double ClientMs(const Server& s, const Text& statement) {
  const auto t0 = Clock::now();
  const int rc = Run({"mariadb", "--defaults-file=" + s.clientConfig, "--batch", "--skip-column-names",
                      "--default-character-set=gbk", "-h", s.env.host, "-P", std::to_string(s.env.port), "zuk_k",
                      "-e", statement});
  return rc == 0 ? Ms(Clock::now() - t0) : -1;
}

void BM_BrandChoiceUntilShown(benchmark::State& state) {
  const Server& s = TheServer();
  if (!s.ok) return state.SkipWithError(s.error.c_str());
  const int size = static_cast<int>(state.range(0));
  Desk desk(s);
  if (!desk.ok()) return state.SkipWithError("the start-up loads did not end");
  const Text brand = "bench" + std::to_string(size);
  const int row = desk.brandRow(brand), other = desk.brandRow("七彩"_gbk);
  if (row < 0 || other < 0) return state.SkipWithError("benchmark brands missing");

  DbConnection* c = DbConnect(s.env.host, s.env.user, s.env.password, "zuk_k", s.env.port);
  const Text statement = catalogue::PartListStatement("xk", brand, [c](const Text& t) { return DbEscape(c, t); });
  DbClose(c);

  double deskTotal = 0, clientTotal = 0, deskBest = 1e300, clientBest = 1e300;
  int n = 0;
  for (auto _ : state) {
    if (!desk.chooseBrand(other, 3)) return state.SkipWithError("the other brand's load did not end");
    const auto t0 = Clock::now();
    if (!desk.chooseBrand(row, size)) return state.SkipWithError("the brand's load did not end");
    const double deskMs = Ms(Clock::now() - t0);
    state.SetIterationTime(deskMs / 1000);
    const double clientMs = ClientMs(s, statement);
    if (clientMs < 0) return state.SkipWithError("the mariadb client failed");
    deskTotal += deskMs;
    clientTotal += clientMs;
    deskBest = std::min(deskBest, deskMs);
    clientBest = std::min(clientBest, clientMs);
    ++n;
  }
  state.counters["desk_ms"] = deskTotal / n;
  state.counters["client_ms"] = clientTotal / n;
  state.counters["ratio"] = deskTotal / clientTotal;
  std::printf("brand choice, %6d parts: desk %8.1f ms (best %8.1f), mariadb client %8.1f ms (best %8.1f), "
              "ratio %.2f%s\n",
              size, deskTotal / n, deskBest, clientTotal / n, clientBest, deskTotal / clientTotal,
              size == 100000 ? (deskTotal / clientTotal <= 1.3 ? "  [goal <= 1.3: met]" : "  [goal <= 1.3: NOT met]")
                             : "");
}
BENCHMARK(BM_BrandChoiceUntilShown)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void PrintStall(const char* what, double worstMs) {
  std::printf("longest UI stall %s: %.1f ms  [goal < 16 ms: %s]\n", what, worstMs, worstMs < 16 ? "met" : "NOT met");
}

// The eleven start-up loads (platform list and ten brand lists of
// kStartupBrandsPerCategory and more rows each, appended row by row), run
// again on a settled window so that the window's own first layout is not
// counted.
void BM_StartupLoadsStall(benchmark::State& state) {
  const Server& s = TheServer();
  if (!s.ok) return state.SkipWithError(s.error.c_str());
  Desk desk(s);
  if (!desk.ok()) return state.SkipWithError("the start-up loads did not end");
  StallMeter meter;
  double worst = 0;
  int times = 1;
  for (auto _ : state) {
    meter.start();
    catalogue::StartStartupLoads(desk.m());
    ++times;
    if (!PumpUntil([&] { return desk.startupDone(times); }, kLoadLimit))
      return state.SkipWithError("the loads did not end");
    worst = std::max(worst, meter.stopMs());
  }
  state.counters["worst_stall_ms"] = worst;
  PrintStall("during the eleven start-up loads", worst);
}
BENCHMARK(BM_StartupLoadsStall)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ReplacementStall(benchmark::State& state) {
  const Server& s = TheServer();
  if (!s.ok) return state.SkipWithError(s.error.c_str());
  Desk desk(s);
  if (!desk.ok()) return state.SkipWithError("the start-up loads did not end");
  const int row = desk.brandRow("bench100000"), other = desk.brandRow("七彩"_gbk);
  if (row < 0 || other < 0) return state.SkipWithError("benchmark brands missing");
  StallMeter meter;
  double worst = 0;
  for (auto _ : state) {
    // Both directions: 3 rows -> 100 000 and 100 000 -> 3.
    meter.start();
    if (!desk.chooseBrand(row, 100000)) return state.SkipWithError("the load did not end");
    if (!desk.chooseBrand(other, 3)) return state.SkipWithError("the load did not end");
    worst = std::max(worst, meter.stopMs());
  }
  state.counters["worst_stall_ms"] = worst;
  PrintStall("during a 100 000-row replacement", worst);
}
BENCHMARK(BM_ReplacementStall)->Iterations(4)->Unit(benchmark::kMillisecond);

// The same meter on the settled window with nothing to do: the floor under
// the two figures above. Names the event dispatcher, since Qt's glib one runs
// a timer that has fired at idle priority until the loop next goes idle, so a
// steady stream of queued changes delays its ticks more than the UNIX one
// (QT_NO_GLIB=1) does.
void BM_IdleStall(benchmark::State& state) {
  const Server& s = TheServer();
  if (!s.ok) return state.SkipWithError(s.error.c_str());
  Desk desk(s);
  if (!desk.ok()) return state.SkipWithError("the start-up loads did not end");
  StallMeter meter;
  double worst = 0;
  for (auto _ : state) {
    meter.start();
    PumpFor(500ms);
    worst = std::max(worst, meter.stopMs());
  }
  state.counters["worst_stall_ms"] = worst;
  const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  std::printf("longest UI stall idle: %.1f ms, the meter's floor under the stalls above (event dispatcher %s)\n", worst,
              dispatcher ? dispatcher->metaObject()->className() : "none");
}
BENCHMARK(BM_IdleStall)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
