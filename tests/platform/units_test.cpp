// The small units as a person sees and uses them: labels (captions, looks,
// pictures, double-clicks), buttons, the tab control and the status bar.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "platform/picture.h"
#include "platform/units/factory.h"
#include "support/test_support.h"

namespace {

using ui::Look;
using ui::UnitKind;
using ui::UnitSpec;

// Text goes in as UTF-8 while the units hand back GBK, so tests compare a unit's caption() with
// _gbk literals or hex. Fields with no parameter here, such as tooltip, foreground and fontPx,
// must be set on the returned spec before a Make function takes it.
UnitSpec Spec(UnitKind kind, Look look, ui::Place place, std::string text = {}) {
  UnitSpec s;
  s.name = "unit";
  s.kind = kind;
  s.look = look;
  s.place = place;
  s.text = std::move(text);
  return s;
}

using testsupport::EncodedImage;

// A cursor is an icon directory of type 2 (hot spot in place of planes and bit count).
std::string Cur(int w, int h) {
  std::string ico = EncodedImage(w, h, Qt::blue, "ICO", QImage::Format_ARGB32);
  // Byte 2 is the low byte of the little-endian type word, 1 in an icon. Everything else stays as
  // the icon encoder wrote it, so the hot spot is whatever the planes and bit count fields held.
  ico[2] = 2;
  return ico;
}

// The classic 1 x 1 GIF.
const std::string kGif1x1("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
                          "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          43);

// Renders the whole widget on each call, and works before the widget is shown. Coordinates count
// from the widget's own top-left corner, not the host's.
QRgb PixelAt(QWidget* w, int x, int y) { return w->grab().toImage().pixel(x, y); }

// Gives each test a fresh 800 x 600 parent. It is not shown here: tests that depend on layout or
// visibility call show() and processEvents() themselves.
class UnitsTest : public testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<QWidget>();
    host->resize(800, 600);
  }
  // Being in the base fixture, it is destroyed after a test body's local units and after the
  // members of derived fixtures, so units go before their parent.
  std::unique_ptr<QWidget> host;
};

// --- labels ----------------------------------------------------------------

TEST_F(UnitsTest, CaptionKeepsGbkBytesAndShowsThemConverted) {
  auto label = units::MakeLabel(Spec(UnitKind::Label, Look::Cell, {0, 0, 270, 20}, "主 板"), host.get());
  EXPECT_EQ(testsupport::Hex(label->caption()), "D6 F7 20 B0 E5");
  // The cast is unchecked: it relies on a label's widget() being a QLabel. The same holds for the
  // button and status bar casts further down.
  auto* shown = static_cast<QLabel*>(label->widget());
  EXPECT_EQ(shown->text(), QString::fromUtf8("主 板"));

  // The literal is split so that \x81 does not take the B as another hex digit. The bytes are 41
  // 81 42 D6, and caption() must return exactly these, whatever the widget can display.
  const Text stray = "A\x81" "B\xD6";  // a lone lead byte in the middle and at the end
  label->setCaption(stray);
  EXPECT_EQ(label->caption(), stray);
  // Markup in a catalogue text is shown as it is, never interpreted.
  label->setCaption("<b>x</b>");
  // QLabel's default format guesses from the content and would render the tags as bold text, so
  // the format itself is checked.
  EXPECT_EQ(shown->textFormat(), Qt::PlainText);
}

TEST_F(UnitsTest, DoubleClickedOnLeftDoubleClickOnly) {
  auto label = units::MakeLabel(Spec(UnitKind::Label, Look::Cell, {0, 0, 100, 20}), host.get());
  int raised = 0;
  label->DoubleClicked = [&] { ++raised; };
  label->setCaption("x");  // writing the caption raises nothing
  EXPECT_EQ(raised, 0);

  // sendEvent delivers synchronously, so the counter can be read on the next line without running
  // an event loop. The point (5, 5) lies inside the 100 x 20 label.
  auto send = [&](QEvent::Type type, Qt::MouseButton button) {
    QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), button, button, Qt::NoModifier);
    QApplication::sendEvent(label->widget(), &event);
  };
  send(QEvent::MouseButtonDblClick, Qt::RightButton);
  send(QEvent::MouseButtonDblClick, Qt::MiddleButton);
  // A plain left press and release must not count either; only the double-click event type raises
  // the handler.
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::LeftButton);
  EXPECT_EQ(raised, 0);
  send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  EXPECT_EQ(raised, 1);
}

