// The catalogue loads in a real main window against the real test catalogue:
// start-up lists, brand choice, platform choice, motherboard choice, hostile
// names, and faults of the server and of the connection. A small TCP relay in
// front of the server holds, cuts or rewrites a load's traffic where a test
// needs it.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/catalogue_desk.h"
#include "catalogue/catalogue_env.h"
#include "catalogue/load.h"
#include "catalogue/net_faults.h"
#include "desk/categories.h"
#include "platform/db.h"
#include "platform/template.h"
#include "platform/ui_thread.h"
#include "platform/units/units.h"
#include "support/test_support.h"
#include "ui/catalogue_desk.h"
#include "ui/desk_fixture.h"

namespace {

using namespace std::chrono_literals;
using Rows = std::vector<std::vector<std::string>>;  // cells as UTF-8, for readable failures

// ---- helpers ---------------------------------------------------------------

using netfaults::ClosedPort;
using netfaults::ConnectTimeout;
using netfaults::SecondsSince;
using testsupport::EncodedImage;
using testsupport::PumpFor;
using testsupport::PumpUntil;

// How long a test waits for a load, or for what a relay sees of one.
using uitest::kLoadLimit;

// Counts the ticks of a timer on the UI thread: it only fires while the UI
// thread answers, so a long gap between ticks is a stall.
class Ticker {
 public:
  Ticker() : last_(std::chrono::steady_clock::now()) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const auto now = std::chrono::steady_clock::now();
      longestGap_ = std::max(longestGap_, now - last_);
      last_ = now;
      ++ticks_;
    });
    timer_.start(10);
  }
  int ticks() const { return ticks_; }
  // The longest time the UI thread went without a tick, up to now.
  double longestGapMs() const {
    const auto gap = std::max(longestGap_, std::chrono::steady_clock::now() - last_);
    return std::chrono::duration<double, std::milli>(gap).count();
  }

 private:
  QTimer timer_;
  int ticks_ = 0;
  std::chrono::steady_clock::time_point last_;
  std::chrono::steady_clock::duration longestGap_{};
};

// A stall this long would mean the UI thread itself waited for the server:
// far above any scheduling delay, far below the connect time-outs used.
constexpr double kStallMs = 1000;

Rows RowsOf(const units::ListView& list) {
  Rows rows;
  for (int r = 0; r < list.rowCount(); ++r) {
    std::vector<std::string> cells;
    for (int c = 0; c < list.columnCount(); ++c) cells.push_back(text::ToUtf8(list.cellText(r, c)));
    rows.push_back(cells);
  }
  return rows;
}

std::vector<std::string> Column(const units::ListView& list, int column) {
  std::vector<std::string> cells;
  for (int r = 0; r < list.rowCount(); ++r) cells.push_back(text::ToUtf8(list.cellText(r, column)));
  return cells;
}

// Rows of equal price come in the server's order: compare the prices in
// order and the rows as a set.
void ExpectPriceOrdered(const units::ListView& list, Rows expected) {
  Rows actual = RowsOf(list);
  std::vector<std::string> prices, expectedPrices;
  for (auto& r : actual) prices.push_back(r.at(0));
  for (auto& r : expected) expectedPrices.push_back(r.at(0));
  EXPECT_EQ(prices, expectedPrices);
  std::sort(actual.begin(), actual.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(actual, expected);
}

bool MessageBoxShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(w) && w->isVisible()) return true;
  return false;
}

// Byte strings to replace, each by one of the same length, so that the
// packets that carry them keep their lengths.
using Rewrites = std::vector<std::pair<std::string, std::string>>;

// A TCP relay on 127.0.0.1 in front of the catalogue server.
//  Silent:       accepts and never answers (a server that never greets).
//  HoldAtMarker: passes everything until the client sends `marker` (a bit
//                of a statement), then holds that and all later client bytes
//                until release().
//  CutAtMarker:  passes the statement holding `marker`, then `cutAfter`
//                bytes of the answer, then drops the connection.
//  Rewrite:      passes whole protocol packets, with `toServer` replaced in
//                what the client sends (a statement naming another table)
//                and `toClient` in what the server sends (a result whose
//                column is named otherwise).
class Relay {
 public:
  enum class Mode { Silent, HoldAtMarker, CutAtMarker, Rewrite };

  Relay(int target, Mode mode, std::string marker = {}, std::size_t cutAfter = 0)
      : Relay(target, mode, std::move(marker), cutAfter, {}, {}) {}
  Relay(int target, Rewrites toServer, Rewrites toClient)
      : Relay(target, Mode::Rewrite, {}, 0, std::move(toServer), std::move(toClient)) {}

