// Choosing a part on the real main window, against the test catalogue and
// the test shop site: the quote row, the picture fetched from /tp/, the
// totals, the graphics hints, and a picture server that fails.
#include <QMetaObject>
#include <QWindow>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "catalogue/net_faults.h"
#include "desk/choose_part.h"
#include "desk/configuration.h"
#include "platform/http.h"
#include "platform/units/units.h"
#include "support/http_env.h"
#include "ui/desk_app.h"
#include "ui/quiet_settings.h"
#include "support/test_support.h"
#include "ui/catalogue_desk.h"

namespace {

using namespace std::chrono_literals;
using desk::kCpu;
using desk::kJx;
using desk::kXk;
using desk::kZb;
using testsupport::EncodedImage;
using testsupport::Hex;
using testsupport::PumpUntil;

const testsupport::HttpEnv& Site() { return testsupport::TestHttpEnv(); }

// Puts a picture into the site's /tp/ under `name` (GBK bytes). Written beside
// and renamed, so a test process running at the same time never reads half.
void ServePicture(const Text& name, const std::string& bytes) {
  const std::filesystem::path dir = std::filesystem::path(Site().root) / "tp";
  const std::filesystem::path temp = dir / (".part-" + std::to_string(getpid()));
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::rename(temp, dir / std::filesystem::path(name));
}

// The colour in the middle of a picture label, as drawn once its picture is.
QColor CentreColour(const units::Label& label) {
  if (!label.hasPicture()) return QColor();
  const QImage shown = label.widget()->grab().toImage();
  return shown.pixelColor(shown.width() / 2, shown.height() / 2);
}

TEST(PartChoiceRules, PictureUrlJoinsHostFolderAndNameUnchanged) {
  EXPECT_EQ(desk::PictureUrl("shop.example", "k7.jpg"), "http://shop.example/tp/k7.jpg");
  EXPECT_EQ(desk::PictureUrl("127.0.0.1:8333", ""), "http://127.0.0.1:8333/tp/");
  EXPECT_EQ(desk::PictureUrl("", "k7.jpg"), "http:///tp/k7.jpg");
  EXPECT_EQ(desk::PictureUrl("h", " 主板 1.jpg "_gbk), "http://h/tp/ 主板 1.jpg "_gbk);
}

TEST(PartChoiceRules, AFlagIsSetOnlyByTheSingleByteA) {
  EXPECT_TRUE(desk::FlagSet("a"));
  for (const char* cell : {"A", " a", "a ", "1", "", "yes", "aa", "\xA3\xE1" /* full-width a */})
    EXPECT_FALSE(desk::FlagSet(cell)) << Hex(cell);
}

class ChoosePartTest : public uitest::CatalogueDeskTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Site().ok) << Site().error;
    OpenDesk(Site().webHost());
  }
};

TEST_F(ChoosePartTest, AClickFillsTheRowShowsThePictureAndRecomputesTheTotals) {
  ServePicture("xk_1.jpg", EncodedImage(380, 190, Qt::red, "JPG"));
  LoadBrand(kXk, 6);  // 七彩: 560, 560, 999
  const desk::PartCategory& xk = row(kXk);
  xk.retail->setContent("1,200");  // typed for an earlier part: it stays
  ClickPart(kXk, 2);
  EXPECT_EQ(xk.price->caption(), "999");
  EXPECT_EQ(xk.model->caption(), "七彩 X900"_gbk);
  EXPECT_EQ(xk.warranty->caption(), "3年"_gbk);
  ASSERT_TRUE(xk.picture->hasPicture());
  EXPECT_EQ(xk.picture->pictureWidth(), 190);
  EXPECT_EQ(xk.picture->pictureHeight(), 95);
  EXPECT_EQ(xk.retail->content(), "1,200");
  EXPECT_EQ(m().channelTotal->content(), "999");
  EXPECT_EQ(m().retailTotal->content(), "1");
  EXPECT_EQ(m().profit->content(), "-998");
  EXPECT_EQ(m().channelCapitals->caption(), "玖佰玖拾玖元整"_gbk);
  // The other rows and the list's selection are not the choice's to change.
  EXPECT_EQ(row(desk::kYp).model->caption(), "");
  EXPECT_EQ(xk.quantity->content(), "1");
  EXPECT_EQ(parts(kXk).selectedRow(), 2);
}

