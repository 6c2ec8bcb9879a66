// The catalogue statements, byte for byte: the fixed ones, where a name
// enters the built ones, and what a real connection's escaping makes of
// hostile names.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/statements.h"
#include "catalogue/catalogue_env.h"
#include "desk/categories.h"
#include "platform/db.h"
#include "support/test_support.h"

namespace {

using catalogue::Escape;
using testsupport::Hex;

// Shows exactly where, and that only through the escape, a name goes.
const Escape kMark = [](const Text& t) { return "<" + t + ">"; };

TEST(Statements, FixedStatementsAreExact) {
  EXPECT_EQ(catalogue::PlatformListStatement(), "select * from zuk_Platform_b order by sort");
  EXPECT_EQ(catalogue::MotherboardBrandStatement(), "select brand from zuk_brand_b where sort='zb' order by paixu");
  // The ten start-up brand lists, in their load order.
  const char* expected[] = {"xk", "yp", "nc", "gq", "jx", "dy", "xsq", "js", "yx", "srq"};
  int i = 0;
  for (int index : desk::kStartupLoadOrder) {
    const std::string code = desk::kCategories[index].code;
    EXPECT_EQ(code, expected[i++]);
    EXPECT_EQ(catalogue::BrandListStatement(code),
              "select brand from zuk_brand_b where sort='" + code + "' order by paixu");
  }
}

TEST(Statements, NamesEnterOnlyThroughTheEscape) {
  EXPECT_EQ(catalogue::PartListStatement("gq", "X", kMark),
            "select * from zuk_access_b where sort='gq' and brand='<X>' order by jg");
  EXPECT_EQ(catalogue::CpuStatement("P", kMark),
            "select * from zuk_access_b where sort='cpu' and Platform_ID=(select Platform_ID from "
            "zuk_platform_b where Platform='<P>') order by jg");
  EXPECT_EQ(catalogue::MotherboardStatement("B", "P", kMark),
            "select * from zuk_access_b where sort='zb' and brand='<B>' and Platform_ID=(select "
            "Platform_ID from zuk_platform_b where Platform='<P>') order by jg");
  // No row selected: the empty name still stands inside its literal.
  EXPECT_EQ(catalogue::PartListStatement("xk", "", kMark),
            "select * from zuk_access_b where sort='xk' and brand='<>' order by jg");
}

TEST(Statements, ColumnsInListOrder) {
  using C = catalogue::Columns;
  EXPECT_EQ(catalogue::kPlatformColumns, (C{"Platform", "Brief"}));
  EXPECT_EQ(catalogue::kBrandColumns, (C{"brand"}));
  EXPECT_EQ(catalogue::kPartColumns, (C{"jg", "model", "repair", "tp"}));
  EXPECT_EQ(catalogue::kCpuColumns, (C{"jg", "model", "repair", "tp", "cpujx"}));
  EXPECT_EQ(catalogue::kMotherboardColumns, (C{"jg", "model", "repair", "tp", "zbjx", "xkjk"}));
}

// With the escaping of a real GBK connection.
class EscapedStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& env = testsupport::TestCatalogueEnv();
    ASSERT_TRUE(env.ok) << env.error;
    connection_ = DbConnect(env.host, env.user, env.password, "zuk_k", env.port);
    ASSERT_NE(connection_, nullptr);
  }
  void TearDown() override { DbClose(connection_); }
  Escape escape() const {
    return [c = connection_](const Text& t) { return DbEscape(c, t); };
  }
  DbConnection* connection_ = nullptr;
};

TEST_F(EscapedStatements, HostileNamesStayInsideTheirLiteral) {
  struct Case {
    Text name;
    Text escaped;
  };
  const Case cases[] = {
      {"A'B", "A\\'B"},
      {"A\\B", "A\\\\B"},
      {"A\\'B", "A\\\\\\'B"},
      {"\xBF\x5C", "\xBF\x5C"},                  // 縗: the 5C is a trail byte, left alone
      {"\xBF\x5C\xC5\xC6", "\xBF\x5C\xC5\xC6"},  // 縗牌
      {"\xBF\x5C'", "\xBF\x5C\\'"},
      {"x' or '1'='1", "x\\' or \\'1\\'=\\'1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.name));
    EXPECT_EQ(Hex(catalogue::PartListStatement("xk", c.name, escape())),
              Hex("select * from zuk_access_b where sort='xk' and brand='" + c.escaped + "' order by jg"));
    EXPECT_EQ(Hex(catalogue::CpuStatement(c.name, escape())),
              Hex("select * from zuk_access_b where sort='cpu' and Platform_ID=(select Platform_ID from "
                  "zuk_platform_b where Platform='" + c.escaped + "') order by jg"));
    EXPECT_EQ(Hex(catalogue::MotherboardStatement(c.name, c.name, escape())),
              Hex("select * from zuk_access_b where sort='zb' and brand='" + c.escaped +
                  "' and Platform_ID=(select Platform_ID from zuk_platform_b where Platform='" + c.escaped +
                  "') order by jg"));
  }
}

TEST(StatementsWithoutConnection, NullConnectionEscapesToEmpty) {
  // The statement is still built (and then fails silently when run).
  const Escape none = [](const Text& t) { return DbEscape(nullptr, t); };
  EXPECT_EQ(catalogue::CpuStatement("P'Q", none),
            "select * from zuk_access_b where sort='cpu' and Platform_ID=(select Platform_ID from "
            "zuk_platform_b where Platform='') order by jg");
}

}  // namespace
