// A whole quotation, start to finish, on the real main window against the
// sample catalogue and the sample shop site that the run command serves: a
// platform, a CPU, a board and a part in every other category; quantities
// and retail prices typed as a seller types them; a row cleared; the
// quotation copied and saved at both prices and compared byte for byte with
// what that window must give; the shop's three pages opened and closed both
// ways; and the desk closed while a platform load runs.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QWindow>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/catalogue_env.h"
#include "desk/categories.h"
#include "platform/clipboard.h"
#include "platform/loadable_window.h"
#include "quote/capitals.h"
#include "support/files.h"
#include "support/http_env.h"
#include "support/modal.h"
#include "support/test_support.h"
#include "ui/desk_fixture.h"

namespace {

using namespace std::chrono_literals;
using testsupport::Hex;
using testsupport::PumpUntil;

constexpr std::chrono::milliseconds kLimit = 60s;

const testsupport::CatalogueEnv& Catalogue() {
  static const testsupport::CatalogueEnv env = testsupport::ReadCatalogueEnv(QUOVRA_SAMPLE_DB_ENV);
  return env;
}
const testsupport::HttpEnv& Site() {
  static const testsupport::HttpEnv env = testsupport::ReadHttpEnv(QUOVRA_SAMPLE_HTTP_ENV);
  return env;
}

const std::vector<Text> kFooter = {"示例电脑城 装机部"_gbk, "电话：0755-8888 6666"_gbk, "传真：0755-8888 6667"_gbk,
                                   "网址：http://127.0.0.1:8333"_gbk, "地址：示例市示例路88号"_gbk};

// The line labels of the quotation, written here once more as the seller
// reads them, by index into the category table.
const char* const kLabels[desk::kCategoryCount] = {"主  板：", "C P U ：", "硬  盘：", "内  存：",
                                                   "显  卡：", "光  驱：", "机  箱：", "电  源：",
                                                   "显示器：", "键  鼠：", "散热器：", "音  箱："};
constexpr std::array<int, desk::kCategoryCount> kCopyOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr std::array<int, desk::kCategoryCount> kFileOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10};

// What the seller has put into one quote row.
struct Row {
  Text quantity = "1";
  Text price, model, warranty;  // of the chosen part, as its list showed them
  Text retail;
};

