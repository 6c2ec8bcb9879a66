// Copying and saving the quotation on the real main window, with the real
// message boxes and save dialog answered as a seller would.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "quote/recalculate.h"
#include "support/files.h"
#include "support/modal.h"
#include "support/test_support.h"
#include "ui/desk_fixture.h"

namespace {

using testsupport::CrLfLines;
using testsupport::FromHex;
using testsupport::Hex;
using testsupport::ModalScript;
using testsupport::Names;
using testsupport::ReadFile;
using testsupport::SeenBox;
using testsupport::TempFolder;

const std::vector<Text> kFooter = {"Quovra 电脑"_gbk, "电话 0571-88886666"_gbk, "传真 0571-88887777"_gbk,
                                   "http://127.0.0.1"_gbk, "文三路 1 号"_gbk};



Text ClipboardGbk() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data ? data->data(QString::fromLatin1(kGbkTextMime)).toStdString() : Text();
}
std::string ClipboardUnicode() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data ? data->text().toStdString() : std::string();
}

class CopySave : public uitest::DeskTest {
 protected:
  void SetUp() override {
    settings_ = uitest::QuietSettings();
    settings_.footerLines = kFooter;
    app_ = std::make_unique<ui::DeskApp>(settings_);
    app_->show();
  }

  // The window of the worked examples: the labels as part selection fills
  // them, the boxes typed by the seller (which recomputes the totals).
  void FillWorkedExample() {
    const desk::PartCategory& zb = row(desk::kZb);
    zb.model->setCaption("Zelmar ZM-7 Pro");
    zb.price->setCaption("560");
    zb.warranty->setCaption("3年"_gbk);
    zb.retail->typeText("620");
    const desk::PartCategory& cpu = row(desk::kCpu);
    cpu.model->setCaption("Kestrel K4 3.1G");
    cpu.price->setCaption("690");
    cpu.warranty->setCaption("1年"_gbk);
    cpu.quantity->typeText("2");
    cpu.retail->typeText("750");
    ASSERT_EQ(m().channelTotal->content(), "1940");
    ASSERT_EQ(m().retailTotal->content(), "2120");
  }

  void Click(const char* button) { w().button(button).click(); }

  // A click where a person's would land on the main window; the window
  // system drops it while a modal window is open.
  void ClickOnWindow(const char* button) {
    QWidget* b = w().button(button).widget();
    QTest::mouseClick(w().widget()->windowHandle(), Qt::LeftButton, {}, b->mapTo(w().widget(), b->rect().center()));
  }

  // Saves with `button`, typing `path` into the dialog; `replace` answers
  // the replace question, `box` receives a message box if one shows.
  void Save(const char* button, const std::string& path, bool replace = false, SeenBox* box = nullptr) {
    ModalScript script;
    script.onFileDialog([path](QFileDialog& d) {
      testsupport::TypeFileName(d, QString::fromStdString(path));
      testsupport::PressAccept(d);
    });
    if (replace) script.onMessageBox([](QMessageBox& q) { testsupport::Press(q, QMessageBox::Yes); });
    if (box) {
      script.onMessageBox([box](QMessageBox& b) {
        *box = testsupport::Read(b);
        testsupport::Press(b, QMessageBox::Ok);
      });
    }
    Click(button);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.unexpected(), std::vector<std::string>{});
  }

  TempFolder folder;
};

TEST_F(CopySave, CopyPutsExactlyTheTextOnTheClipboardAndConfirms) {
  FillWorkedExample();
  const struct {
    const char* button;
    std::string line1;
    const char* total;
  } copies[] = {
      {"复制渠道价",
       FromHex("D6 F7 20 20 B0 E5 A3 BA 31 58 20 35 36 30 09 5A 65 6C 6D 61 72 20 5A 4D 2D 37 20 50 72 6F 0D 0A"), "1940"},
      {"复制零售价", "主  板：1X 620\tZelmar ZM-7 Pro\r\n"_gbk, "2120"},
  };
  for (const auto& c : copies) {
    SCOPED_TRACE(c.button);
    QApplication::clipboard()->clear();
    SeenBox box;
    ModalScript script;
    script.onMessageBox([&](QMessageBox& b) {
      box = testsupport::Read(b);
      // The desk takes no input while the box is open: this click is lost
      // (it would open the save dialog, which no step expects).
      ClickOnWindow("保存渠道价");
      testsupport::Press(b, QMessageBox::Ok);
    });
    Click(c.button);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.unexpected(), std::vector<std::string>{});
    EXPECT_EQ(box.title, "复制成功");
    EXPECT_EQ(box.text, "复制成功，可将清单粘贴到记事本。");
    EXPECT_FALSE(box.icon);
    EXPECT_TRUE(box.okOnly);
    EXPECT_TRUE(box.applicationModal);

    const Text copied = ClipboardGbk();
    const std::vector<std::string> lines = CrLfLines(copied);
    ASSERT_EQ(lines.size(), 13u) << Hex(copied);
    EXPECT_EQ(Hex(lines[0]), Hex(c.line1));
    EXPECT_EQ(Hex(lines[2]), "D3 B2 20 20 C5 CC A3 BA 31 58 20 09 0D 0A");
    EXPECT_EQ(Hex(lines[12]), Hex("以上清单总价："_gbk + c.total));
    EXPECT_EQ(ClipboardUnicode(), text::ToUtf8(copied));
  }
}

