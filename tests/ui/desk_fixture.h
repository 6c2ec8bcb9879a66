#pragma once
// A real main window built through DeskApp, on QuietSettings: the catalogue
// and the web host on ports of 127.0.0.1 where nothing listens, so loads fail
// at once and web views stay quiet.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "desk/main_units.h"
#include "desk/settings.h"
#include "platform/template.h"
#include "platform/units/units.h"
#include "ui/desk_app.h"
#include "ui/quiet_settings.h"

namespace uitest {

class DeskTest : public testing::Test {
 protected:
  void SetUp() override {
    settings_ = QuietSettings();
    app_ = std::make_unique<ui::DeskApp>(settings_);
  }
  void TearDown() override { app_.reset(); }

  const desk::MainUnits& m() const { return app_->units(); }
  ui::Window& w() const { return app_->window(); }
  const desk::PartCategory& row(int category) const { return m().categories[category]; }

  desk::DeskSettings settings_;
  std::unique_ptr<ui::DeskApp> app_;
};

// What the mouse sends for a left double-click, to the widget under the
// centre of the unit.
inline void DoubleClick(units::Unit& unit) {
  QWidget* w = unit.widget();
  const QPoint centre = w->rect().center();
  QWidget* target = w->childAt(centre);
  if (!target) target = w;
  const QPointF local = target->mapFrom(w, centre);
  const QPointF global = w->mapToGlobal(centre);
  const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
    QMouseEvent e(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
}

}  // namespace uitest