class WholeQuotation : public uitest::DeskTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Catalogue().ok) << Catalogue().error;
    ASSERT_TRUE(Site().ok) << Site().error;
    settings_ = uitest::QuietSettings();
    settings_.serverHost = Catalogue().host;
    settings_.serverPort = std::to_string(Catalogue().port);
    settings_.serverUser = Catalogue().user;
    settings_.serverPassword = Catalogue().password;
    settings_.webHost = Site().webHost();
    settings_.footerLines = kFooter;
    app_ = std::make_unique<ui::DeskApp>(settings_);
    app_->show();
    ASSERT_TRUE(PumpUntil(
        [this] {
          for (int page = 3; page <= 12; ++page)
            if (m().tabs->pageDisabled(page)) return false;
          return m().platformList->rowCount() > 0;
        },
        kLimit));
  }

  bool WaitEnabled(const units::Unit& unit) {
    return PumpUntil([&unit] { return !unit.disabled(); }, kLimit);
  }

  // Clicks the part at `index` of the category's list, as shown on its page,
  // and notes what the list showed for it.
  void ChoosePart(int category, int index) {
    const desk::PartCategory& c = row(category);
    ASSERT_TRUE(m().tabs->openPage(c.info->page));
    ASSERT_LT(index, c.partList->rowCount());
    Row& r = rows[category];
    r.price = c.partList->cellText(index, 0);
    r.model = c.partList->cellText(index, 1);
    r.warranty = c.partList->cellText(index, 2);
    const Text picture = c.partList->cellText(index, 3);
    c.partList->clickRow(index);
    EXPECT_EQ(c.price->caption(), r.price);
    EXPECT_EQ(c.model->caption(), r.model);
    EXPECT_EQ(c.warranty->caption(), r.warranty);
    EXPECT_EQ(c.picture->hasPicture(), !picture.empty()) << "picture " << picture;
  }

  // The first brand of the category that has parts (on the chosen platform).
  void ChooseBrandWithParts(int category) {
    const desk::PartCategory& c = row(category);
    ASSERT_TRUE(m().tabs->openPage(c.info->page));
    for (int b = 0; b < c.brandList->rowCount(); ++b) {
      c.brandList->clickRow(b);
      ASSERT_TRUE(WaitEnabled(*c.brandList));
      if (c.partList->rowCount() > 0) return;
    }
    FAIL() << "no brand with parts for " << c.info->code;
  }

  void Type(units::EditBox& box, const std::string& utf8, Text& noted) {
    box.typeText(utf8);
    noted = text::FromUtf8(utf8);
  }

  Text ExpectedCopy(bool channel, const Text& total) const {
    Text out;
    for (int i : kCopyOrder) {
      const Row& r = rows[i];
      out += text::FromUtf8(kLabels[i]) + r.quantity + "X " + (channel ? r.price : r.retail) + "\t" + r.model + "\r\n";
    }
    return out + "以上清单总价："_gbk + total;
  }

  Text ExpectedFile(bool channel, const Text& total) const {
    Text out;
    for (int i : kFileOrder) {
      const Row& r = rows[i];
      out += r.quantity + "*" + (channel ? r.price : r.retail) + "\t" + r.warranty + "\t" +
             text::FromUtf8(kLabels[i]) + r.model + "\r\n";
    }
    out += std::string(33, '-') + "\r\n" + "以上价格合计：￥"_gbk + total + "该报价不含税"_gbk + "\r\n" +
           std::string(33, '-') + "\r\n";
    for (const Text& line : kFooter) out += line + "\r\n";
    return out + std::string(60, '-');
  }

  Text Copy(const char* button) {
    QApplication::clipboard()->clear();
    testsupport::ModalScript script;
    script.onMessageBox([](QMessageBox& b) { testsupport::Press(b, QMessageBox::Ok); });
    w().button(button).click();
    EXPECT_TRUE(script.done()) << "no confirmation for " << button;
    EXPECT_TRUE(script.unexpected().empty());
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data ? data->data(QString::fromLatin1(kGbkTextMime)).toStdString() : Text();
  }

  void Save(const char* button, const std::string& path) {
    testsupport::ModalScript script;
    script.onFileDialog([path](QFileDialog& d) {
      testsupport::TypeFileName(d, QString::fromStdString(path));
      testsupport::PressAccept(d);
    });
    w().button(button).click();
    EXPECT_TRUE(script.done()) << "no save dialog for " << button;
    EXPECT_TRUE(script.unexpected().empty());
  }

  std::array<Row, desk::kCategoryCount> rows{};
};

