// Pasting into other programs: the copied quotation read from the X
// clipboard by another process (xclip), byte for byte, in every form offered.
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/modal.h"
#include "support/test_support.h"
#include "ui/desk_app.h"
#include "ui/quiet_settings.h"

namespace {

// What another program gets when it asks for `target`.
std::string Paste(const QString& target) {
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", target});
  // The desk answers the request from its event loop, so that loop must run.
  testsupport::PumpUntil([&] { return xclip.state() == QProcess::NotRunning; }, std::chrono::seconds(20));
  EXPECT_EQ(xclip.exitStatus(), QProcess::NormalExit);
  return xclip.readAllStandardOutput().toStdString();
}

TEST(X11Clipboard, OtherProgramsPasteExactlyTheCopiedText) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  ui::DeskApp app(uitest::QuietSettings());
  app.show();
  const desk::MainUnits& m = app.units();
  m.categories[desk::kZb].model->setCaption("Zelmar ZM-7 Pro");
  m.categories[desk::kZb].price->setCaption("560");
  m.categories[desk::kCpu].model->setCaption("Kestrel K4 3.1G");
  m.categories[desk::kCpu].price->setCaption("690");
  m.categories[desk::kCpu].quantity->setContent("2");
  ASSERT_EQ(m.channelTotal->content(), "1940");
  {
    testsupport::ModalScript script;
    script.onMessageBox([](QMessageBox& b) { testsupport::Press(b, QMessageBox::Ok); });
    app.window().button("复制渠道价").click();
    ASSERT_TRUE(script.done());
  }
  // The GBK bytes as themselves; every other text form from the same text.
  const QStringList offered = QString::fromStdString(Paste("TARGETS")).split('\n', Qt::SkipEmptyParts);
  for (const char* t : {"text/plain;charset=GBK", "text/plain", "UTF8_STRING", "STRING", "TEXT"})
    EXPECT_TRUE(offered.contains(t)) << t << " not in " << offered.join(' ').toStdString();

  const std::string gbk = Paste("text/plain;charset=GBK");
  const std::vector<std::string> lines = testsupport::CrLfLines(gbk);
  ASSERT_EQ(lines.size(), 13u) << testsupport::Hex(gbk);
  EXPECT_EQ(testsupport::Hex(lines[0]),
            "D6 F7 20 20 B0 E5 A3 BA 31 58 20 35 36 30 09 5A 65 6C 6D 61 72 20 5A 4D 2D 37 20 50 72 6F 0D 0A");
  EXPECT_EQ(testsupport::Hex(lines[2]), "D3 B2 20 20 C5 CC A3 BA 31 58 20 09 0D 0A");
  EXPECT_EQ(testsupport::Hex(lines[12]), "D2 D4 C9 CF C7 E5 B5 A5 D7 DC BC DB A3 BA 31 39 34 30");

  const std::string utf8 = text::ToUtf8(gbk);
  EXPECT_EQ(Paste("text/plain"), utf8);
  EXPECT_EQ(Paste("UTF8_STRING"), utf8);
  // The Latin-1 forms can hold no Chinese; the rest of the text is there.
  const std::string latin1 = QString::fromStdString(utf8).toLatin1().toStdString();
  EXPECT_EQ(Paste("STRING"), latin1);
  EXPECT_EQ(Paste("TEXT"), latin1);
}

}  // namespace
