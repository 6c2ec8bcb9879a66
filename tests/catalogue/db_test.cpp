// The database commands against the real test catalogue server (CTest's
// catalogue_db fixture), over sockets of our own where a fault is needed: a
// closed port, a server that never greets, a proxy that stalls or cuts the
// stream.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/catalogue_env.h"
#include "catalogue/net_faults.h"
#include "platform/db.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace {

using netfaults::ClosedPort;
using netfaults::ConnectTimeout;
using netfaults::LoopbackListener;
using netfaults::SecondsSince;
using testsupport::CatalogueEnv;
using testsupport::Hex;
using Clock = std::chrono::steady_clock;

using Connection = DbConnectionOwner;
using Result = DbResultOwner;

// What a loader sees of a statement: whether it ran, whether a result came,
// and one column of every row walked the way the loaders walk it.
struct Outcome {
  bool executed = false;
  bool stored = false;
  std::vector<Text> values;
};

Outcome Query(DbConnection* c, const Text& statement, std::string_view column) {
  Outcome out;
  out.executed = DbExecute(c, statement);
  Result r(DbStoreResult(c));
  out.stored = r != nullptr;
  DbFirstRow(r.get());
  auto count = static_cast<std::int32_t>(DbRowCount(r.get()));
  for (std::int32_t i = 1; i <= count; ++i) {
    Text value;
    DbReadField(r.get(), column, value);
    out.values.push_back(value);
    DbNextRow(r.get());
  }
  return out;
}

std::vector<Text> Gbk(std::initializer_list<const char*> utf8) {
  std::vector<Text> out;
  for (const char* s : utf8) out.push_back(text::FromUtf8(s));
  return out;
}

// A TCP proxy for one connection to the catalogue server. The bytes from the
// server to the client can be limited: after the limit the proxy either cuts
// both sides (a connection lost mid-result) or stops forwarding and keeps
// both sides open (a server that stops answering). With `cutAtClientBytes`,
// the proxy cuts both sides as soon as the client sends those bytes.
class Proxy {
 public:
  enum class Fault { Cut, Stall };

  explicit Proxy(int upstreamPort, std::string cutAtClientBytes = {})
      : upstreamPort_(upstreamPort), cutAtClientBytes_(std::move(cutAtClientBytes)) {
    thread_ = std::thread([this] { Pump(); });
  }
  ~Proxy() {
    stop_ = true;
    thread_.join();
  }
  int port() const { return listener_.port(); }

  // From now on, let at most `bytes` more bytes through from the server.
  void Limit(long bytes, Fault fault) {
    fault_ = fault;
    budget_ = bytes;
  }
  // Let only the server's first packet (its greeting) through.
  void LimitToFirstPacket(Fault fault) {
    fault_ = fault;
    firstPacketOnly_ = true;
  }

 private:
  void Pump() {
    int client = -1, server = -1;
    while (!stop_ && client < 0) {
      pollfd p{listener_.fd(), POLLIN, 0};
      if (poll(&p, 1, 50) > 0) client = accept(listener_.fd(), nullptr, nullptr);
    }
    if (client < 0) return;
    server = netfaults::ConnectLoopback(upstreamPort_);
    if (server < 0) stop_ = true;
    bool stalled = false;
    char buf[16384];
    while (!stop_) {
      pollfd p[2] = {{client, POLLIN, 0}, {server, static_cast<short>(stalled ? 0 : POLLIN), 0}};
      if (poll(p, 2, 50) <= 0) continue;
      if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t n = read(client, buf, sizeof buf);
        if (n <= 0) break;
        if (!cutAtClientBytes_.empty() &&
            std::string_view(buf, static_cast<std::size_t>(n)).find(cutAtClientBytes_) != std::string_view::npos)
          break;
        if (!stalled && send(server, buf, n, MSG_NOSIGNAL) != n) break;
      }
      if (!stalled && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        ssize_t n = read(server, buf, sizeof buf);
        if (n <= 0) break;
        if (firstPacketOnly_ && budget_ < 0 && n >= 4) {
          budget_ = 4 + (static_cast<unsigned char>(buf[0]) | static_cast<unsigned char>(buf[1]) << 8 |
                         static_cast<unsigned char>(buf[2]) << 16);
        }
        long pass = n;
        long budget = budget_;
        if (budget >= 0 && pass > budget) pass = budget;
        if (pass > 0 && send(client, buf, pass, MSG_NOSIGNAL) != pass) break;
        if (budget >= 0) {
          budget_ = budget - pass;
          if (budget_ == 0) {
            if (fault_ == Fault::Cut) break;
            stalled = true;
          }
        }
      }
    }
    close(client);
    if (server >= 0) close(server);
  }

  int upstreamPort_;
  const std::string cutAtClientBytes_;
  netfaults::LoopbackListener listener_{1};
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<long> budget_{-1};
  std::atomic<Fault> fault_{Fault::Cut};
  std::atomic<bool> firstPacketOnly_{false};
};

