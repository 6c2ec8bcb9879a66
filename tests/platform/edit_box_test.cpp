// The edit box unit: ContentChanged for every write and every keystroke, any
// bytes held as written, and the looks that decide who can type.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/template.h"
#include "platform/units/factory.h"
#include "support/test_support.h"

namespace {

using units::EditBox;

// Gives a minimal spec that each test then adjusts. Every box of the same look starts at the same
// place, so a test that needs several apart in one window moves place.top itself.
ui::UnitSpec BoxSpec(ui::Look look, std::string name = "主板价格1") {
  ui::UnitSpec s;
  s.name = std::move(name);
  s.kind = ui::UnitKind::EditBox;
  s.place = {10, 10, 120, 20};
  s.look = look;
  // The tests cast the widgets of these two looks to QPlainTextEdit, so they get room for several
  // lines.
  if (look == ui::Look::Description || look == ui::Look::SettingsNote) s.place = {10, 40, 197, 128};
  return s;
}

class EditBoxTest : public ::testing::Test {
 protected:
  // The window is shown and its events handled before any box is made, so a later show() on a box
  // makes it really visible, which focus needs.
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->resize(400, 300);
    window->show();
    QApplication::processEvents();
  }

  // The reference stays valid while boxes grows, since only the owning pointers move. The handler
  // is attached after the box is made, so text that comes from the spec never lands in seen.
  EditBox& Make(const ui::UnitSpec& spec) {
    auto box = units::MakeEditBox(spec, window.get());
    EditBox* b = box.get();
    // Reading content() inside the handler shows that the unit has already taken the new text when
    // it raises.
    b->ContentChanged = [this, b] { seen.push_back(b->content()); };
    boxes.push_back(std::move(box));
    b->widget()->show();
    return *b;
  }

  // A key a person presses in the box, beyond typing characters.
  static void Press(EditBox& box, int key, const QString& chars = {}) {
    // sendEvent delivers at once and straight to the widget, so the box needs no focus and the
    // result can be checked as soon as Press returns.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, chars);
    QApplication::sendEvent(box.widget(), &press);
  }

  std::unique_ptr<QWidget> window;
  // Declared after window, so at the end of a test the units go before the window.
  std::vector<std::unique_ptr<EditBox>> boxes;
  std::vector<Text> seen;  // content() as each ContentChanged handler saw it
};

// Nothing ties this list to the enum: a new look has to be added here to be covered.
const ui::Look kAllLooks[] = {ui::Look::QuoteBox,    ui::Look::TotalBox,    ui::Look::Description,
                              ui::Look::SettingsBox, ui::Look::SettingsNote, ui::Look::Plain};

TEST_F(EditBoxTest, EveryProgramWriteRaisesOnceBeforeItReturns) {
  for (ui::Look look : kAllLooks) {
    SCOPED_TRACE(static_cast<int>(look));
    seen.clear();
    EditBox& box = Make(BoxSpec(look));
    box.setContent("560");
    ASSERT_EQ(seen.size(), 1u);  // already raised when setContent returns
    EXPECT_EQ(seen[0], "560");
    box.setContent("560");  // the same text again is a write all the same
    box.setContent("");
    EXPECT_EQ(seen, (std::vector<Text>{"560", "560", ""}));
  }
}

TEST_F(EditBoxTest, TypingRaisesOncePerCharacter) {
  for (ui::Look look : {ui::Look::QuoteBox, ui::Look::SettingsBox, ui::Look::SettingsNote}) {
    SCOPED_TRACE(static_cast<int>(look));
    seen.clear();
    EditBox& box = Make(BoxSpec(look));
    box.typeText("12.5");
    EXPECT_EQ(seen, (std::vector<Text>{"1", "12", "12.", "12.5"}));
    EXPECT_EQ(box.content(), "12.5");
  }
}