 private:
  Relay(int target, Mode mode, std::string marker, std::size_t cutAfter, Rewrites toServer, Rewrites toClient)
      : target_(target),
        mode_(mode),
        marker_(std::move(marker)),
        cutAfter_(cutAfter),
        toServer_(std::move(toServer)),
        toClient_(std::move(toClient)) {
    for (const Rewrites* r : {&toServer_, &toClient_})
      for (const auto& [from, to] : *r)
        if (from.size() != to.size()) ADD_FAILURE() << "a rewrite must keep the length: " << from;
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { run(); });
  }

 public:
  ~Relay() {
    stop_ = true;
    poke();
    thread_.join();
    for (Link& l : links_) {
      closeFd(l.client);
      closeFd(l.server);
    }
    closeFd(wake_[0]);
    closeFd(wake_[1]);
  }
  int port() const { return listener_.port(); }
  int accepted() const { return accepted_; }
  int holding() const { return holding_; }      // connections held at the marker
  int finished() const { return finished_; }  // connections closed by either side
  void release() {
    release_ = true;
    poke();
  }

 private:
  struct Link {
    int client = -1, server = -1;
    std::string tail;  // the last client bytes, to find a marker split over reads
    std::string held;
    std::string up, down;  // Rewrite: bytes of packets not yet whole, each way
    bool holding = false, cutting = false;
    std::size_t passed = 0;  // answer bytes passed since the marker (cutting)
  };

  static void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  static void sendAll(int fd, const char* p, std::size_t n) {
    while (n > 0 && fd >= 0) {
      const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
      if (k <= 0) return;
      p += k;
      n -= static_cast<std::size_t>(k);
    }
  }
  void poke() {
    const char c = 0;
    if (wake_[1] >= 0) (void)!::write(wake_[1], &c, 1);
  }
  void drop(Link& l) {
    if (l.client >= 0) ++finished_;
    closeFd(l.client);
    closeFd(l.server);
  }
  void accept() {
    Link l;
    l.client = ::accept(listener_.fd(), nullptr, nullptr);
    if (l.client < 0) return;
    ++accepted_;
    if (mode_ != Mode::Silent) l.server = netfaults::ConnectLoopback(target_);
    links_.push_back(std::move(l));
  }
  // Sends the whole packets at the front of `pending` (3-byte little-endian
  // length, sequence byte, body) with the rewrites applied to their bodies,
  // and keeps the rest for the next read.
  static void forwardPackets(std::string& pending, const Rewrites& rewrites, int fd) {
    std::size_t at = 0;
    while (pending.size() - at >= 4) {
      const auto byte = [&](std::size_t i) {
        return static_cast<std::size_t>(static_cast<unsigned char>(pending[at + i]));
      };
      const std::size_t size = 4 + (byte(0) | byte(1) << 8 | byte(2) << 16);
      if (pending.size() - at < size) break;
      std::string packet = pending.substr(at, size);
      for (const auto& [from, to] : rewrites)
        for (std::size_t p = packet.find(from, 4); p != std::string::npos; p = packet.find(from, p + to.size()))
          packet.replace(p, from.size(), to);
      sendAll(fd, packet.data(), packet.size());
      at += size;
    }
    pending.erase(0, at);
  }
  void fromClient(Link& l) {
    char buf[65536];
    const ssize_t n = ::recv(l.client, buf, sizeof buf, 0);
    if (n <= 0) return drop(l);
    if (mode_ == Mode::Silent) return;
    if (mode_ == Mode::Rewrite) {
      l.up.append(buf, static_cast<std::size_t>(n));
      return forwardPackets(l.up, toServer_, l.server);
    }
    std::string chunk(buf, static_cast<std::size_t>(n));
    if (l.holding) {
      l.held += chunk;
      return;
    }
    const std::string seen = l.tail + chunk;
    l.tail = seen.substr(seen.size() > marker_.size() ? seen.size() - marker_.size() : 0);
    const bool marked = !marker_.empty() && seen.find(marker_) != std::string::npos;
    if (marked && mode_ == Mode::HoldAtMarker && !release_) {
      l.holding = true;
      l.held = chunk;
      ++holding_;
      return;
    }
    if (marked && mode_ == Mode::CutAtMarker) l.cutting = true;
    sendAll(l.server, chunk.data(), chunk.size());
  }
  void fromServer(Link& l) {
    char buf[65536];
    const ssize_t n = ::recv(l.server, buf, sizeof buf, 0);
    if (n <= 0) return drop(l);
    std::size_t k = static_cast<std::size_t>(n);
    if (mode_ == Mode::Rewrite) {
      l.down.append(buf, k);
      return forwardPackets(l.down, toClient_, l.client);
    }
    if (l.cutting) {
      k = std::min(k, cutAfter_ - l.passed);
      sendAll(l.client, buf, k);
      l.passed += k;
      if (l.passed >= cutAfter_) drop(l);
      return;
    }
    sendAll(l.client, buf, k);
  }
  void run() {
    while (!stop_) {
      if (release_) {
        for (Link& l : links_) {
          if (!l.holding) continue;
          l.holding = false;
          sendAll(l.server, l.held.data(), l.held.size());
          l.held.clear();
        }
      }
      std::vector<pollfd> fds{{listener_.fd(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
      std::vector<std::pair<std::size_t, bool>> who;  // link, is client
      for (std::size_t i = 0; i < links_.size(); ++i) {
        if (links_[i].client >= 0) {
          fds.push_back({links_[i].client, POLLIN, 0});
          who.push_back({i, true});
        }
        if (links_[i].server >= 0) {
          fds.push_back({links_[i].server, POLLIN, 0});
          who.push_back({i, false});
        }
      }
      if (::poll(fds.data(), fds.size(), 200) <= 0) continue;
      if (fds[1].revents) {
        char c[64];
        (void)!::read(wake_[0], c, sizeof c);
      }
      for (std::size_t i = 2; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        Link& l = links_[who[i - 2].first];
        // A link dropped earlier in this round has no descriptors left.
        if (who[i - 2].second ? l.client != fds[i].fd : l.server != fds[i].fd) continue;
        if (who[i - 2].second) fromClient(l);
        else fromServer(l);
      }
      if (fds[0].revents) accept();
    }
  }

  int target_;
  Mode mode_;
  std::string marker_;
  std::size_t cutAfter_;
  Rewrites toServer_, toClient_;
  netfaults::LoopbackListener listener_{32};
  int wake_[2] = {-1, -1};
  std::vector<Link> links_;  // relay thread only
  std::atomic<bool> stop_{false}, release_{false};
  std::atomic<int> accepted_{0}, holding_{0}, finished_{0};
  std::thread thread_;
};

// ---- the desk against the test catalogue -----------------------------------

using desk::kCpu;
using desk::kNc;
using desk::kXk;
using desk::kYp;
using desk::kZb;

const testsupport::CatalogueEnv& Env() { return testsupport::TestCatalogueEnv(); }

class LoaderTest : public uitest::CatalogueDeskTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Env().ok) << Env().error;
    settings_ = catalogue_desk::CatalogueSettings();
    adjustSettings(settings_);
    app_ = std::make_unique<ui::DeskApp>(settings_);
    app_->show();
    if (waitForStartup_) {
      ASSERT_TRUE(PumpUntil([this] { return startupDone(); }, kLoadLimit)) << "start-up loads did not end";
    }
  }
  virtual void adjustSettings(desk::DeskSettings&) {}

  bool startupDone() const { return StartupDone() && m().platformList->rowCount() == 10; }

  void usePort(int port) const { m().serverPortBox->setContent(std::to_string(port)); }
  void useServer() const { usePort(Env().port); }

  void chooseBrand(int category, int index) const {
    ASSERT_TRUE(m().tabs->openPage(row(category).info->page));
    brands(category).clickRow(index);
  }
  void choosePlatform(int index) const {
    ASSERT_TRUE(m().tabs->openPage(0));
    m().platformList->clickRow(index);
  }
  // A load through `relay`: the port box points at it only until the load
  // has read its settings and connected.
  void throughRelay(const Relay& relay, const std::function<void()>& start) const {
    usePort(relay.port());
    const int before = relay.accepted();
    start();
    EXPECT_TRUE(PumpUntil([&] { return relay.accepted() > before; }, kLoadLimit));
    useServer();
  }

  bool waitForStartup_ = true;
};