class DbTest : public ::testing::Test {
 protected:
  const CatalogueEnv& env = testsupport::TestCatalogueEnv();

  void SetUp() override { ASSERT_TRUE(env.ok) << env.error; }

  Connection Connect(int port = 0) const {
    return Connection(DbConnect(env.host, env.user, env.password, "zuk_k", port ? port : env.port));
  }
};

// --- reading ---------------------------------------------------------------

TEST_F(DbTest, ReadsBrandListsInDisplayOrder) {
  Connection c = Connect();
  ASSERT_TRUE(c);
  // paixu is numeric: 9 before 10; a brand stored twice comes twice.
  Outcome xk = Query(c.get(), "select brand from zuk_brand_b where sort='xk' order by paixu", "brand");
  EXPECT_TRUE(xk.executed);
  EXPECT_TRUE(xk.stored);
  EXPECT_EQ(xk.values, Gbk({"A'B", "A\\'B", "A\\B", "AB", "縗牌", "縗", "七彩", "影星"}));
  Outcome yp = Query(c.get(), "select brand from zuk_brand_b where sort='yp' order by paixu", "brand");
  EXPECT_EQ(yp.values, Gbk({"星盘", "星盘", "磐石"}));
  Outcome gq = Query(c.get(), "select brand from zuk_brand_b where sort='gq' order by paixu", "brand");
  EXPECT_TRUE(gq.stored);  // an empty result is a result
  EXPECT_TRUE(gq.values.empty());
}

TEST_F(DbTest, TableNamesMatchWithoutRegardToCase) {
  Connection c = Connect();
  ASSERT_TRUE(c);
  Outcome upper = Query(c.get(), "select * from zuk_Platform_b order by sort", "Platform");
  Outcome lower = Query(c.get(), "select * from zuk_platform_b order by sort", "Platform");
  ASSERT_EQ(upper.values.size(), 10u);
  EXPECT_EQ(upper.values, lower.values);
  EXPECT_EQ(upper.values.front(), text::FromUtf8("测试平台一"));
}

TEST_F(DbTest, CursorWalksRowsAndRewinds) {
  Connection c = Connect();
  ASSERT_TRUE(c);
  ASSERT_TRUE(DbExecute(c.get(), "select model from zuk_access_b where sort='xk' and brand='七彩"_gbk +
                                     "' order by jg desc"));
  Result r(DbStoreResult(c.get()));
  ASSERT_TRUE(r);
  EXPECT_EQ(DbRowCount(r.get()), 3u);

  Text value = "untouched";
  EXPECT_FALSE(DbReadField(r.get(), "model", value)) << "no row before DbFirstRow";
  EXPECT_EQ(value, "untouched");

  DbFirstRow(r.get());
  ASSERT_TRUE(DbReadField(r.get(), "model", value));
  EXPECT_EQ(value, "七彩 X900"_gbk);
  ASSERT_TRUE(DbReadField(r.get(), "model", value)) << "reading leaves the cursor";
  EXPECT_EQ(value, "七彩 X900"_gbk);
  DbNextRow(r.get());
  DbNextRow(r.get());
  DbNextRow(r.get());
  value = "untouched";
  EXPECT_FALSE(DbReadField(r.get(), "model", value)) << "past the last row";
  EXPECT_EQ(value, "untouched");
  DbNextRow(r.get());  // further moves stay harmless

  DbFirstRow(r.get());
  ASSERT_TRUE(DbReadField(r.get(), "model", value));
  EXPECT_EQ(value, "七彩 X900"_gbk);
}