TEST_F(UnitsTest, LooksDrawAsSpecified) {
  // Yellow differs from both the button face and black, so a pixel shows whether a label painted
  // its own background or let the host through.
  QPalette yellow = host->palette();
  yellow.setColor(QPalette::Window, QColor(255, 255, 0));
  host->setPalette(yellow);
  host->setAutoFillBackground(true);

  auto cell = units::MakeLabel(Spec(UnitKind::Label, Look::Cell, {0, 0, 60, 20}), host.get());
  auto heading = units::MakeLabel(Spec(UnitKind::Label, Look::Heading, {0, 30, 60, 20}, "型号"), host.get());
  auto hint = units::MakeLabel(Spec(UnitKind::TransparentLabel, Look::Hint, {0, 60, 60, 40}), host.get());
  // The two overrides have to be in the spec before MakeLabel is called, as they replace what the
  // look would otherwise give.
  UnitSpec plainSpec = Spec(UnitKind::Label, Look::Plain, {0, 110, 60, 20});
  plainSpec.foreground = units::Rgb{255, 0, 0};
  plainSpec.fontPx = 13;
  auto plain = units::MakeLabel(plainSpec, host.get());

  const QColor face = units::ButtonFace();
  // Cell: a one-pixel black line around a button-face inside, 13 px.
  EXPECT_EQ(QColor(PixelAt(cell->widget(), 0, 0)), QColor(0, 0, 0));
  // The far corner of a 60 x 20 label is (59, 19). Black here and at (0, 0), with the face already
  // at (1, 1), proves a line exactly one pixel wide.
  EXPECT_EQ(QColor(PixelAt(cell->widget(), 59, 19)), QColor(0, 0, 0));
  EXPECT_EQ(QColor(PixelAt(cell->widget(), 1, 1)), face);
  EXPECT_EQ(cell->widget()->font().pixelSize(), 13);
  auto* cellLabel = static_cast<QLabel*>(cell->widget());
  EXPECT_FALSE(cellLabel->wordWrap());
  EXPECT_EQ(cellLabel->alignment(), Qt::AlignLeft | Qt::AlignVCenter);

  auto* headingLabel = static_cast<QLabel*>(heading->widget());
  EXPECT_EQ(heading->widget()->font().pixelSize(), 15);
  EXPECT_EQ(headingLabel->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
  EXPECT_EQ(headingLabel->palette().color(QPalette::WindowText), QColor(0, 0, 255));

  // Hint: no border and no background, so the container shows through; red, wrapped.
  auto* hintLabel = static_cast<QLabel*>(hint->widget());
  EXPECT_TRUE(hintLabel->wordWrap());
  EXPECT_EQ(hintLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  // The host is grabbed rather than the hint, because transparency only shows with the parent
  // painted beneath. The hint covers rows 60 to 99, so the two samples fall on its top-left corner
  // and its last row, where a border would be.
  const QImage hostPicture = host->grab().toImage();
  EXPECT_EQ(QColor(hostPicture.pixel(0, 60)), QColor(255, 255, 0));
  EXPECT_EQ(QColor(hostPicture.pixel(30, 99)), QColor(255, 255, 0));

  // Plain with overrides: no border, button face behind red text.
  EXPECT_EQ(QColor(hostPicture.pixel(0, 110)), face);
  EXPECT_EQ(plain->widget()->font().pixelSize(), 13);
  EXPECT_EQ(plain->widget()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(UnitsTest, LongCellTextIsCutNotWrappedNorGrown) {
  auto model = units::MakeLabel(Spec(UnitKind::Label, Look::Cell, {59, 241, 270, 20}), host.get());
  host->show();
  // 400 wide letters far exceed 270 pixels, so a label that sized itself to its text would grow.
  model->setCaption(Text(400, 'W'));
  // Lets any pending layout request take effect first; otherwise the geometry check could pass
  // before a resize had happened.
  QApplication::processEvents();
  EXPECT_EQ(model->widget()->geometry(), QRect(59, 241, 270, 20));
  EXPECT_FALSE(static_cast<QLabel*>(model->widget())->wordWrap());
}

// --- pictures --------------------------------------------------------------

struct FitCase {
  int w, h, drawnW, drawnH;
};

// The expected sizes follow from one factor, the smaller of 190/w and 190/h, capped at 1.
// Fractions are dropped but a side never falls below 1: 95 x 380 halves to 47.5 and draws 47 wide,
// while 1000 x 1 would be 0.19 high and draws 1.
TEST_F(UnitsTest, PictureIsFittedCentredAndNeverEnlarged) {
  auto label = units::MakeLabel(Spec(UnitKind::Label, Look::Picture, {589, 23, 190, 190}), host.get());
  const FitCase cases[] = {
      {380, 190, 190, 95}, {100, 50, 100, 50}, {190, 190, 190, 190}, {1000, 1000, 190, 190},
      {95, 380, 47, 190},  {1000, 1, 190, 1},  {1, 1, 1, 1},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    label->setPicture(EncodedImage(c.w, c.h, Qt::red, "BMP"));
    ASSERT_TRUE(label->hasPicture());
    EXPECT_EQ(label->pictureWidth(), c.drawnW);
    EXPECT_EQ(label->pictureHeight(), c.drawnH);
  }

  // 380 x 190 lies across the middle, rows 47 to 141; above and below it the label's face.
  label->setPicture(EncodedImage(380, 190, Qt::red, "BMP"));
  ASSERT_TRUE(label->hasPicture());  // decoded off the UI thread: shown once it is
  QImage shown = label->widget()->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(95, 47)), QColor(Qt::red));
  EXPECT_EQ(QColor(shown.pixel(95, 141)), QColor(Qt::red));
  // Rows 46 and 142 are the direct neighbours of the picture's first and last rows, so centring
  // that is off by a single row fails.
  EXPECT_EQ(QColor(shown.pixel(95, 46)), units::ButtonFace());
  EXPECT_EQ(QColor(shown.pixel(95, 142)), units::ButtonFace());

  // 100 x 50 in the middle: columns 45 to 144, rows 70 to 119.
  label->setPicture(EncodedImage(100, 50, Qt::red, "BMP"));
  ASSERT_TRUE(label->hasPicture());
  // A grab is a snapshot, so it must be taken again after the picture changes.
  shown = label->widget()->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(45, 70)), QColor(Qt::red));
  EXPECT_EQ(QColor(shown.pixel(144, 119)), QColor(Qt::red));
  EXPECT_NE(QColor(shown.pixel(44, 70)), QColor(Qt::red));
  EXPECT_NE(QColor(shown.pixel(145, 119)), QColor(Qt::red));
}

