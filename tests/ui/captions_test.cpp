// The windows were laid out in SimSun: every fixed caption fits its unit in
// the Song face that stands for it (AR PL UMing, from scripts/deps.sh).
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <gtest/gtest.h>

#include <string>

#include "platform/template.h"
#include "ui/info_window.h"
#include "ui/main_window.h"

namespace {

using ui::UnitKind;
using ui::UnitSpec;

bool SongFace(const QFont& font) {
  const QString family = QFontInfo(font).family();
  return family == "SimSun" || family.startsWith("AR PL UMing");
}

// The width a label or a button leaves its caption: inside the border and
// margins it draws, and past the indent a framed label keeps.
int Room(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) {
    int room = label->contentsRect().width() - 2 * label->margin();
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0) indent = label->fontMetrics().horizontalAdvance(u'x') / 2 - label->margin();
    const Qt::Alignment align = label->alignment();
    if (indent > 0 && (align & (Qt::AlignLeft | Qt::AlignRight))) room -= indent;
    return room;
  }
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
  }
  return -1;
}

TEST(Captions, EveryFixedCaptionFitsItsUnitInTheSongFace) {
  for (const ui::WindowTemplate& tpl : {ui::MainWindowTemplate(), ui::InfoWindowTemplate()}) {
    SCOPED_TRACE(tpl.name);
    auto window = ui::BuildWindow(tpl, {}, "127.0.0.1:1");
    int walked = 0;
    for (const UnitSpec& spec : tpl.units) {
      const bool captioned = spec.kind == UnitKind::Label || spec.kind == UnitKind::TransparentLabel ||
                             spec.kind == UnitKind::Button;
      if (!captioned || spec.text.empty()) continue;
      SCOPED_TRACE(spec.name + " \"" + spec.text + "\"");
      QWidget* w = window->find(spec.name)->widget();
      ASSERT_NE(w, nullptr);
      w->ensurePolished();
      EXPECT_TRUE(SongFace(w->font())) << QFontInfo(w->font()).family().toStdString();
      const int needed = QFontMetrics(w->font()).horizontalAdvance(QString::fromStdString(spec.text));
      EXPECT_LE(needed, Room(w)) << "at " << w->font().pixelSize() << " px";
      ++walked;
    }
    EXPECT_GT(walked, 0);
  }
}

// The tab strip names SimSun; where it is missing, the stand-in that
// SimSun is substituted by, by its own name, which draws it.
TEST(Captions, TheTabStripsSimSunIsASongFace) {
  auto window = ui::BuildWindow(ui::MainWindowTemplate(), {}, "127.0.0.1:1");
  auto* strip = window->tabs(ui::kMainTabControl).widget()->findChild<QTabBar*>();
  ASSERT_NE(strip, nullptr);
  const QString named = strip->font().family();
  EXPECT_TRUE(named == "SimSun" || QFont::substitutes("SimSun").contains(named, Qt::CaseInsensitive)) << named.toStdString();
  EXPECT_TRUE(SongFace(strip->font())) << QFontInfo(strip->font()).family().toStdString();
}

}  // namespace