TEST_F(DbTest, ReadFieldMatchesNamesExactlyAndTakesTheFirst) {
  Connection c = Connect();
  ASSERT_TRUE(c);
  ASSERT_TRUE(DbExecute(c.get(), "select brand, sort as brand, paixu as Paixu, 7 as `品牌` from zuk_brand_b "
                                 "where sort='nc'"_gbk));
  Result r(DbStoreResult(c.get()));
  ASSERT_TRUE(r);
  DbFirstRow(r.get());

  struct Case {
    const char* column;
    bool found;
    Text expected;  // the variable afterwards; "keep" when not found
  };
  const Case cases[] = {
      {"brand", true, "恒存"_gbk},  // the first of two columns named brand
      {"Brand", false, "keep"},
      {"BRAND", false, "keep"},
      {"bran", false, "keep"},
      {"brands", false, "keep"},
      {"paixu", false, "keep"},
      {"Paixu", true, "1"},
      {"", false, "keep"},
      {nullptr, true, "7"},  // a GBK column name, compared as bytes
  };
  for (const Case& k : cases) {
    Text column = k.column ? Text(k.column) : "品牌"_gbk;
    Text value = "keep";
    EXPECT_EQ(DbReadField(r.get(), column, value), k.found) << column;
    EXPECT_EQ(value, k.expected) << column;
  }
}

TEST_F(DbTest, NullReadsEmptyAndValuesKeepEveryByte) {
  Connection c = Connect();
  ASSERT_TRUE(c);
  ASSERT_TRUE(DbExecute(c.get(), "select jg, model, repair, tp from zuk_access_b where brand='影星"_gbk + "'"));
  Result r(DbStoreResult(c.get()));
  ASSERT_TRUE(r);
  DbFirstRow(r.get());
  for (const char* column : {"model", "repair", "tp"}) {
    Text value = "x";
    EXPECT_TRUE(DbReadField(r.get(), column, value)) << column;
    EXPECT_EQ(value, "") << column;
  }
  Text price;
  EXPECT_TRUE(DbReadField(r.get(), "jg", price));
  EXPECT_EQ(price, "300");  // the server's text, as it sends it

  ASSERT_TRUE(DbExecute(c.get(), "select concat('a', char(0), 'b') as v, '' as e"));
  r.reset(DbStoreResult(c.get()));
  DbFirstRow(r.get());
  Text v, e = "x";
  ASSERT_TRUE(DbReadField(r.get(), "v", v));
  EXPECT_EQ(v, std::string("a\0b", 3));
  ASSERT_TRUE(DbReadField(r.get(), "e", e));
  EXPECT_EQ(e, "");
}

TEST_F(DbTest, GbkBytesPassUnconvertedBothWays) {
  Connection c = Connect();
  ASSERT_TRUE(c);
  // Server to client: each name's bytes equal the server's HEX of them.
  ASSERT_TRUE(DbExecute(c.get(), "select brand, hex(brand) as h from zuk_brand_b order by id"));
  Result r(DbStoreResult(c.get()));
  ASSERT_TRUE(r);
  DbFirstRow(r.get());
  int rows = 0;
  bool sawTrail5C = false;
  for (Text brand, h; DbReadField(r.get(), "brand", brand) && DbReadField(r.get(), "h", h); DbNextRow(r.get())) {
    std::string hex = Hex(brand);
    std::erase(hex, ' ');
    EXPECT_EQ(hex, h);
    sawTrail5C |= brand == "\xBF\x5C";
    ++rows;
  }
  EXPECT_EQ(rows, 24);
  EXPECT_TRUE(sawTrail5C) << "縗 is stored as BF 5C";

  // Client to server: the statement's bytes reach the server as GBK.
  EXPECT_EQ(Query(c.get(), "select hex('测试') as h"_gbk, "h").values, std::vector<Text>{"B2E2CAD4"});
  EXPECT_EQ(Query(c.get(), "select hex('縗') as h"_gbk, "h").values, std::vector<Text>{"BF5C"});
}