TEST_F(ChoosePartTest, TheCurrentRowAgainDoesNothingAnotherRowAndBackFetchesAnew) {
  ServePicture("xk_2.jpg", EncodedImage(100, 50, Qt::red, "BMP"));
  ServePicture("xk_3.jpg", EncodedImage(100, 50, Qt::green, "BMP"));
  LoadBrand(kXk, 6);
  const desk::PartCategory& xk = row(kXk);
  const int first = RowOfModel(parts(kXk), "七彩 X560 甲"_gbk);
  ClickPart(kXk, first);
  ASSERT_TRUE(xk.picture->hasPicture());
  EXPECT_EQ(CentreColour(*xk.picture), QColor(Qt::red));

  // A click on the current row raises nothing: nothing is read or fetched.
  xk.model->setCaption("untouched");
  ServePicture("xk_2.jpg", EncodedImage(100, 50, Qt::blue, "BMP"));
  ClickPart(kXk, first);
  EXPECT_EQ(xk.model->caption(), "untouched");
  EXPECT_EQ(CentreColour(*xk.picture), QColor(Qt::red));

  // Away and back runs every step again; the picture is fetched anew.
  ClickPart(kXk, RowOfModel(parts(kXk), "七彩 X560 乙"_gbk));
  EXPECT_EQ(xk.warranty->caption(), "质保两年"_gbk);
  EXPECT_EQ(CentreColour(*xk.picture), QColor(Qt::green));
  ClickPart(kXk, first);
  EXPECT_EQ(xk.model->caption(), "七彩 X560 甲"_gbk);
  EXPECT_EQ(xk.warranty->caption(), "1年"_gbk);
  EXPECT_EQ(CentreColour(*xk.picture), QColor(Qt::blue));
}

// The hint texts as GBK, with the byte counts they must have.
struct HintText {
  const char* utf8;
  std::size_t bytes;
};
constexpr HintText kCpuIntegrated{
    "该CPU集成了显卡，只要搭配有显卡接口的主板就可使用。如要更好性能，可再搭配独立显卡！", 83};
constexpr HintText kBoardIntegrated{
    "所选主板集成显卡！不需要独立显卡就可以使用，为了更好性能，您也可以搭配一个独立显卡！", 84};
constexpr HintText kBoardInterface{
    "所选主板有带显卡接口，但没有集成显示核心！需要搭配带显示核心的CPU或者是搭配独立显卡！", 85};
constexpr HintText kBoardNone{"所选主板没有集成显卡，需要搭配独立显卡方可使用！", 48};
constexpr HintText kEmpty{"", 0};

void ExpectHint(const units::Label& label, const HintText& expected) {
  const Text bytes = text::FromUtf8(expected.utf8);
  ASSERT_EQ(bytes.size(), expected.bytes);
  EXPECT_EQ(Hex(label.caption()), Hex(bytes));
}

TEST_F(ChoosePartTest, TheCpuHintFollowsItsFlagByteForByte) {
  LoadPlatform(0);  // 测试平台一
  const struct {
    const char* model;
    const HintText& hint;
  } cases[] = {
      {"芯核 八核", kCpuIntegrated},     // "a"
      {"芯核 四核 甲", kEmpty},          // "A"
      {"芯核 四核 乙", kEmpty},          // " a"
      {"芯核 六核", kEmpty},             // "1"
      {"芯核 六核 加强", kEmpty},        // NULL
      {"芯核 六核 至尊", kEmpty},        // ""
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const int r = RowOfModel(parts(kCpu), text::FromUtf8(c.model));
    ClickPart(kCpu, r);
    EXPECT_EQ(row(kCpu).model->caption(), text::FromUtf8(c.model));
    ExpectHint(*m().cpuHint, c.hint);
  }
}