TEST_F(LoaderTest, StartupFillsThePlatformAndTenBrandListsAndEnablesTheirPages) {
  EXPECT_EQ(RowsOf(*m().platformList), (Rows{{"测试平台一", "第一测试平台，四核"},
                                             {"P'Q", "带引号的平台"},
                                             {"P\\'Q", "引号的仿冒"},
                                             {"P\\B", "带反斜杠的平台"},
                                             {"PB", "反斜杠的仿冒"},
                                             {"縗平台", "尾字节为反斜杠的平台"},
                                             {"重复", "重复一"},
                                             {"空平台", ""},
                                             {"重复", "重复二"},
                                             {"平台縗", "名称以反斜杠尾字节结尾的平台"}}));
  // paixu numeric (9 before 10), a brand held twice listed twice, none for gq.
  const std::vector<std::pair<int, std::vector<std::string>>> expected = {
      {kXk, {"A'B", "A\\'B", "A\\B", "AB", "縗牌", "縗", "七彩", "影星"}},
      {kYp, {"星盘", "星盘", "磐石"}},
      {kNc, {"恒存"}},
      {desk::kGq, {}},
      {desk::kJx, {"坚壳"}},
      {desk::kDy, {"稳电"}},
      {desk::kXsq, {"明屏"}},
      {desk::kJs, {"快键"}},
      {desk::kSrq, {"清风"}},
      {desk::kYx, {"雷声"}},
  };
  for (const auto& [category, names] : expected) {
    SCOPED_TRACE(row(category).info->code);
    EXPECT_EQ(Column(brands(category), 0), names);
    EXPECT_FALSE(m().tabs->pageDisabled(row(category).info->page));
    EXPECT_EQ(parts(category).rowCount(), 0);
  }
  // zb and cpu are loaded with a platform, not at start-up.
  EXPECT_EQ(brands(kZb).rowCount(), 0);
  EXPECT_EQ(parts(kCpu).rowCount(), 0);
  EXPECT_TRUE(m().tabs->pageDisabled(1));
  EXPECT_TRUE(m().tabs->pageDisabled(2));
  EXPECT_FALSE(m().tabs->pageDisabled(0));
  EXPECT_FALSE(MessageBoxShown());
}

// ---- faults ----

// What goes wrong with the server or the connection, in the fault tests.
enum class Fault {
  WrongPassword,        // the server refuses the log-in at once
  ClosedPort,           // nothing listens
  NeverGreets,          // accepts, never greets: the connect time-out ends it
  DroppedMidResult,     // the connection drops while the result arrives
  MissingTable,         // the statements name zuk_access_x, which does not exist
  ColumnInAnotherCase,  // the results call the columns model and brand Model and Brand
};

// Only a server that never greets makes a load wait for the connect time-out;
// every other fault ends it at once.
void ExpectTookAsTheFaultSays(Fault fault, unsigned connectTimeout, double took) {
  if (fault == Fault::NeverGreets) {
    EXPECT_GE(took, connectTimeout - 0.2) << "the load ended before the connect time-out";
  } else {
    EXPECT_LT(took, connectTimeout / 2.0) << "the load should end at once, not after the time-out";
  }
}

// Every start-up load meets the fault.
struct StartupFault {
  const char* name;
  Fault fault;
  unsigned connectTimeout;  // seconds
};

void PrintTo(const StartupFault& c, std::ostream* os) { *os << c.name; }

class StartupFaultTest : public LoaderTest, public testing::WithParamInterface<StartupFault> {
 protected:
  void SetUp() override {
    waitForStartup_ = false;
    started_ = std::chrono::steady_clock::now();
    LoaderTest::SetUp();
  }
  void adjustSettings(desk::DeskSettings& s) override {
    if (GetParam().fault == Fault::NeverGreets) s.serverPort = std::to_string(relay_.port());
    if (GetParam().fault == Fault::WrongPassword) s.serverPassword += "x";
  }
  ConnectTimeout timeout_{GetParam().connectTimeout};
  Relay relay_{Env().port, Relay::Mode::Silent};
  std::chrono::steady_clock::time_point started_;
};

TEST_P(StartupFaultTest, PagesAreEnabledWithEmptyListsAndTheWindowStaysResponsive) {
  const StartupFault& c = GetParam();
  Ticker ticker;
  if (c.fault == Fault::NeverGreets) {
    ASSERT_TRUE(PumpUntil([this] { return relay_.accepted() == 11; }, kLoadLimit));
    for (int page = 3; page <= 12; ++page) EXPECT_TRUE(m().tabs->pageDisabled(page)) << page;
  }
  ASSERT_TRUE(PumpUntil(
      [this] {
        for (int page = 3; page <= 12; ++page)
          if (m().tabs->pageDisabled(page)) return false;
        return true;
      },
      kLoadLimit));
  ExpectTookAsTheFaultSays(c.fault, c.connectTimeout, SecondsSince(started_));
  EXPECT_LT(ticker.longestGapMs(), kStallMs) << "the UI thread stalled while the loads waited";
  EXPECT_EQ(m().platformList->rowCount(), 0);
  for (int index : desk::kStartupLoadOrder) EXPECT_EQ(brands(index).rowCount(), 0);
  EXPECT_TRUE(m().tabs->pageDisabled(1));
  EXPECT_TRUE(m().tabs->pageDisabled(2));
  EXPECT_FALSE(MessageBoxShown());
}

INSTANTIATE_TEST_SUITE_P(StartupFaults, StartupFaultTest,
                         testing::Values(StartupFault{"NeverGreets", Fault::NeverGreets, 2},
                                         StartupFault{"WrongPassword", Fault::WrongPassword, 10}));

// ---- brand choice ----

struct BrandCase {
  const char* name;
  int category;
  int brand;  // row of the brand list
  Rows parts;
};

void PrintTo(const BrandCase& c, std::ostream* os) { *os << c.name; }

class BrandChoiceTest : public LoaderTest, public testing::WithParamInterface<BrandCase> {};