// Right after start-up the total boxes are empty and the texts carry that;
// once the totals of the empty table are computed they carry 0.
TEST_F(CopySave, AnEmptyTableBeforeAndAfterTheFirstTotals) {
  for (const char* total : {"", "0"}) {
    SCOPED_TRACE(total);
    if (*total) quote::RecalculateTotals(m());
    {
      ModalScript script;
      script.onMessageBox([](QMessageBox& b) { testsupport::Press(b, QMessageBox::Ok); });
      Click("复制零售价");
      EXPECT_TRUE(script.done());
    }
    const Text copied = ClipboardGbk();
    EXPECT_EQ(Hex(copied.substr(copied.size() - 14 - std::string(total).size())),
              Hex("以上清单总价："_gbk + total));  // empty: the text ends with the colon A3 BA

    const std::string path = folder / (std::string("start") + total + ".txt");
    Save("保存渠道价", path);
    const auto file = ReadFile(path);
    ASSERT_TRUE(file.has_value());
    const std::vector<std::string> lines = CrLfLines(*file);
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(Hex(lines[0]), Hex("1*\t\t主  板："_gbk + "\r\n"));
    EXPECT_EQ(Hex(lines[13]), Hex("以上价格合计：￥"_gbk + total + "该报价不含税\r\n"_gbk));
  }
}

// The dialog proposes 电脑配置单, a name without an extension is saved with
// .txt, the units are read once the dialog has closed, and a saved file
// shows no message.
TEST_F(CopySave, SaveWritesTheQuotationFileWhereTheSellerChose) {
  FillWorkedExample();
  QString proposed, title;
  {
    ModalScript script;
    script.onFileDialog([&](QFileDialog& d) {
      proposed = testsupport::ProposedName(d);
      title = d.windowTitle();
      row(desk::kYx).model->setCaption("Late X1");  // changed while the dialog is open
      testsupport::TypeFileName(d, QString::fromStdString(folder / "报价单"));
      testsupport::PressAccept(d);
    });
    Click("保存零售价");
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.unexpected(), std::vector<std::string>{});
  }
  EXPECT_EQ(proposed, "电脑配置单");
  EXPECT_EQ(title, "请选择保存位置及路径");
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"报价单.txt"});
  const auto retail = ReadFile(folder / "报价单.txt");
  ASSERT_TRUE(retail.has_value());
  const std::vector<std::string> lines = CrLfLines(*retail);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(Hex(lines[0]),
            "31 2A 36 32 30 09 33 C4 EA 09 D6 F7 20 20 B0 E5 A3 BA 5A 65 6C 6D 61 72 20 5A 4D 2D 37 20 50 72 6F 0D 0A");
  EXPECT_EQ(Hex(lines[2]), "31 2A 09 09 D3 B2 20 20 C5 CC A3 BA 0D 0A");
  EXPECT_EQ(Hex(lines[10]), Hex("1*\t\t音  箱：Late X1\r\n"_gbk));  // speakers before the cooler
  EXPECT_EQ(Hex(lines[13]),
            "D2 D4 C9 CF BC DB B8 F1 BA CF BC C6 A3 BA A3 A4 32 31 32 30 B8 C3 B1 A8 BC DB B2 BB BA AC CB B0 0D 0A");
  for (int n = 0; n < 5; ++n) EXPECT_EQ(lines[15 + n], kFooter[n] + "\r\n");
  EXPECT_EQ(lines[20], std::string(60, '-'));

  Save("保存渠道价", folder / "渠道.txt");
  const auto channel = ReadFile(folder / "渠道.txt");
  ASSERT_TRUE(channel.has_value());
  EXPECT_EQ(Hex(CrLfLines(*channel)[0]), Hex("1*560\t3年\t主  板：Zelmar ZM-7 Pro\r\n"_gbk));
  EXPECT_EQ(Hex(CrLfLines(*channel)[13]), Hex("以上价格合计：￥1940该报价不含税\r\n"_gbk));
}