TEST_F(ChoosePartTest, TheMotherboardHintTakesTheFirstFlagThatIsSet) {
  LoadPlatform(0);  // 测试平台一
  LoadBrand(kZb, 0);  // 主板甲
  const struct {
    const char* model;
    const HintText& hint;
  } onFirst[] = {
      {"主板甲 B1", kBoardIntegrated},  // both flags "a"
      {"主板甲 B2", kBoardNone},        // "A", "1"
      {"主板甲 B3", kBoardNone},        // "a ", ""
      {"主板甲 B4", kBoardNone},        // NULL, NULL
  };
  for (const auto& c : onFirst) {
    SCOPED_TRACE(c.model);
    ClickPart(kZb, RowOfModel(parts(kZb), text::FromUtf8(c.model)));
    EXPECT_EQ(row(kZb).model->caption(), text::FromUtf8(c.model));
    ExpectHint(*m().motherboardHint, c.hint);
  }
  // A CPU with graphics beside a board without: each page says its own part.
  ClickPart(kCpu, RowOfModel(parts(kCpu), "芯核 八核"_gbk));
  ExpectHint(*m().cpuHint, kCpuIntegrated);
  ExpectHint(*m().motherboardHint, kBoardNone);
  EXPECT_EQ(m().channelTotal->content(), "1750");  // 550 + 1200

  LoadPlatform(1);  // P'Q: the platform load empties both hints
  ExpectHint(*m().motherboardHint, kEmpty);
  ExpectHint(*m().cpuHint, kEmpty);
  LoadBrand(kZb, 1);  // 主板乙: no integrated graphics, a card interface
  ClickPart(kZb, RowOfModel(parts(kZb), "主板乙 P'Q"_gbk));
  ExpectHint(*m().motherboardHint, kBoardInterface);
}

TEST_F(ChoosePartTest, NoSelectedRowEmptiesTheLabelsAndGivesTheNoGraphicsHint) {
  LoadPlatform(0);
  LoadBrand(kZb, 0);
  ClickPart(kZb, RowOfModel(parts(kZb), "主板甲 B1"_gbk));
  row(kZb).retail->setContent("800");
  ASSERT_EQ(m().channelTotal->content(), "700");
  // The row that became current is not selected: every cell reads empty and
  // the URL ends in /tp/, whose answer is no picture.
  parts(kZb).replaceRows({});
  desk::OnMotherboardSelected(m());
  EXPECT_EQ(row(kZb).price->caption(), "");
  EXPECT_EQ(row(kZb).model->caption(), "");
  EXPECT_EQ(row(kZb).warranty->caption(), "");
  EXPECT_FALSE(row(kZb).picture->hasPicture());
  EXPECT_EQ(row(kZb).retail->content(), "800");
  EXPECT_EQ(m().channelTotal->content(), "0");
  ExpectHint(*m().motherboardHint, kBoardNone);
  desk::OnCpuSelected(m());
  ExpectHint(*m().cpuHint, kEmpty);
}

TEST_F(ChoosePartTest, PictureNamesAreSentAsStoredAndAnyPriceTextIsShownAsItIs) {
  // Rows as a load leaves them, with names a request path cannot carry as
  // they are, in the formats the labels show.
  const Text gbkName = "机箱 黑色.bmp"_gbk;
  const Text hashName = "case#2?.ico";
  ServePicture(gbkName, EncodedImage(60, 40, Qt::blue, "BMP"));
  ServePicture(hashName, EncodedImage(60, 40, Qt::green, "ICO"));
  ASSERT_TRUE(m().tabs->openPage(row(kJx).info->page));
  parts(kJx).replaceRows({{"1,450元"_gbk, "坚壳 甲"_gbk, "1年"_gbk, gbkName},
                          {"２００"_gbk, "坚壳 乙"_gbk, "2年"_gbk, hashName},
                          {"300", "坚壳 丙"_gbk, "", "missing.jpg"}});
  ClickPart(kJx, 0);
  EXPECT_EQ(row(kJx).price->caption(), "1,450元"_gbk);
  EXPECT_EQ(m().channelTotal->content(), "1");
  ASSERT_TRUE(row(kJx).picture->hasPicture());
  EXPECT_EQ(CentreColour(*row(kJx).picture), QColor(Qt::blue));
  ClickPart(kJx, 1);
  EXPECT_EQ(m().channelTotal->content(), "200");
  ASSERT_TRUE(row(kJx).picture->hasPicture());
  EXPECT_EQ(CentreColour(*row(kJx).picture), QColor(Qt::green));
  // A 404 page's bytes go to the label, which shows no picture.
  ClickPart(kJx, 2);
  EXPECT_EQ(row(kJx).model->caption(), "坚壳 丙"_gbk);
  EXPECT_FALSE(row(kJx).picture->hasPicture());
  EXPECT_EQ(m().channelTotal->content(), "300");
}

