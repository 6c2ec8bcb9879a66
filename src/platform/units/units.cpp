#include "platform/units/units.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QPalette>
#include <QString>
#include <QWidget>

#include "platform/units/factory.h"

namespace units {

Unit::Unit(std::string name, QWidget* widget) : name_(std::move(name)), widget_(widget) {}

Unit::~Unit() = default;

void Unit::setDisabled(bool disabled) {
  if (widget_) widget_->setEnabled(!disabled);
}

bool Unit::disabled() const { return widget_ && !widget_->isEnabled(); }

bool Unit::visible() const { return widget_ && widget_->isVisible(); }

QString DisplayText(const Text& gbk) {
  const std::string utf8 = text::ToUtf8(gbk);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Text FromDisplay(const QString& shown) {
  const QByteArray utf8 = shown.toUtf8();
  return text::FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

namespace {

// A template's font is always regular, whatever the face it starts from.
QFont Regular(QFont font, int px) {
  font.setPixelSize(px > 0 ? px : 12);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

}  // namespace

QFont PixelFont(int px) { return Regular(QApplication::font(), px); }

QFont PixelFont(int px, const QWidget* w) { return Regular(QApplication::font(w), px); }

QColor UnitColor(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

QColor ButtonFace() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }

void ApplyBorder(QFrame* frame, Border border) {
  switch (border) {
    case Border::None:
      frame->setFrameStyle(QFrame::NoFrame);
      break;
    case Border::Single:
      frame->setFrameStyle(QFrame::Box | QFrame::Plain);
      frame->setLineWidth(1);
      break;
    case Border::Sunken:
      frame->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
      break;
  }
}

}  // namespace units