TEST_P(BrandChoiceTest, FillsThePartListByPrice) {
  const BrandCase& c = GetParam();
  parts(c.category).replaceRows({{"1", "old", "", ""}});
  LoadBrand(c.category, c.brand);
  ExpectPriceOrdered(parts(c.category), c.parts);
  EXPECT_EQ(parts(c.category).selectedRow(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Brands, BrandChoiceTest,
    testing::Values(
        BrandCase{"EqualPricesInServerOrder", kXk, 6,
                  {{"560", "七彩 X560 甲", "1年", "xk_2.jpg"},
                   {"560", "七彩 X560 乙", "质保两年", "xk_3.jpg"},
                   {"999", "七彩 X900", "3年", "xk_1.jpg"}}},
        BrandCase{"NullFieldsAsEmptyCells", kXk, 7, {{"300", "", "", ""}}},
        BrandCase{"BrandListedTwice", kYp, 1, {{"399", "星盘 1T", "3年", "yp_1.jpg"}}},
        BrandCase{"BrandWithoutParts", kYp, 2, {}},
        // Each hostile name selects its own part only, never its look-alike's.
        BrandCase{"Quote", kXk, 0, {{"101", "card A'B", "1年", "xk_ab1.jpg"}}},
        BrandCase{"BackslashQuote", kXk, 1, {{"102", "card A\\'B", "1年", "xk_ab2.jpg"}}},
        BrandCase{"Backslash", kXk, 2, {{"103", "card A\\B", "1年", "xk_ab3.jpg"}}},
        BrandCase{"PlainLookAlike", kXk, 3, {{"104", "card AB", "1年", "xk_ab4.jpg"}}},
        BrandCase{"TrailByte5CInside", kXk, 4, {{"105", "縗牌 一号", "2年", "xk_5c1.jpg"}}},
        BrandCase{"TrailByte5CBeforeQuote", kXk, 5, {{"106", "縗 二号", "2年", "xk_5c2.jpg"}}}));

TEST_F(LoaderTest, BrandChoiceKeepsOldRowsAndTheQuoteRowWhileTheListStaysDisabled) {
  const desk::PartCategory& xk = row(kXk);
  xk.picture->setPicture(EncodedImage(8, 8, Qt::red, "BMP"));
  ASSERT_TRUE(xk.picture->hasPicture());
  xk.price->setCaption("560");
  xk.model->setCaption("old model"_gbk);
  xk.warranty->setCaption("1年"_gbk);
  xk.retail->setContent("700");
  xk.quantity->setContent("2");
  const Text channelTotal = m().channelTotal->content(), retailTotal = m().retailTotal->content();
  const Text profit = m().profit->content(), capitals = m().channelCapitals->caption();
  ASSERT_EQ(retailTotal, "1400");
  parts(kXk).replaceRows({{"1", "old", "", ""}});

  Relay relay(Env().port, Relay::Mode::HoldAtMarker, "order by jg");
  Ticker ticker;
  throughRelay(relay, [&] { chooseBrand(kXk, 6); });
  EXPECT_TRUE(brands(kXk).disabled());
  EXPECT_FALSE(xk.picture->hasPicture());
  ASSERT_TRUE(PumpUntil([&] { return relay.holding() == 1; }, kLoadLimit));
  // While the statement hangs the UI thread answers, the old rows stay, and
  // a click on another brand does nothing.
  ASSERT_TRUE(PumpUntil([&] { return ticker.ticks() >= 20; }, kLoadLimit));
  brands(kXk).clickRow(7);
  EXPECT_EQ(RowsOf(parts(kXk)), (Rows{{"1", "old", "", ""}}));
  EXPECT_TRUE(brands(kXk).disabled());
  relay.release();
  ASSERT_TRUE(WaitEnabled(brands(kXk)));
  EXPECT_EQ(Column(parts(kXk), 0), (std::vector<std::string>{"560", "560", "999"}));
  EXPECT_EQ(relay.accepted(), 1);
  // The quote row and the totals are the brand choice's to leave alone.
  EXPECT_EQ(xk.price->caption(), "560");
  EXPECT_EQ(xk.model->caption(), "old model"_gbk);
  EXPECT_EQ(xk.warranty->caption(), "1年"_gbk);
  EXPECT_EQ(xk.retail->content(), "700");
  EXPECT_EQ(xk.quantity->content(), "2");
  EXPECT_EQ(m().channelTotal->content(), channelTotal);
  EXPECT_EQ(m().retailTotal->content(), retailTotal);
  EXPECT_EQ(m().profit->content(), profit);
  EXPECT_EQ(m().channelCapitals->caption(), capitals);
  EXPECT_FALSE(xk.picture->hasPicture());
}

TEST_F(LoaderTest, BrandsOfTwoCategoriesLoadSideBySide) {
  chooseBrand(kXk, 7);
  chooseBrand(kNc, 0);
  ASSERT_TRUE(WaitEnabled(brands(kXk)));
  ASSERT_TRUE(WaitEnabled(brands(kNc)));
  EXPECT_EQ(RowsOf(parts(kXk)), (Rows{{"300", "", "", ""}}));
  EXPECT_EQ(RowsOf(parts(kNc)), (Rows{{"199", "恒存 16G", "终身", "nc_1.jpg"}}));
}

// ---- faults of a choice: in each the list ends as the result allows, the
// list is enabled again, nothing is shown and the UI thread keeps answering ----

struct FaultCase {
  const char* name;
  Fault fault;
  unsigned connectTimeout;  // seconds; a load ends well within it unless it waits for it
  Rows parts;               // the brand load of xk 七彩: the part list afterwards
  std::vector<std::string> boardBrands;  // the platform load of P'Q: 主板品牌列表框, column 0
  std::vector<std::string> cpuModels;    // and cpu列表框, column 1
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultTest : public LoaderTest, public testing::WithParamInterface<FaultCase> {
 protected:
  void breakServer() {
    switch (GetParam().fault) {
      case Fault::WrongPassword:
        m().serverPasswordBox->setContent(Env().password + "x");
        break;
      case Fault::ClosedPort:
        closedPort_.emplace();
        usePort(closedPort_->port());
        break;
      case Fault::NeverGreets:
        relay_ = std::make_unique<Relay>(Env().port, Relay::Mode::Silent);
        break;
      case Fault::DroppedMidResult:
        relay_ = std::make_unique<Relay>(Env().port, Relay::Mode::CutAtMarker, "from zuk_", 20);
        break;
      case Fault::MissingTable:
        relay_ = std::make_unique<Relay>(Env().port, Rewrites{{"zuk_access_b", "zuk_access_x"}}, Rewrites{});
        break;
      case Fault::ColumnInAnotherCase:
        // Column definitions carry each name with its length byte in front.
        relay_ = std::make_unique<Relay>(Env().port, Rewrites{},
                                         Rewrites{{"\x05" "model", "\x05" "Model"}, {"\x05" "brand", "\x05" "Brand"}});
        break;
    }
    if (relay_) usePort(relay_->port());
  }
  // Starts a load with `choose` and waits for `list` to be enabled again;
  // checks how long it took and that the UI thread answered meanwhile.
  void timedLoad(const std::function<void()>& choose, const units::Unit& list) {
    const FaultCase& c = GetParam();
    Ticker ticker;
    const auto start = std::chrono::steady_clock::now();
    choose();
    ASSERT_TRUE(list.disabled()) << "the choice started no load";
    ASSERT_TRUE(WaitEnabled(list));
    ExpectTookAsTheFaultSays(c.fault, c.connectTimeout, SecondsSince(start));
    EXPECT_LT(ticker.longestGapMs(), kStallMs) << "the UI thread stalled while the load ran";
  }
  ConnectTimeout timeout_{GetParam().connectTimeout};
  std::unique_ptr<Relay> relay_;
  std::optional<ClosedPort> closedPort_;
};

TEST_P(FaultTest, BrandLoad) {
  parts(kXk).replaceRows({{"1", "old", "", ""}});
  breakServer();
  ASSERT_TRUE(m().tabs->openPage(row(kXk).info->page));  // the page's first showing is not the load's
  ASSERT_NO_FATAL_FAILURE(timedLoad([&] { chooseBrand(kXk, 6); }, brands(kXk)));
  ExpectPriceOrdered(parts(kXk), GetParam().parts);
  EXPECT_FALSE(MessageBoxShown());
  if (relay_) {
    EXPECT_EQ(relay_->accepted(), 1);
  }
}

TEST_P(FaultTest, PlatformLoad) {
  const FaultCase& c = GetParam();
  LoadPlatform(0);
  LoadBrand(kZb, 0);
  ASSERT_GT(parts(kZb).rowCount(), 0);
  row(kZb).model->setCaption("M");
  row(kCpu).price->setCaption("800");
  row(kCpu).retail->setContent("900");
  breakServer();
  ASSERT_TRUE(m().tabs->openPage(0));
  ASSERT_NO_FATAL_FAILURE(timedLoad([&] { choosePlatform(1); }, *m().platformList));
  EXPECT_EQ(m().platformDescription->content(), "带引号的平台"_gbk);
  EXPECT_EQ(Column(brands(kZb), 0), c.boardBrands);
  EXPECT_EQ(parts(kZb).rowCount(), 0);
  EXPECT_EQ(Column(parts(kCpu), 1), c.cpuModels);
  EXPECT_EQ(row(kZb).model->caption(), "");
  EXPECT_EQ(row(kCpu).price->caption(), "");
  EXPECT_EQ(m().channelTotal->content(), "0");
  EXPECT_EQ(m().retailTotal->content(), "900");
  EXPECT_FALSE(m().tabs->pageDisabled(1));
  EXPECT_FALSE(m().tabs->pageDisabled(2));
  EXPECT_FALSE(MessageBoxShown());
  if (relay_) {
    EXPECT_EQ(relay_->accepted(), 1) << "one connection for both statements";
  }
}

const std::vector<std::string> kBoardBrands = {"主板甲", "主板乙", "Z'B", "縗", "縗\\"};

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    testing::Values(FaultCase{"WrongPassword", Fault::WrongPassword, 10, {}, {}, {}},
                    FaultCase{"ClosedPort", Fault::ClosedPort, 10, {}, {}, {}},
                    FaultCase{"NeverGreets", Fault::NeverGreets, 2, {}, {}, {}},
                    FaultCase{"DroppedMidResult", Fault::DroppedMidResult, 10, {}, {}, {}},
                    // Only the statements naming the table fail: the board
                    // brands come from zuk_brand_b.
                    FaultCase{"MissingTable", Fault::MissingTable, 10, {}, kBoardBrands, {}},
                    // The rows still come, with that cell empty in each.
                    FaultCase{"ColumnInAnotherCase",
                              Fault::ColumnInAnotherCase,
                              10,
                              {{"560", "", "1年", "xk_2.jpg"},
                               {"560", "", "质保两年", "xk_3.jpg"},
                               {"999", "", "3年", "xk_1.jpg"}},
                              {"", "", "", "", ""},
                              {""}}));

// A failed motherboard brand statement does not stop the CPU statement that
// follows it over the same connection.
TEST_F(LoaderTest, PlatformLoadRunsTheCpuStatementAfterAFailedBrandStatement) {
  Relay relay(Env().port, Rewrites{{"zuk_brand_b", "zuk_brand_x"}}, Rewrites{});
  usePort(relay.port());
  LoadPlatform(1);
  EXPECT_EQ(brands(kZb).rowCount(), 0);
  EXPECT_EQ(Column(parts(kCpu), 1), (std::vector<std::string>{"cpu P'Q"}));
  EXPECT_FALSE(m().tabs->pageDisabled(1));
  EXPECT_FALSE(m().tabs->pageDisabled(2));
  EXPECT_EQ(relay.accepted(), 1);
}

// ---- platform choice ----

TEST_F(LoaderTest, PlatformChoiceFillsCpusAndBrandsAndEmptiesTheMotherboardAndCpuRows) {
  const desk::PartCategory& zb = row(kZb);
  const desk::PartCategory& cpu = row(kCpu);
  for (const desk::PartCategory* r : {&zb, &cpu}) {
    r->picture->setPicture(EncodedImage(8, 8, Qt::red, "BMP"));
    r->price->setCaption("500");
    r->model->setCaption("model");
    r->warranty->setCaption("3年"_gbk);
    r->retail->setContent("600");
    r->quantity->setContent("1");
  }
  m().motherboardHint->setCaption("hint");
  m().cpuHint->setCaption("hint");
  ASSERT_EQ(m().channelTotal->content(), "1000");
  parts(kZb).replaceRows({{"1", "old board", "", "", "", ""}});

  choosePlatform(0);
  EXPECT_TRUE(m().platformList->disabled());
  EXPECT_FALSE(zb.picture->hasPicture());
  EXPECT_FALSE(cpu.picture->hasPicture());
  ASSERT_TRUE(WaitEnabled(*m().platformList));

  EXPECT_EQ(m().platformDescription->content(), "第一测试平台，四核"_gbk);
  for (units::Label* l : {m().motherboardHint, m().cpuHint, zb.model, cpu.model, zb.price, cpu.price})
    EXPECT_EQ(l->caption(), "") << l->name();
  for (const desk::PartCategory* r : {&zb, &cpu}) {
    EXPECT_EQ(r->warranty->caption(), "3年"_gbk);
    EXPECT_EQ(r->retail->content(), "600");
    EXPECT_EQ(r->quantity->content(), "1");
  }
  EXPECT_EQ(parts(kZb).rowCount(), 0);
  EXPECT_EQ(Column(brands(kZb), 0), (std::vector<std::string>{"主板甲", "主板乙", "Z'B", "縗", "縗\\"}));
  EXPECT_EQ(brands(kZb).selectedRow(), -1);
  ExpectPriceOrdered(parts(kCpu), {{"800", "芯核 四核 甲", "3年", "cpu_2.jpg", "A"},
                                   {"800", "芯核 四核 乙", "3年", "cpu_3.jpg", " a"},
                                   {"900", "芯核 六核", "3年", "cpu_4.jpg", "1"},
                                   {"950", "芯核 六核 加强", "3年", "cpu_5.jpg", ""},
                                   {"1000", "芯核 六核 至尊", "3年", "cpu_6.jpg", ""},
                                   {"1200", "芯核 八核", "3年", "cpu_1.jpg", "a"}});
  // Recomputed: both rows now count without a channel price.
  EXPECT_EQ(m().channelTotal->content(), "0");
  EXPECT_EQ(m().retailTotal->content(), "1200");
  EXPECT_EQ(m().profit->content(), "1200");
  EXPECT_FALSE(m().tabs->pageDisabled(1));
  EXPECT_FALSE(m().tabs->pageDisabled(2));
  EXPECT_FALSE(MessageBoxShown());
}

struct PlatformCase {
  const char* name;
  int platform;  // row of the platform list
  const char* description;
  std::vector<std::string> cpus;  // models
};

void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.name; }

class PlatformChoiceTest : public LoaderTest, public testing::WithParamInterface<PlatformCase> {};

TEST_P(PlatformChoiceTest, SelectsTheCpusOfExactlyThatPlatform) {
  const PlatformCase& c = GetParam();
  LoadPlatform(c.platform);
  EXPECT_EQ(text::ToUtf8(m().platformDescription->content()), c.description);
  EXPECT_EQ(Column(parts(kCpu), 1), c.cpus);
  EXPECT_EQ(brands(kZb).rowCount(), 5);  // refilled whatever the CPUs
  EXPECT_FALSE(m().tabs->pageDisabled(1));
  EXPECT_FALSE(m().tabs->pageDisabled(2));
}

// Each hostile name selects its own CPUs only, never its look-alike's.
INSTANTIATE_TEST_SUITE_P(Platforms, PlatformChoiceTest,
                         testing::Values(PlatformCase{"Quote", 1, "带引号的平台", {"cpu P'Q"}},
                                         PlatformCase{"BackslashQuote", 2, "引号的仿冒", {"cpu P\\'Q"}},
                                         PlatformCase{"Backslash", 3, "带反斜杠的平台", {"cpu P\\B"}},
                                         PlatformCase{"PlainLookAlike", 4, "反斜杠的仿冒", {"cpu PB"}},
                                         PlatformCase{"TrailByte5CInside", 5, "尾字节为反斜杠的平台", {"cpu 縗平台"}},
                                         PlatformCase{"TrailByte5CBeforeQuote", 9, "名称以反斜杠尾字节结尾的平台",
                                                      {"cpu 平台縗"}},
                                         // The server refuses the sub-query.
                                         PlatformCase{"NameHeldTwice", 6, "重复一", {}},
                                         PlatformCase{"NoCpusAndNullBrief", 7, "", {}}));

// ---- motherboard choice ----

struct BoardCase {
  const char* name;
  int platform;  // row of the platform list
  int brand;     // row of 主板品牌列表框: 主板甲, 主板乙, Z'B, 縗 and 縗\ in that order
  Rows boards;
};

void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.name; }