TEST_F(WholeQuotation, FromPlatformToSavedFilesAndTheShopsPages) {
  // A platform, its CPU and a board of it.
  ASSERT_TRUE(m().tabs->openPage(0));
  m().platformList->clickRow(0);
  ASSERT_TRUE(WaitEnabled(*m().platformList));
  ASSERT_GT(row(desk::kCpu).partList->rowCount(), 0);
  ChoosePart(desk::kCpu, 0);
  ChooseBrandWithParts(desk::kZb);
  ChoosePart(desk::kZb, 0);
  EXPECT_FALSE(m().motherboardHint->caption().empty());
  // A part in each of the other ten categories.
  for (int i : desk::kStartupLoadOrder) {
    SCOPED_TRACE(desk::kCategories[i].code);
    ChooseBrandWithParts(i);
    ChoosePart(i, row(i).partList->rowCount() > 1 ? 1 : 0);
  }

  // Quantities and retail prices as typed, a full-width digit and a comma among them.
  Type(*row(desk::kCpu).quantity, "2", rows[desk::kCpu].quantity);
  Type(*row(desk::kNc).quantity, "２", rows[desk::kNc].quantity);
  Type(*row(desk::kZb).retail, "999", rows[desk::kZb].retail);
  Type(*row(desk::kCpu).retail, "1,450", rows[desk::kCpu].retail);
  Type(*row(desk::kXk).retail, "３２００", rows[desk::kXk].retail);
  Type(*row(desk::kYp).retail, "450.50", rows[desk::kYp].retail);
  Type(*row(desk::kGq).retail, "150", rows[desk::kGq].retail);

  // The optical drive goes again: a double-click on its model.
  uitest::DoubleClick(*row(desk::kGq).model);
  rows[desk::kGq] = Row{};
  EXPECT_EQ(row(desk::kGq).model->caption(), "");
  EXPECT_EQ(row(desk::kGq).retail->content(), "");

  // The totals: every channel price is a whole number in this catalogue.
  long channel = 0;
  for (int i = 0; i < desk::kCategoryCount; ++i) {
    const long quantity = (i == desk::kCpu || i == desk::kNc) ? 2 : 1;
    if (!rows[i].price.empty()) channel += quantity * std::stol(rows[i].price);
  }
  const double retail = 999 + 2 * 1 + 3200 + 450.5;  // "1,450" counts as 1
  EXPECT_EQ(m().channelTotal->content(), std::to_string(channel));
  EXPECT_EQ(m().retailTotal->content(), "4651.5");
  EXPECT_EQ(m().channelCapitals->caption(), quote::AmountInCapitals(static_cast<double>(channel)));
  EXPECT_EQ(text::ToUtf8(m().retailCapitals->caption()), "肆仟陆佰伍拾壹元伍角整");
  const double profit = retail - static_cast<double>(channel);
  char profitText[64];
  std::snprintf(profitText, sizeof profitText, "%.13g", profit);
  EXPECT_EQ(m().profit->content(), profitText);

  // Copied at both prices.
  const Text channelTotal = m().channelTotal->content(), retailTotal = m().retailTotal->content();
  EXPECT_EQ(Hex(Copy("复制渠道价")), Hex(ExpectedCopy(true, channelTotal)));
  EXPECT_EQ(Hex(Copy("复制零售价")), Hex(ExpectedCopy(false, retailTotal)));

  // Saved at both prices, under names typed without an extension.
  testsupport::TempFolder folder;
  Save("保存渠道价", folder / "渠道报价");
  Save("保存零售价", folder / "零售报价");
  EXPECT_EQ(Hex(testsupport::ReadFile(folder / "渠道报价.txt").value_or("(missing)")),
            Hex(ExpectedFile(true, channelTotal)));
  EXPECT_EQ(Hex(testsupport::ReadFile(folder / "零售报价.txt").value_or("(missing)")),
            Hex(ExpectedFile(false, retailTotal)));

  // The shop's three pages, each closed one way or the other.
  ASSERT_TRUE(m().tabs->openPage(0));
  bool byReturn = true;
  for (const char* page : {"关于我们", "优惠信息", "最新通知"}) {
    SCOPED_TRACE(page);
    w().button(page).click();
    ui::Window* info = m().infoWindow->window();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->button(page).disabled());
    EXPECT_EQ(info->title(), m().windowTitleBox->content());
    if (byReturn) info->button("返回").click();
    else info->widget()->windowHandle()->close();
    byReturn = !byReturn;
    ASSERT_TRUE(PumpUntil([this] { return m().infoWindow->window() == nullptr; }, kLimit));
  }
  // The desk still works: the quote is as it was.
  EXPECT_EQ(m().channelTotal->content(), channelTotal);

  // Closed while a platform load runs: nothing of it lands, nothing crashes.
  ASSERT_TRUE(m().tabs->openPage(0));
  m().platformList->clickRow(m().platformList->rowCount() > 1 ? 1 : 0);
  ASSERT_TRUE(m().platformList->disabled());
  w().close();
  EXPECT_TRUE(app_->closed());
  testsupport::PumpFor(200ms);
  EXPECT_EQ(row(desk::kZb).model->caption(), rows[desk::kZb].model) << "the load changed the window after the close";
  app_.reset();
  testsupport::PumpFor(200ms);
}

}  // namespace