TEST_F(UnitsTest, EveryShownFormatIsRecognisedByItsLeadingBytes) {
  auto label = units::MakeLabel(Spec(UnitKind::Label, Look::Picture, {0, 0, 190, 190}), host.get());
  struct Case {
    const char* name;
    std::string bytes;
    int w, h;
  } cases[] = {
      {"BMP", EncodedImage(40, 30, Qt::red, "BMP"), 40, 30},
      {"BMP top-down 8-bit", EncodedImage(21, 7, Qt::green, "BMP", QImage::Format_Indexed8), 21,
       7},
      {"GIF", kGif1x1, 1, 1},
      {"ICO", EncodedImage(32, 16, Qt::blue, "ICO", QImage::Format_ARGB32), 32, 16},
      {"CUR", Cur(32, 32), 32, 32},
  };
  // The label is not cleared between cases. Neighbouring cases differ in size, so a picture left
  // over from the previous one fails the size checks. All are under 190 x 190 and therefore drawn
  // at their own size.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label->setPicture(c.bytes);
    EXPECT_TRUE(label->hasPicture());
    EXPECT_EQ(label->pictureWidth(), c.w);
    EXPECT_EQ(label->pictureHeight(), c.h);
  }
}

TEST_F(UnitsTest, EmptyOrBadBytesClearThePicture) {
  auto label = units::MakeLabel(Spec(UnitKind::Label, Look::Picture, {0, 0, 190, 190}), host.get());
  const std::string bmp = EncodedImage(120, 80, Qt::red, "BMP");
  // A BMP's 14-byte file header and 40-byte info header make 54 bytes, so this holds no pixel data
  // at all.
  std::string hugeHeader = bmp.substr(0, 54);
  // The width is a little-endian field at bytes 18 to 21. Changing its first and last byte turns
  // 120 (78 00 00 00) into FF 00 00 7F, which reads as 0x7F0000FF.
  hugeHeader[18] = '\xFF';  // width 0x7FFF00FF... claimed, data missing
  hugeHeader[21] = '\x7F';
  std::string random(4096, '\0');
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 gen(7);
  for (char& c : random) c = static_cast<char>(gen());
  // With the BMP magic in front, the noise gets past recognition by leading bytes and reaches the
  // header checks.
  std::string randomBmp = "BM" + random;
  // An icon file starts with a 6-byte header and a 16-byte entry per image. Cutting at 22 leaves
  // the directory alone, and cutting at 30 leaves 8 bytes of image data.
  const std::string ico = EncodedImage(32, 32, Qt::blue, "ICO");
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"HTML error page", "<html><body><h1>404 Not Found</h1></body></html>"},
      {"PNG", EncodedImage(10, 10, Qt::red, "PNG")},
      {"truncated BMP", bmp.substr(0, bmp.size() / 2)},
      {"BMP header only", bmp.substr(0, 54)},
      {"BMP magic only", "BM"},
      {"BMP claiming a huge picture", hugeHeader},
      {"random after BM", randomBmp},
      {"random", random},
      {"truncated GIF", kGif1x1.substr(0, 20)},
      {"GIF header only", "GIF89a"},
      {"truncated ICO", ico.substr(0, 30)},
      {"ICO directory only", ico.substr(0, 22)},
      {"CUR magic only", std::string("\0\0\2\0", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good picture is loaded before each case, so the checks below prove that bad bytes clear it
    // and do not merely fail to add one.
    label->setPicture(bmp);
    ASSERT_TRUE(label->hasPicture());
    label->setPicture(c.bytes);
    EXPECT_FALSE(label->hasPicture());
    EXPECT_EQ(label->pictureWidth(), 0);
    EXPECT_EQ(label->pictureHeight(), 0);
    label->widget()->grab();  // painting without a picture is harmless
  }
}