class MotherboardChoiceTest : public LoaderTest, public testing::WithParamInterface<BoardCase> {};

TEST_P(MotherboardChoiceTest, FillsTheBoardsOfThatBrandAndPlatform) {
  const BoardCase& c = GetParam();
  LoadPlatform(c.platform);
  row(kZb).picture->setPicture(EncodedImage(8, 8, Qt::red, "BMP"));
  row(kZb).model->setCaption("chosen board");
  m().channelTotal->setContent("stale");
  LoadBrand(kZb, c.brand);
  EXPECT_FALSE(row(kZb).picture->hasPicture());
  ExpectPriceOrdered(parts(kZb), c.boards);
  // No label emptied, no totals recomputed.
  EXPECT_EQ(row(kZb).model->caption(), "chosen board");
  EXPECT_EQ(m().channelTotal->content(), "stale");
}

// Both names enter one statement, the brand's literal first: each hostile
// name, in either place, selects the boards of exactly that brand and
// platform, never those of a look-alike.
INSTANTIATE_TEST_SUITE_P(
    Boards, MotherboardChoiceTest,
    testing::Values(BoardCase{"InPriceOrder",
                              0,
                              0,
                              {{"550", "主板甲 B4", "3年", "zb_4.jpg", "", ""},
                               {"600", "主板甲 B3", "3年", "zb_3.jpg", "a ", ""},
                               {"650", "主板甲 B2", "3年", "zb_2.jpg", "A", "1"},
                               {"700", "主板甲 B1", "3年", "zb_1.jpg", "a", "a"}}},
                    BoardCase{"BrandWithoutBoardsThere", 0, 1, {}},
                    BoardCase{"QuoteBrand", 0, 2, {{"732", "Z'B on 测试平台一", "2年", "zb_zb1.jpg", "a", "a"}}},
                    BoardCase{"QuoteBrandQuotePlatform", 1, 2, {{"730", "Z'B on P'Q", "2年", "zb_zb2.jpg", "a", ""}}},
                    BoardCase{"QuoteBrandBackslashQuotePlatform",
                              2,
                              2,
                              {{"731", "Z'B on P\\'Q", "2年", "zb_zb9.jpg", "a", ""}}},
                    BoardCase{"QuotePlatform", 1, 0, {{"710", "主板甲 P'Q", "3年", "zb_pq.jpg", "a", "a"}}},
                    BoardCase{"BackslashPlatform", 3, 0, {{"740", "主板甲 P\\B", "3年", "zb_pb1.jpg", "a", "a"}}},
                    BoardCase{"PlainLookAlikePlatform", 4, 0, {{"741", "主板甲 PB", "3年", "zb_pb2.jpg", "a", "a"}}},
                    BoardCase{"TrailByte5CInsidePlatform",
                              5,
                              0,
                              {{"742", "主板甲 縗平台", "3年", "zb_5c1.jpg", "a", "a"}}},
                    BoardCase{"TrailByte5CEndingPlatform",
                              9,
                              0,
                              {{"743", "主板甲 平台縗", "3年", "zb_5c2.jpg", "a", "a"}}},
                    BoardCase{"TrailByte5CEndingBrand", 0, 3, {{"750", "縗 on 测试平台一", "1年", "zb_t1.jpg", "a", ""}}},
                    BoardCase{"TrailByte5CBrandLookAlike",
                              0,
                              4,
                              {{"751", "縗\\ on 测试平台一", "1年", "zb_t2.jpg", "a", ""}}},
                    BoardCase{"TrailByte5CEndingBrandAndPlatform",
                              9,
                              3,
                              {{"752", "縗 on 平台縗", "1年", "zb_t3.jpg", "", "a"}}},
                    BoardCase{"TrailByte5CBrandLookAlikeAndPlatform",
                              9,
                              4,
                              {{"753", "縗\\ on 平台縗", "1年", "zb_t4.jpg", "", "a"}}}));

