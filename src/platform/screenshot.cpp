#include "platform/screenshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "platform/template.h"
#include "platform/units/factory.h"

namespace {

void Pump(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

bool SaveWindowPng(const ui::Window& window, const std::string& path) {
  QWidget* widget = window.widget();
  if (!widget || !widget->isVisible()) return false;
  // The web views paint some time after their pages arrive; a page that
  // never arrives must not hold the picture up for long.
  QElapsedTimer timer;
  timer.start();
  while (units::WebViewsUnder(widget).loading && timer.elapsed() < 15000) Pump(50);
  Pump(units::WebViewsUnder(widget).count == 0 ? 50 : 1000);
  const QPixmap picture = widget->grab();
  return !picture.isNull() && picture.save(QString::fromStdString(path), "PNG");
}