TEST_F(EditBoxTest, TypingReplacesTheTextAndKeepsWhatIsTypedAsGbk) {
  ui::UnitSpec quantity = BoxSpec(ui::Look::QuoteBox, "主板数量");
  quantity.text = "1";
  EditBox& box = Make(quantity);
  EXPECT_EQ(box.content(), "1");
  // The old "1" goes without a raise of its own: two characters give two raises. The first already
  // holds the whole two-byte character A3 B2, never half of one.
  box.typeText("２台");
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(testsupport::Hex(box.content()), "A3 B2 CC A8");
  EXPECT_EQ(testsupport::Hex(seen[0]), "A3 B2");

  // No character is typed here, yet the count goes from 2 to 3 because the old text is removed.
  box.typeText("");  // emptying the box is one change too
  EXPECT_EQ(box.content(), "");
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(EditBoxTest, AnyBytesComeBackAsWritten) {
  std::string big;
  for (int i = 0; i < 100000; ++i) big += static_cast<char>('0' + i % 10);
  // Several of these do not survive a trip through QString, so the text shown by the widget cannot
  // be the only copy. The explicit length 3 keeps the zero byte inside "a\0b".
  const std::vector<Text> texts = {
      "主  板："_gbk,
      "\x80",               // a stray byte
      "\xff\xfe\xfd",       // no GBK lead bytes
      "ab\xd6",             // a lead byte at the end
      "\xa1",               // a lone lead byte
      std::string("a\0b", 3),
      "line1\r\nline2\nline3",
      big,
      big + "\xd6",
  };
  for (ui::Look look : {ui::Look::QuoteBox, ui::Look::TotalBox, ui::Look::Description}) {
    EditBox& box = Make(BoxSpec(look));
    for (const Text& t : texts) {
      box.setContent(t);
      EXPECT_EQ(box.content(), t) << static_cast<int>(look) << ": " << testsupport::Hex(t.substr(0, 16));
    }
  }
}

TEST_F(EditBoxTest, UserEditKeepsBytesThatAreNotGbk) {
  EditBox& line = Make(BoxSpec(ui::Look::QuoteBox));
  // The literal is split because a hex escape takes every hex digit that follows; "\x80a" would be
  // read as one escape.
  line.setContent("\x80""a");
  Press(line, Qt::Key_End);
  Press(line, Qt::Key_B, "b");
  EXPECT_EQ(testsupport::Hex(line.content()), "80 61 62");

  // No length limit for the person either: a key at the end of a long text.
  const std::string longText(100000, '7');
  line.setContent(longText);
  // QLineEdit stops at 32767 characters by default, so this fails unless the unit raises that
  // limit.
  EXPECT_EQ(static_cast<QLineEdit*>(line.widget())->text().size(), 100000);
  Press(line, Qt::Key_End);
  Press(line, Qt::Key_8, "8");
  EXPECT_EQ(line.content(), longText + "8");

  EditBox& note = Make(BoxSpec(ui::Look::SettingsNote, "编辑框5"));
  note.setContent("\xff""x");
  static_cast<QPlainTextEdit*>(note.widget())->moveCursor(QTextCursor::End);
  Press(note, Qt::Key_Return, "\r");
  Press(note, Qt::Key_Y, "y");
  EXPECT_EQ(testsupport::Hex(note.content()), "FF 78 0D 0A 79");  // line breaks as CR LF
}

TEST_F(EditBoxTest, TotalBoxShowsWhatTheProgramWritesAndTakesNoFocusOrTyping) {
  EditBox& total = Make(BoxSpec(ui::Look::TotalBox, "合计"));
  total.setContent("1120");
  // Drops the raise from the write above, so an empty seen later proves that typing raised
  // nothing.
  seen.clear();
  EXPECT_TRUE(total.disabled());
  total.typeText("9");
  Press(total, Qt::Key_9, "9");
  EXPECT_EQ(total.content(), "1120");
  EXPECT_TRUE(seen.empty());

  // Only a widget in the active window can have the focus; without this the check below would pass
  // for any box.
  QApplication::setActiveWindow(window.get());
  total.widget()->setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(total.widget()->hasFocus());

  // Still blue on yellow although disabled.
  const QImage shot = total.widget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(3, shot.height() / 2), QColor(255, 255, 0));
  bool blue = false;
  for (int y = 0; y < shot.height() && !blue; ++y)
    for (int x = 0; x < shot.width() && !blue; ++x) {
      const QColor c = shot.pixelColor(x, y);
      // The bounds are loose because smoothed glyph edges blend blue into yellow. An even mix,
      // about (128, 128, 128), does not count; the yellow ground has no blue at all.
      blue = c.blue() > 200 && c.red() < 100 && c.green() < 100;
    }
  EXPECT_TRUE(blue);
}