// ---- the platform load and a motherboard load overlapping ----

// Boards of the platform chosen before, arriving after a newer platform load
// emptied the list, are dropped.
TEST_F(LoaderTest, BoardsOfTheOldPlatformArrivingLastAreDropped) {
  LoadPlatform(0);
  Relay relay(Env().port, Relay::Mode::HoldAtMarker, "sort='zb' and brand=");
  throughRelay(relay, [&] { chooseBrand(kZb, 0); });
  ASSERT_TRUE(PumpUntil([&] { return relay.holding() == 1; }, kLoadLimit));  // it has read 测试平台一
  LoadPlatform(1);
  relay.release();
  ASSERT_TRUE(WaitEnabled(brands(kZb)));
  EXPECT_EQ(parts(kZb).rowCount(), 0);
  EXPECT_EQ(Column(parts(kCpu), 1), (std::vector<std::string>{"cpu P'Q"}));
}

// A brand chosen while the platform load is still logging in reads the new
// platform; its boards arrive first, and the platform load empties them.
TEST_F(LoaderTest, BoardsArrivingBeforeThePlatformLoadEmptiesTheListAreEmptied) {
  LoadPlatform(0);
  Relay relay(Env().port, Relay::Mode::HoldAtMarker, Env().user);  // the log-in names the account
  throughRelay(relay, [&] { choosePlatform(1); });
  ASSERT_TRUE(PumpUntil([&] { return relay.holding() == 1; }, kLoadLimit));
  LoadBrand(kZb, 0);
  EXPECT_EQ(Column(parts(kZb), 1), (std::vector<std::string>{"主板甲 P'Q"}));
  relay.release();
  ASSERT_TRUE(WaitEnabled(*m().platformList));
  EXPECT_EQ(parts(kZb).rowCount(), 0);
  EXPECT_EQ(brands(kZb).rowCount(), 5);
  EXPECT_EQ(brands(kZb).selectedRow(), -1);
}