// A picture server that fails: the row and the totals are updated all the
// same, the picture label is cleared, and the wait ends at the fetch's bound.
struct ServerFault {
  const char* name;
  Text (*webHost)();
};

void PrintTo(const ServerFault& f, std::ostream* os) { *os << f.name; }

class PictureServerFaultTest : public uitest::CatalogueDeskTest, public testing::WithParamInterface<ServerFault> {
 protected:
  void SetUp() override { OpenDesk(GetParam().webHost()); }
};

TEST_P(PictureServerFaultTest, RowAndTotalsAreUpdatedAndThePictureCleared) {
  LoadBrand(kXk, 6);
  const desk::PartCategory& xk = row(kXk);
  xk.picture->setPicture(EncodedImage(20, 20, Qt::red, "BMP"));
  ASSERT_TRUE(xk.picture->hasPicture());
  const auto start = std::chrono::steady_clock::now();
  ClickPart(kXk, 2);
  const double took = netfaults::SecondsSince(start);
  EXPECT_LT(took, std::chrono::duration<double>(net::kFetchBound).count() + 2.0) << "the wait outlasted the bound";
  EXPECT_EQ(xk.price->caption(), "999");
  EXPECT_EQ(xk.model->caption(), "七彩 X900"_gbk);
  EXPECT_EQ(m().channelTotal->content(), "999");
  EXPECT_FALSE(xk.picture->hasPicture());
}

// Kept open for the whole test run: a port that refuses, one that never answers.
const netfaults::ClosedPort& Refusing() {
  static const netfaults::ClosedPort port;
  return port;
}
const netfaults::LoopbackListener& Silent() {
  static const netfaults::LoopbackListener listener(16);
  return listener;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PictureServerFaultTest,
    testing::Values(
        ServerFault{"Refused", [] { return Text("127.0.0.1:") + std::to_string(Refusing().port()); }},
        ServerFault{"NeverAnswers", [] { return Text("127.0.0.1:") + std::to_string(Silent().port()); }},
        ServerFault{"EmptyWebHost", [] { return Text(); }},
        // The site's stall mode sends half of the picture, then nothing.
        ServerFault{"HalfThenStall", [] {
                      ServePicture("xk_1.jpg", EncodedImage(300, 300, Qt::red, "JPG"));
                      return Site().webHost() + "/stall";
                    }}));

// The seller closes the desk while a picture fetch stalls: the close waits
// for the fetch (the UI thread is in it), then the desk goes cleanly. Fifty
// times, against the site's pausing mode (half the picture, a pause, then the
// connection drops), with the start-up loads of a desk that cannot reach its
// catalogue still handing over.
TEST(ClosingTheDesk, DuringAStalledPictureFetchFiftyTimesOver) {
  ASSERT_TRUE(Site().ok) << Site().error;
  ServePicture("close_test.jpg", EncodedImage(300, 300, Qt::red, "JPG"));
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    desk::DeskSettings settings = uitest::QuietSettings();
    settings.webHost = Site().webHost() + "/pause";
    auto app = std::make_unique<ui::DeskApp>(settings);
    app->show();
    const desk::PartCategory& xk = app->units().categories[kXk];
    ASSERT_TRUE(app->units().tabs->openPage(xk.info->page) || app->units().tabs->pageDisabled(xk.info->page));
    units::SetPageDisabled(*app->units().tabs, xk.info->page, false);
    ASSERT_TRUE(app->units().tabs->openPage(xk.info->page));
    xk.partList->replaceRows({{"560", "七彩 X560"_gbk, "1年"_gbk, "close_test.jpg"}});
    // The window system's close request arrives while the handler waits for
    // the picture; it is served once the UI thread is back in its loop.
    QWindow* handle = app->window().widget()->windowHandle();
    ASSERT_NE(handle, nullptr);
    QMetaObject::invokeMethod(handle, [handle] { handle->close(); }, Qt::QueuedConnection);
    xk.partList->clickRow(0);
    EXPECT_EQ(xk.price->caption(), "560");
    EXPECT_FALSE(xk.picture->hasPicture()) << "half a picture must show nothing";
    ASSERT_TRUE(PumpUntil([&] { return app->closed(); }, 10s)) << "the close did not take effect";
    EXPECT_FALSE(app->window().isOpen());
    app.reset();
    testsupport::PumpFor(1ms);
  }
}

}  // namespace