TEST_F(EditBoxTest, TabVisitsTabStopsOnly) {
  ui::UnitSpec retail = BoxSpec(ui::Look::QuoteBox, "主板价格1");
  retail.tabStop = true;
  ui::UnitSpec quantity = BoxSpec(ui::Look::QuoteBox, "cpu数量");
  quantity.place.top = 40;
  ui::UnitSpec total = BoxSpec(ui::Look::TotalBox, "合计");
  total.place.top = 70;
  ui::UnitSpec retail2 = BoxSpec(ui::Look::QuoteBox, "cpu价格1");
  retail2.place.top = 100;
  retail2.tabStop = true;
  // Qt's tab order follows creation by default, so the quantity and total boxes lie between a and
  // b, and Tab has to skip both.
  EditBox& a = Make(retail);
  EditBox& q = Make(quantity);
  Make(total);
  EditBox& b = Make(retail2);
  QApplication::setActiveWindow(window.get());
  a.widget()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(a.widget()->hasFocus());
  Press(a, Qt::Key_Tab);
  EXPECT_TRUE(b.widget()->hasFocus());
  // The quantity box takes the focus from a click only.
  EXPECT_EQ(q.widget()->focusPolicy(), Qt::ClickFocus);
}

TEST_F(EditBoxTest, PasswordBoxShowsNoCharacters) {
  ui::UnitSpec s = BoxSpec(ui::Look::SettingsBox, "服务器密码框");
  s.password = true;
  s.text = "s3cret";
  EditBox& box = Make(s);
  auto* line = static_cast<QLineEdit*>(box.widget());
  EXPECT_EQ(box.content(), "s3cret");
  // displayText() is what the line edit draws after its echo mode is applied, while content()
  // still has to give the real text.
  EXPECT_FALSE(line->displayText().contains("s3cret"));
  box.typeText("new");
  EXPECT_EQ(box.content(), "new");
  EXPECT_FALSE(line->displayText().contains("new"));
}

TEST_F(EditBoxTest, DescriptionIsReadOnlyAndWraps) {
  EditBox& box = Make(BoxSpec(ui::Look::Description, "平台说明框"));
  box.setContent("支持第十二代酷睿处理器"_gbk);
  seen.clear();
  box.typeText("x");
  EXPECT_EQ(box.content(), "支持第十二代酷睿处理器"_gbk);
  EXPECT_TRUE(seen.empty());
  auto* e = static_cast<QPlainTextEdit*>(box.widget());
  EXPECT_TRUE(e->isReadOnly());
  EXPECT_EQ(e->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(e->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(e->font().pixelSize(), 15);
}

TEST_F(EditBoxTest, HiddenBoxTakesNoTyping) {
  ui::UnitSpec s = BoxSpec(ui::Look::SettingsBox, "服务器地址框");
  s.visible = false;
  // Made directly, since Make() calls show() on the widget and would undo visible = false.
  auto box = units::MakeEditBox(s, window.get());
  EXPECT_FALSE(box->visible());
  int raised = 0;
  box->ContentChanged = [&] { ++raised; };
  box->typeText("host");
  EXPECT_EQ(box->content(), "");
  box->setContent("127.0.0.1");  // the program still writes it
  EXPECT_EQ(box->content(), "127.0.0.1");
  // The one raise is from setContent; the typing before it added none.
  EXPECT_EQ(raised, 1);
}

}  // namespace

namespace {

TEST(EditBoxLifetime, UnitOutlivesItsWidgetAndTheOtherWayRound) {
  auto window = std::make_unique<QWidget>();
  auto box = units::MakeEditBox(BoxSpec(ui::Look::QuoteBox), window.get());
  int raised = 0;
  box->ContentChanged = [&] { ++raised; };
  // Deletes the child widget along with the window. The unit must then hold the text itself: a
  // write still works and raises, while typing has nowhere to go.
  window.reset();
  box->setContent("7");
  box->typeText("8");
  EXPECT_EQ(box->content(), "7");
  EXPECT_EQ(raised, 1);
  // The widget is already gone, so the unit must not delete or touch it again.
  box.reset();

  window = std::make_unique<QWidget>();
  box = units::MakeEditBox(BoxSpec(ui::Look::SettingsNote), window.get());
  // Taken before the unit goes; the window, as parent, keeps the widget alive after box.reset().
  auto* note = static_cast<QPlainTextEdit*>(box->widget());
  box->ContentChanged = [&] { ++raised; };
  box.reset();
  note->setPlainText("typed after the unit went");  // reaches no unit
  // Still the 1 from the first half: the widget's change signal must not call into the deleted
  // unit.
  EXPECT_EQ(raised, 1);
}

}  // namespace