// A brand chosen after the platform load emptied the list: its boards, of
// the new platform, stay.
TEST_F(LoaderTest, BoardsOfTheNewPlatformArrivingAfterTheEmptyingStay) {
  LoadPlatform(0);
  Relay relay(Env().port, Relay::Mode::HoldAtMarker, "sort='cpu'");
  throughRelay(relay, [&] { choosePlatform(1); });
  ASSERT_TRUE(PumpUntil([&] { return relay.holding() == 1; }, kLoadLimit));  // steps 3 to 5 are through
  ASSERT_TRUE(
      PumpUntil([&] { return parts(kZb).rowCount() == 0 && brands(kZb).rowCount() == 5; }, kLoadLimit));
  LoadBrand(kZb, 0);
  relay.release();
  ASSERT_TRUE(WaitEnabled(*m().platformList));
  EXPECT_EQ(Column(parts(kZb), 1), (std::vector<std::string>{"主板甲 P'Q"}));
  EXPECT_EQ(Column(parts(kCpu), 1), (std::vector<std::string>{"cpu P'Q"}));
}

// A brand chosen while the platform load is logging in reads the new
// platform, and its boards arrive after the platform load has ended: they are
// of the chosen brand and platform, so they stay.
TEST_F(LoaderTest, BoardsOfTheNewPlatformReadBeforeTheEmptyingAndArrivingAfterStay) {
  LoadPlatform(0);
  Relay platformRelay(Env().port, Relay::Mode::HoldAtMarker, Env().user);
  throughRelay(platformRelay, [&] { choosePlatform(1); });
  ASSERT_TRUE(PumpUntil([&] { return platformRelay.holding() == 1; }, kLoadLimit));
  Relay boardRelay(Env().port, Relay::Mode::HoldAtMarker, "sort='zb' and brand=");
  throughRelay(boardRelay, [&] { chooseBrand(kZb, 0); });
  ASSERT_TRUE(PumpUntil([&] { return boardRelay.holding() == 1; }, kLoadLimit));  // it has read P'Q
  platformRelay.release();
  ASSERT_TRUE(WaitEnabled(*m().platformList));
  EXPECT_EQ(parts(kZb).rowCount(), 0);
  boardRelay.release();
  ASSERT_TRUE(WaitEnabled(brands(kZb)));
  EXPECT_EQ(Column(parts(kZb), 1), (std::vector<std::string>{"主板甲 P'Q"}));
}