// --- texts from lists inside statements --------------------------------------

TEST_F(DbTest, EscapedNamesSelectExactlyTheirOwnRows) {
  Connection c = Connect();
  ASSERT_TRUE(c);
  auto partsOf = [&](const Text& brand) {
    return Query(c.get(), "select * from zuk_access_b where sort='xk' and brand='" + DbEscape(c.get(), brand) +
                            "' order by jg",
                        "model");
  };
  struct Case {
    const char* brand;
    std::vector<Text> models;
  };
  const Case brands[] = {
      {"A'B", Gbk({"card A'B"})},
      {"A\\'B", Gbk({"card A\\'B"})},
      {"A\\B", Gbk({"card A\\B"})},
      {"AB", Gbk({"card AB"})},
      {"縗牌", Gbk({"縗牌 一号"})},
      {"縗", Gbk({"縗 二号"})},
      {"七彩", Gbk({"七彩 X560 甲", "七彩 X560 乙", "七彩 X900"})},
  };
  for (const Case& k : brands) {
    Outcome o = partsOf(text::FromUtf8(k.brand));
    EXPECT_TRUE(o.executed) << k.brand;
    // Equal prices may come in either order; compare as sets for those.
    std::vector<Text> got = o.values, want = k.models;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << k.brand;
  }

  // Names made to break out of the literal match nothing and change nothing.
  const Text attacks[] = {
      "' or brand<>'",
      "' or 1=1 -- ",
      "\\' or brand<>'",
      "\xBF' or brand<>'",    // a lead byte before the quote (BF 27 is no GBK pair)
      "\xBF' or 1=1 -- ",
      "\xBF\\' or brand<>'",  // 縗 followed by an escaped-looking quote
      "x' union select * from zuk_access_b where '1'='1",
  };
  for (const Text& name : attacks) {
    Outcome o = partsOf(name);
    EXPECT_TRUE(o.executed) << Hex(name);
    EXPECT_TRUE(o.values.empty()) << Hex(name);
  }
}

TEST_F(DbTest, EscapedPlatformNamesSelectExactlyTheirOwnRows) {
  Connection c = Connect();
  ASSERT_TRUE(c);
  auto cpusOf = [&](const Text& platform) {
    return Query(c.get(),
               "select * from zuk_access_b where sort='cpu' and Platform_ID=(select Platform_ID from "
               "zuk_platform_b where Platform='" + DbEscape(c.get(), platform) + "') order by jg",
               "model");
  };
  EXPECT_EQ(cpusOf("P'Q").values, Gbk({"cpu P'Q"}));
  EXPECT_EQ(cpusOf("P\\'Q").values, Gbk({"cpu P\\'Q"}));
  EXPECT_EQ(cpusOf("P\\B").values, Gbk({"cpu P\\B"}));
  EXPECT_EQ(cpusOf("PB").values, Gbk({"cpu PB"}));
  EXPECT_EQ(cpusOf("縗平台"_gbk).values, Gbk({"cpu 縗平台"}));
  EXPECT_EQ(cpusOf("平台縗"_gbk).values, Gbk({"cpu 平台縗"}));  // 5C right before the closing quote
  EXPECT_TRUE(cpusOf("空平台"_gbk).values.empty());

  // Both names in one statement, as the motherboard load builds it: a brand
  // whose escape went wrong would swallow the platform's opening quote.
  struct Board {
    const char* brand;
    const char* platform;
    std::vector<Text> models;
  };
  const Board boards[] = {
      {"Z'B", "P'Q", Gbk({"Z'B on P'Q"})},
      {"Z'B", "P\\'Q", Gbk({"Z'B on P\\'Q"})},
      {"主板甲", "P\\B", Gbk({"主板甲 P\\B"})},
      {"主板甲", "PB", Gbk({"主板甲 PB"})},
      {"主板甲", "縗平台", Gbk({"主板甲 縗平台"})},
      {"主板甲", "平台縗", Gbk({"主板甲 平台縗"})},
      {"縗", "测试平台一", Gbk({"縗 on 测试平台一"})},
      {"縗\\", "测试平台一", Gbk({"縗\\ on 测试平台一"})},
      {"縗", "平台縗", Gbk({"縗 on 平台縗"})},
      {"縗\\", "平台縗", Gbk({"縗\\ on 平台縗"})},
  };
  for (const Board& k : boards) {
    const Text brand = text::FromUtf8(k.brand), platform = text::FromUtf8(k.platform);
    Outcome o = Query(c.get(),
                      "select * from zuk_access_b where sort='zb' and brand='" + DbEscape(c.get(), brand) +
                          "' and Platform_ID=(select Platform_ID from zuk_platform_b where Platform='" +
                          DbEscape(c.get(), platform) + "') order by jg",
                      "model");
    EXPECT_TRUE(o.executed) << k.brand << " on " << k.platform;
    EXPECT_EQ(o.values, k.models) << k.brand << " on " << k.platform;
  }
}

