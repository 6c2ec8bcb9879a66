#include "platform/clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/units/factory.h"

bool SetClipboardText(const Text& gbk) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kGbkTextMime), QByteArray(gbk.data(), static_cast<qsizetype>(gbk.size())));
  data->setText(units::DisplayText(gbk));
  clipboard->setMimeData(data);  // the clipboard owns `data` from here on
  // A window system that keeps the clipboard elsewhere (X11) says whether the
  // desk now owns it; one that keeps it in the process (offscreen) answers
  // with the very data just set, and only while it is still there.
  return clipboard->ownsClipboard() || clipboard->mimeData() == data;
}
