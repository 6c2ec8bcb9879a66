#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/units/factory.h"

void ShowMessageBox(const Text& text, int /*style*/, const Text& caption) {
  static const Text kDefaultCaption = "信息："_gbk;
  // Over the window the user is working in, so that it opens in front of it.
  QMessageBox box(QApplication::activeWindow());
  box.setWindowModality(Qt::ApplicationModal);
  box.setIcon(QMessageBox::NoIcon);
  box.setTextFormat(Qt::PlainText);
  box.setText(units::DisplayText(text));
  box.setWindowTitle(units::DisplayText(caption.empty() ? kDefaultCaption : caption));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}