// ---- closing the window while loads run ----

TEST_F(LoaderTest, ClosingTheWindowDropsWhatRunningLoadsStillHadToDo) {
  LoadPlatform(0);
  Relay relay(Env().port, Relay::Mode::HoldAtMarker, "zuk_access_b");
  throughRelay(relay, [&] { chooseBrand(kXk, 6); });
  throughRelay(relay, [&] { chooseBrand(kZb, 0); });
  throughRelay(relay, [&] { choosePlatform(1); });
  ASSERT_TRUE(PumpUntil([&] { return relay.holding() == 3; }, kLoadLimit));
  app_.reset();
  relay.release();
  // Each load runs to its end and closes its connection, touching nothing.
  ASSERT_TRUE(PumpUntil([&] { return relay.finished() == 3; }, kLoadLimit));
  PumpFor(200ms);
}

// ---- the procedure itself, on a small window ----

class ProcedureTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Env().ok) << Env().error;
    handOff_ = ui::OpenHandOff();
    catalogue_desk::LoadWindow w = catalogue_desk::BuildLoadWindow();
    window_ = std::move(w.window);
    list_ = w.list;
    boxes_ = w.boxes;
  }
  void TearDown() override {
    ui::CloseHandOff(handOff_);
    window_.reset();
  }
  // Runs the load on a worker and waits for its end step.
  void run(catalogue::ListLoad load) {
    auto ended = std::make_shared<bool>(false);
    load.list = list_;
    ASSERT_TRUE(StartThread([boxes = boxes_, load, ended] {
      const catalogue::EndStep end([ended] { *ended = true; });
      catalogue::RunLoad(boxes, load);
    }));
    ASSERT_TRUE(PumpUntil([ended] { return *ended; }, kLoadLimit)) << "the end step did not run";
  }

  std::shared_ptr<ui::HandOff> handOff_;
  std::unique_ptr<ui::Window> window_;
  units::ListView* list_ = nullptr;
  catalogue::SettingsBoxes boxes_;
};

struct ProcedureCase {
  const char* name;
  const char* statement;
  catalogue::Columns columns;
  catalogue::Fill fill;
  Rows expected;  // the list starts with the row {"old", "row"}
};

void PrintTo(const ProcedureCase& c, std::ostream* os) { *os << c.name; }

class ProcedureCaseTest : public ProcedureTest, public testing::WithParamInterface<ProcedureCase> {};

TEST_P(ProcedureCaseTest, ListEndsAsTheResultSays) {
  const ProcedureCase& c = GetParam();
  list_->replaceRows({{"old", "row"}});
  catalogue::ListLoad load;
  load.statement = [s = Text(c.statement)](DbConnection*) { return s; };
  load.columns = c.columns;
  load.fill = c.fill;
  run(load);
  EXPECT_EQ(RowsOf(*list_), c.expected);
  EXPECT_FALSE(MessageBoxShown());
}

using catalogue::Fill;
INSTANTIATE_TEST_SUITE_P(
    Results, ProcedureCaseTest,
    testing::Values(
        ProcedureCase{"AppendedAfterOldRows",
                      "select brand, paixu from zuk_brand_b where sort='yp' order by paixu",
                      {"brand", "paixu"},
                      Fill::AppendEach,
                      {{"old", "row"}, {"星盘", "1"}, {"星盘", "2"}, {"磐石", "3"}}},
        ProcedureCase{"ReplacingOldRows",
                      "select brand, paixu from zuk_brand_b where sort='nc'",
                      {"brand", "paixu"},
                      Fill::ReplaceAll,
                      {{"恒存", "1"}}},
        // Names are compared exactly: Brand is not brand, so that cell stays
        // empty in every row, and the row is still shown.
        ProcedureCase{"ColumnInAnotherCase",
                      "select brand as Brand, paixu from zuk_brand_b where sort='yp' order by paixu",
                      {"brand", "paixu"},
                      Fill::ReplaceAll,
                      {{"", "1"}, {"", "2"}, {"", "3"}}},
        ProcedureCase{"FirstOfTwoEqualNames",
                      "select brand, 'second' as brand, NULL as paixu from zuk_brand_b where sort='nc'",
                      {"brand", "paixu"},
                      Fill::ReplaceAll,
                      {{"恒存", ""}}},
        ProcedureCase{"MissingTableKeepsAppendedList",
                      "select * from zuk_missing_b",
                      {"brand"},
                      Fill::AppendEach,
                      {{"old", "row"}}},
        ProcedureCase{"MissingTableEmptiesReplacedList",
                      "select * from zuk_missing_b",
                      {"brand"},
                      Fill::ReplaceAll,
                      {}}));

TEST_F(ProcedureTest, PortTextIsTakenByItsLeadingInteger) {
  std::string fullWidth;  // each digit as its GBK full-width form A3 B0..B9
  for (char d : std::to_string(Env().port)) fullWidth += {'\xA3', static_cast<char>(0xB0 + (d - '0'))};
  for (const Text& port : {fullWidth, " " + std::to_string(Env().port) + " abc"}) {
    SCOPED_TRACE(testsupport::Hex(port));
    boxes_.port->setContent(port);
    catalogue::ListLoad load;
    load.statement = [](DbConnection*) { return Text("select brand from zuk_brand_b where sort='nc'"); };
    load.columns = {"brand"};
    load.fill = Fill::ReplaceAll;
    run(load);
    EXPECT_EQ(Column(*list_, 0), (std::vector<std::string>{"恒存"}));
  }
}

TEST_F(ProcedureTest, AStatementBuiltOnAFailedConnectionEscapesToNothingAndFailsSilently) {
  boxes_.password->setContent(Env().password + "x");
  list_->replaceRows({{"old", "row"}});
  auto sawNull = std::make_shared<std::atomic<bool>>(false);
  catalogue::ListLoad load;
  load.statement = [sawNull](DbConnection* c) {
    *sawNull = c == nullptr;
    return catalogue::PartListStatement("xk", "七彩"_gbk, [c](const Text& t) { return DbEscape(c, t); });
  };
  load.columns = catalogue::kPartColumns;
  load.fill = Fill::ReplaceAll;
  run(load);
  EXPECT_TRUE(*sawNull);
  EXPECT_EQ(list_->rowCount(), 0);
}

}  // namespace
