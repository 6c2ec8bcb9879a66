#include "platform/units/units.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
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

constexpr int kUserInterfacePx = 12;  // SimSun 9 points

// The windows were laid out in SimSun, the Chinese system's user-interface
// face: a Chinese character one em wide, a Latin one half an em, and every
// fixed caption measured to fit its unit at those widths. Where SimSun is
// not installed, a Song face made to its metrics stands in for it, also
// where a template names "SimSun"; without either, the system's default face.
// Found, it is the application's font as well, so that what the program
// shows beyond its units (message boxes, tooltips) is in it too, and no
// other face is ever loaded for nothing.
QString FindDeskFace() {
  const QString simSun = QStringLiteral("SimSun");
  if (QFontDatabase::hasFamily(simSun)) return simSun;
  for (const char* standIn : {"AR PL UMing CN", "AR PL UMing TW", "AR PL UMing HK", "AR PL UMing TW MBE"}) {
    const QString family = QString::fromLatin1(standIn);
    if (!QFontDatabase::hasFamily(family)) continue;
    QFont::insertSubstitution(simSun, family);
    QFont::insertSubstitution(QStringLiteral("宋体"), family);
    return family;
  }
  return QApplication::font().family();
}

const QString& DeskFace() {
  static const QString face = [] {
    const QString found = FindDeskFace();
    QFont font = QApplication::font();
    font.setFamilies({found});
    font.setPixelSize(kUserInterfacePx);
    QApplication::setFont(font);
    return found;
  }();
  return face;
}

// A template's font is always regular, whatever the face it starts from;
// without a size it is the user-interface font's 12 pixels (9 points).
QFont Regular(QFont font, int px, const QString& face) {
  font.setFamilies({face});
  font.setPixelSize(px > 0 ? px : kUserInterfacePx);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

}  // namespace

void UseDeskFace() { (void)DeskFace(); }

QFont PixelFont(int px) { return Regular(QApplication::font(), px, DeskFace()); }

QFont PixelFont(int px, const QWidget* w) { return Regular(QApplication::font(w), px, DeskFace()); }

QFont PixelFont(int px, const std::string& face) {
  const QString named = QString::fromStdString(face);
  const QString& desk = DeskFace();
  // The stand-in by its own name: asked for by the name it stands in for,
  // Qt would look for that face among the installed ones, and then among
  // the fallbacks of every script, before it took the substitute; by its
  // own name it also shares the font engine of the desk's units that size.
  const bool standsIn = QFont::substitutes(named).contains(desk, Qt::CaseInsensitive);
  return Regular(QApplication::font(), px, standsIn ? desk : named);
}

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