// Replacing after the confirmation leaves exactly the new content with the
// old file's permission bits; the next dialog opens in that folder.
TEST_F(CopySave, ReplacingAndSavingTwiceToOnePath) {
  FillWorkedExample();
  const std::string path = folder / "电脑配置单.txt";
  testsupport::WriteFile(path, std::string(20000, 'o'), 0640);
  Save("保存渠道价", folder / "电脑配置单", /*replace=*/true);
  const auto first = ReadFile(path);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(Hex(CrLfLines(*first)[0]), Hex("1*560\t3年\t主  板：Zelmar ZM-7 Pro\r\n"_gbk));
  EXPECT_EQ(first->substr(first->size() - 61), "\n" + std::string(60, '-'));
  EXPECT_EQ(testsupport::ModeOf(path), 0640u);

  QString openedIn;
  ModalScript script;
  script
      .onFileDialog([&](QFileDialog& d) {
        openedIn = d.directory().absolutePath();
        testsupport::PressAccept(d);  // the proposed name in this folder
      })
      .onMessageBox([](QMessageBox& q) { testsupport::Press(q, QMessageBox::Yes); });
  Click("保存零售价");
  EXPECT_TRUE(script.done());
  EXPECT_EQ(openedIn, QString::fromStdString(folder.path()));
  const auto second = ReadFile(path);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(Hex(CrLfLines(*second)[0]), Hex("1*620\t3年\t主  板：Zelmar ZM-7 Pro\r\n"_gbk));
  EXPECT_EQ(second->size(), first->size());  // the channel and the retail texts have the same length here
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"电脑配置单.txt"});
}

TEST_F(CopySave, CancelCreatesChangesAndShowsNothing) {
  FillWorkedExample();
  testsupport::WriteFile(folder / "电脑配置单.txt", "earlier");
  for (const char* button : {"保存渠道价", "保存零售价"}) {
    ModalScript script;
    script.onFileDialog([&](QFileDialog& d) {
      testsupport::TypeFileName(d, QString::fromStdString(folder / "电脑配置单"));
      testsupport::PressCancel(d);
    });
    Click(button);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.unexpected(), std::vector<std::string>{});
  }
  EXPECT_EQ(ReadFile(folder / "电脑配置单.txt"), "earlier");
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"电脑配置单.txt"});
  EXPECT_EQ(m().channelTotal->content(), "1940");
}

// Permission bits as an ordinary user meets them (the suite may run as root).
TEST_F(CopySave, AFileThatCannotBeWrittenShowsTheFailureAndKeepsTheEarlierFile) {
  FillWorkedExample();
  const struct {
    const char* name;
    mode_t folderMode;
    bool earlierFile;
    mode_t fileMode;
    bool fails;
  } cases[] = {
      {"read-only folder", 0555, false, 0, true},
      {"read-only file", 0777, true, 0444, true},
      {"writable file in a read-only folder", 0555, true, 0666, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder here;
    const std::string path = here / "电脑配置单.txt";
    if (c.earlierFile) testsupport::WriteFile(path, "earlier", c.fileMode);
    chmod(here.path().c_str(), c.folderMode);
    SeenBox box;
    {
      testsupport::AsOrdinaryUser user;
      ASSERT_TRUE(user.ok()) << "cannot take an ordinary user's rights here";
      Save("保存渠道价", path, /*replace=*/c.earlierFile, c.fails ? &box : nullptr);
    }
    const std::vector<std::string> left = c.earlierFile ? std::vector<std::string>{"电脑配置单.txt"} : std::vector<std::string>{};
    EXPECT_EQ(Names(here.path()), left);  // no temporary file either
    if (!c.fails) {
      EXPECT_NE(ReadFile(path), "earlier");
      continue;
    }
    EXPECT_EQ(box.title, "信息：");
    EXPECT_EQ(box.text, "文件保存失败,请检查是否对目标磁盘的写权限!");
    EXPECT_FALSE(box.icon);
    EXPECT_TRUE(box.okOnly);
    if (c.earlierFile) {
      EXPECT_EQ(ReadFile(path), "earlier");
    }
  }
}

}  // namespace