// --- null handles ------------------------------------------------------------

TEST(DbNullHandles, EveryCommandAcceptsThem) {
  EXPECT_FALSE(DbExecute(nullptr, "select 1"));
  EXPECT_EQ(DbStoreResult(nullptr), nullptr);
  DbFirstRow(nullptr);
  DbNextRow(nullptr);
  EXPECT_EQ(DbRowCount(nullptr), 0u);
  Text value = "keep";
  EXPECT_FALSE(DbReadField(nullptr, "brand", value));
  EXPECT_EQ(value, "keep");
  EXPECT_EQ(DbEscape(nullptr, "a'b"), "");
  DbFreeResult(nullptr);
  DbClose(nullptr);
}

// --- failures ----------------------------------------------------------------

TEST_F(DbTest, RefusedLoginFailsAtOnce) {
  struct Case {
    const char* what;
    Text user, password;
  };
  const Case cases[] = {
      {"wrong password", env.user, env.password + "x"},
      {"no password", env.user, ""},
      {"unknown account", "nobody_here", env.password},
  };
  for (const Case& k : cases) {
    auto start = Clock::now();
    DbConnection* c = DbConnect(env.host, k.user, k.password, "zuk_k", env.port);
    EXPECT_EQ(c, nullptr) << k.what;
    DbClose(c);
    EXPECT_LT(SecondsSince(start), 10.0) << k.what << " should be refused at once";
  }
}

TEST_F(DbTest, UnreachablePortsFail) {
  ClosedPort closed;
  for (int port : {closed.port(), -1, 65536, 70000}) {
    auto start = Clock::now();
    DbConnection* c = DbConnect(env.host, env.user, env.password, "zuk_k", port);
    EXPECT_EQ(c, nullptr) << port;
    DbClose(c);
    EXPECT_LT(SecondsSince(start), 10.0) << port;
  }
}

TEST_F(DbTest, ServerThatNeverGreetsGivesUpAfterConnectTimeout) {
  ConnectTimeout shortened(2);
  // Listens, never accepts: the kernel completes the handshake, then nothing is sent.
  LoopbackListener silent(8);
  auto start = Clock::now();
  DbConnection* c = DbConnect(env.host, env.user, env.password, "zuk_k", silent.port());
  double took = SecondsSince(start);
  EXPECT_EQ(c, nullptr);
  DbClose(c);
  EXPECT_GE(took, 1.8);
  EXPECT_LT(took, 10.0);
}

TEST_F(DbTest, ServerThatStopsAfterItsGreetingGivesUpAfterConnectTimeout) {
  ConnectTimeout shortened(2);
  Proxy proxy(env.port);
  proxy.LimitToFirstPacket(Proxy::Fault::Stall);
  auto start = Clock::now();
  DbConnection* c = Connect(proxy.port()).release();
  double took = SecondsSince(start);
  EXPECT_EQ(c, nullptr);
  DbClose(c);
  EXPECT_GE(took, 1.8);
  EXPECT_LT(took, 10.0);
}