TEST(Picture, EveryCutOfAValidPictureDecodesOrNotButNeverCrashes) {
  for (const std::string& whole : {EncodedImage(13, 9, Qt::red, "BMP"), kGif1x1, Cur(16, 16)}) {
    // The results of the cuts are ignored on purpose: some prefix may still decode, and the test
    // only asks that each call returns. The range runs from the empty string to one byte short of
    // the whole.
    for (std::size_t n = 0; n < whole.size(); ++n) picture::DecodePicture(whole.substr(0, n));
    EXPECT_FALSE(picture::DecodePicture(whole).isNull());
  }
}

// --- buttons ---------------------------------------------------------------

TEST_F(UnitsTest, ButtonClicksTooltipAndNoFocus) {
  UnitSpec spec = Spec(UnitKind::Button, Look::ButtonLook, {505, 221, 68, 32}, "复制渠道价");
  spec.tooltip = "复制渠道价清单！";
  auto button = units::MakeButton(spec, host.get());
  auto* push = static_cast<QPushButton*>(button->widget());
  EXPECT_EQ(button->caption(), "复制渠道价"_gbk);
  EXPECT_EQ(button->tooltip(), "复制渠道价清单！"_gbk);
  EXPECT_EQ(push->toolTip(), QString::fromUtf8("复制渠道价清单！"));
  EXPECT_EQ(push->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(push->palette().color(QPalette::Button), QColor(240, 240, 240));
  EXPECT_EQ(push->palette().color(QPalette::ButtonText), QColor(0, 0, 0));

  int clicks = 0;
  button->Clicked = [&] { ++clicks; };
  button->click();
  EXPECT_EQ(clicks, 1);
  button->setDisabled(true);
  EXPECT_TRUE(button->disabled());
  // click() is called from code, not by the mouse, and must still respect the disabled state: the
  // count stays at 1 until the button is enabled again.
  button->click();
  EXPECT_EQ(clicks, 1);
  button->setDisabled(false);
  button->click();
  EXPECT_EQ(clicks, 2);

  auto silent = units::MakeButton(Spec(UnitKind::Button, Look::ButtonLook, {0, 0, 90, 30}, "最 新 通 知"), host.get());
  EXPECT_TRUE(silent->widget()->toolTip().isEmpty());
  silent->click();  // unbound: nothing happens
}

// --- tab control -------------------------------------------------------------

class TabControlTest : public UnitsTest {
 protected:
  // The base SetUp must run first, since it creates the host that the tab control is built in.
  void SetUp() override {
    UnitsTest::SetUp();
    tpl.tabControl = "光驱选择夹";
    tpl.tabPlace = {5, 5, 780, 214};
    tpl.tabFontFace = "SimSun";
    tpl.tabFontPx = 12;
    // Each page is a title, a disabled flag and a hidden flag. Page 0 can be opened, pages 1 to 3
    // start disabled, and page 4 is hidden but not disabled, so the two states can be tested
    // apart.
    tpl.pages = {{"平台选择", false, false}, {"主板", true, false}, {"CPU", true, false},
                 {"显卡", true, false},      {"系统信息", false, true}};
    tabs = units::MakeTabControl(tpl, host.get());
    // One label per page, at the same index, lets visible() on pageUnits[i] tell whether page i is
    // the one showing.
    for (int i = 0; i < tabs->pageCount(); ++i) {
      UnitSpec s = Spec(UnitKind::Label, Look::Picture, {589, 23, 190, 190});
      pageUnits.push_back(units::MakeLabel(s, units::TabPage(*tabs, i)));
    }
    // visible() can only be true once the top-level host is shown.
    host->show();
    QApplication::processEvents();
  }
  QTabBar* bar() const { return tabs->widget()->findChild<QTabBar*>(); }
  // Pixels of exactly the grey title colour on a tab, with the text drawn
  // without smoothing so that its strokes carry the pen's colour itself.
  int greyPixels(int page) const {
    // The font change stays on the strip after the call. Smoothed strokes would blend with the
    // background and might leave no pixel of exactly 128, 128, 128 to count.
    QFont font = bar()->font();
    font.setStyleStrategy(QFont::NoAntialias);
    bar()->setFont(font);
    const QImage strip = bar()->grab().toImage();
    const QRect r = bar()->tabRect(page);
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += strip.pixel(x, y) == qRgb(128, 128, 128);
    return n;
  }
  ui::WindowTemplate tpl;
  std::unique_ptr<units::TabControl> tabs;
  // Declared after tabs and so destroyed before it: the labels go while the pages they sit on
  // still exist.
  std::vector<std::unique_ptr<units::Label>> pageUnits;
};

TEST_F(TabControlTest, StartsOnTheFirstShownEnabledPage) {
  EXPECT_EQ(tabs->name(), "光驱选择夹");
  EXPECT_EQ(tabs->pageCount(), 5);
  EXPECT_EQ(tabs->widget()->geometry(), QRect(5, 5, 780, 214));
  EXPECT_EQ(tabs->currentPage(), 0);
  EXPECT_TRUE(pageUnits[0]->visible());
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(pageUnits[i]->visible()) << i;
  // SimSun, or the face that stands in for it under its own name.
  const QString face = bar()->font().family();
  EXPECT_TRUE(face == "SimSun" || QFont::substitutes("SimSun").contains(face, Qt::CaseInsensitive)) << face.toStdString();
  EXPECT_EQ(bar()->font().pixelSize(), 12);
  EXPECT_EQ(bar()->tabText(0), QString::fromUtf8("平台选择"));
  // Units on a page are placed from the control's own top-left corner, below the strip.
  EXPECT_EQ(pageUnits[1]->widget()->mapTo(tabs->widget(), QPoint(0, 0)), QPoint(589, 23));
  // The strip's last row may be 22 at most, because the units start at row 23 of the control and
  // would otherwise be overlapped.
  EXPECT_LE(bar()->geometry().bottom(), 22);
  // The pages do not take the units' font from the strip.
  EXPECT_EQ(pageUnits[0]->widget()->font().family(), units::PixelFont(0).family());
}

TEST_F(TabControlTest, DisabledPageIsGreyAndCannotBeOpenedUntilEnabled) {
  EXPECT_TRUE(tabs->pageDisabled(3));
  EXPECT_GT(greyPixels(3), 0);
  EXPECT_EQ(greyPixels(0), 0);
  // A refused openPage returns false and must leave both the current page and the units'
  // visibility as they were.
  EXPECT_FALSE(tabs->openPage(3));
  EXPECT_EQ(tabs->currentPage(), 0);
  EXPECT_FALSE(pageUnits[3]->visible());

  units::SetPageDisabled(*tabs, 3, false);
  units::SetPageDisabled(*tabs, 3, false);  // already enabled: stays so
  EXPECT_FALSE(tabs->pageDisabled(3));
  EXPECT_EQ(greyPixels(3), 0);
  EXPECT_TRUE(tabs->openPage(3));
  EXPECT_EQ(tabs->currentPage(), 3);
  EXPECT_TRUE(pageUnits[3]->visible());
  EXPECT_FALSE(pageUnits[0]->visible());
  EXPECT_TRUE(tabs->openPage(0));
  EXPECT_TRUE(pageUnits[0]->visible());

  // Out of range is no page at all.
  tabs->setPageDisabled(99, false);
  tabs->setPageDisabled(-1, false);
  EXPECT_FALSE(tabs->openPage(99));
  EXPECT_FALSE(tabs->openPage(-1));
  EXPECT_EQ(tabs->currentPage(), 0);
}

TEST_F(TabControlTest, HiddenPageIsNeverShown) {
  EXPECT_TRUE(tabs->pageHidden(4));
  EXPECT_FALSE(tabs->pageDisabled(4));
  EXPECT_FALSE(tabs->openPage(4));
  EXPECT_FALSE(bar()->isTabVisible(4));
  EXPECT_FALSE(pageUnits[4]->visible());
  // Enabling pages 1 to 3 lets the next loop open each in turn. It ends on page 3, the last one
  // before the hidden page, which is where the wheel check has to start.
  for (int i = 1; i < 4; ++i) tabs->setPageDisabled(i, false);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(tabs->openPage(i));
  EXPECT_FALSE(pageUnits[4]->visible());
  EXPECT_FALSE(tabs->openPage(4));

  // The wheel over the strip turns no page, so it cannot reach the hidden one.
  const QPoint at = bar()->tabRect(3).center();
  for (int i = 0; i < 6; ++i) {
    // An angle delta of -120 is one wheel notch downwards, which a stock QTabBar answers by moving
    // to a later tab.
    QWheelEvent wheel(at, bar()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar(), &wheel);
  }
  EXPECT_EQ(tabs->currentPage(), 3);
  EXPECT_FALSE(pageUnits[4]->visible());
}

// --- status bar ------------------------------------------------------------

TEST_F(UnitsTest, StatusBarDocksAlongTheBottomWhateverItsPlace) {
  host->resize(800, 580);
  auto bar = units::MakeStatusBar(Spec(UnitKind::StatusBar, Look::Plain, {8, 8, 500, 20}), host.get());
  host->show();
  QApplication::processEvents();
  // The place asked for, 500 wide at (8, 8), must have no effect. The height depends on font and
  // style, so only a minimum is checked and the measured value is reused after the resize.
  const QRect g = bar->widget()->geometry();
  EXPECT_EQ(g.left(), 0);
  EXPECT_EQ(g.width(), 800);
  EXPECT_EQ(g.bottom(), 579);
  EXPECT_GE(g.height(), 20);
  EXPECT_FALSE(static_cast<QStatusBar*>(bar->widget())->isSizeGripEnabled());
  // Sampled at mid-height, away from any edge line, and before a text is set that could cover the
  // point.
  EXPECT_EQ(QColor(PixelAt(bar->widget(), 400, g.height() / 2)), QColor(128, 224, 0));

  host->resize(580, 420);  // follows its container
  QApplication::processEvents();
  EXPECT_EQ(bar->widget()->geometry(), QRect(0, 420 - g.height(), 580, g.height()));

  EXPECT_EQ(bar->text(0), "");
  // The trailing 81 is a lead byte with nothing after it. text(0) must return it unchanged
  // although the widget shows a converted form.
  const Text welcome = "欢迎使用"_gbk + "\x81";
  units::SetStatusBarText(*bar, 0, welcome);
  EXPECT_EQ(bar->text(0), welcome);
  // Writing to a part that does not exist is dropped: part 1 still reads as empty and part 0 keeps
  // its text.
  bar->setText(1, "x");  // one part only
  EXPECT_EQ(bar->text(1), "");
  EXPECT_EQ(bar->text(0), welcome);
  auto* part = bar->widget()->findChild<QLabel*>();
  // Stops the test here if the bar has no label, as the next line dereferences the pointer.
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->text(), units::DisplayText(welcome));
}

}  // namespace