// The connection is switched to the server's character set after logging in;
// without the switch GBK bytes would be transcoded, so a connection lost
// while switching counts as not opened.
TEST_F(DbTest, ConnectionLostWhileTakingTheServersCharsetIsNotOpened) {
  for (const char* step : {"select @@character_set_server", "SET NAMES"}) {
    Proxy proxy(env.port, step);
    DbConnection* c = Connect(proxy.port()).release();
    EXPECT_EQ(c, nullptr) << step;
    DbClose(c);
  }
  // Through the same proxy with no cut the connection opens.
  Proxy proxy(env.port);
  EXPECT_TRUE(Connect(proxy.port()));
}

TEST_F(DbTest, ConnectTimeoutDoesNotLimitASlowStatement) {
  ConnectTimeout shortened(1);
  Connection c = Connect();
  ASSERT_TRUE(c);
  Outcome slow = Query(c.get(), "select sleep(2) as s", "s");
  EXPECT_TRUE(slow.executed);
  EXPECT_EQ(slow.values, std::vector<Text>{"0"});
}

TEST_F(DbTest, ConnectionCutDuringTheResultGivesNoResult) {
  Proxy proxy(env.port);
  Connection c = Connect(proxy.port());
  ASSERT_TRUE(c);
  // About 74 000 rows of three models, far more than the bytes let through.
  proxy.Limit(64 * 1024, Proxy::Fault::Cut);
  EXPECT_TRUE(DbExecute(c.get(), "select a.model, b.model as m2, c.model as m3 from zuk_access_b a, "
                                 "zuk_access_b b, zuk_access_b c"));
  // The library drops a half-fetched result: no result, so a load sees no rows.
  Result r(DbStoreResult(c.get()));
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(DbRowCount(r.get()), 0u);
  EXPECT_FALSE(DbExecute(c.get(), "select 1")) << "the connection is gone";
}

TEST_F(DbTest, FailingStatementsGiveNoResult) {
  Connection c = Connect();
  ASSERT_TRUE(c);
  struct Case {
    Text statement;
    bool executes;  // whether the server accepts it before sending rows
  };
  const Case cases[] = {
      {"select * from zuk_missing_b", false},
      {"select nosuchcolumn from zuk_brand_b", false},
      {"select 1; select 2", false},  // one statement at a time
      // A platform name held twice: the sub-query yields two values, which the
      // server finds only while it sends the rows.
      {"select * from zuk_access_b where sort='cpu' and Platform_ID=(select Platform_ID from zuk_platform_b "
       "where Platform='重复"_gbk + "') order by jg",
       true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(DbExecute(c.get(), k.statement), k.executes) << k.statement;
    Result r(DbStoreResult(c.get()));
    EXPECT_EQ(r, nullptr) << k.statement;
  }
  // The connection is still usable after a refused statement.
  EXPECT_EQ(Query(c.get(), "select brand from zuk_brand_b where sort='nc'", "brand").values, Gbk({"恒存"}));
}

TEST_F(DbTest, AccountCanOnlyRead) {
  Connection c = Connect();
  ASSERT_TRUE(c);
  const char* writes[] = {
      "insert into zuk_brand_b (brand, sort, paixu) values ('x', 'xk', 99)",
      "update zuk_access_b set jg = 1",
      "delete from zuk_brand_b",
      "create table zuk_k.zuk_new_b (a int)",
      "drop table zuk_access_b",
      "select * from mysql.user",
  };
  for (const char* s : writes) EXPECT_FALSE(DbExecute(c.get(), s)) << s;
  EXPECT_EQ(Query(c.get(), "select count(*) as n from zuk_brand_b", "n").values, std::vector<Text>{"24"});
}

TEST_F(DbTest, ParallelLoadsEachUseTheirOwnConnection) {
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int i = 0; i < 11; ++i) {
    threads.emplace_back([&] {
      Connection c = Connect();
      if (!c) return;
      Outcome o = Query(c.get(), "select brand from zuk_brand_b where sort='yp' order by paixu", "brand");
      if (o.values == Gbk({"星盘", "星盘", "磐石"})) ++good;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), 11);
}

}  // namespace
