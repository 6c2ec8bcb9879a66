// 编辑框 over QLineEdit (one line) or QPlainTextEdit (several lines). The box
// holds its Text itself and converts it only to show it, so what the program
// writes reads back byte for byte, whatever the bytes.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextOption>

#include <climits>
#include <utility>

#include "platform/template.h"
#include "platform/units/factory.h"

namespace units {

namespace {

// A one-line box with a thin one-pixel frame: the style's own line-edit frame
// is a bevel, so the box draws without it and adds the line itself.
class LineBox : public QLineEdit {
 public:
  explicit LineBox(QWidget* parent, bool singleBorder) : QLineEdit(parent), singleBorder_(singleBorder) {
    if (singleBorder_) {
      setFrame(false);
      setTextMargins(1, 1, 1, 1);
    }
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QLineEdit::paintEvent(e);
    if (!singleBorder_) return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  bool singleBorder_;
};

// What a template look makes of an edit box, before the entry's overrides.
struct BoxLook {
  bool multiLine = false;
  bool wrap = false;
  bool verticalScrollBar = false;
  bool readOnly = false;
  int fontPx = 0;  // 0: the system's default user-interface font
  Align align = Align::Left;
  Rgb foreground{0, 0, 0};
  Rgb background{255, 255, 255};
  Border border = Border::Sunken;
  bool disabled = false;  // and so never focused
};

BoxLook LookOf(ui::Look look) {
  BoxLook l;
  switch (look) {
    case ui::Look::QuoteBox:
      l.fontPx = 13;
      l.align = Align::Center;
      l.border = Border::Single;
      break;
    case ui::Look::TotalBox:
      l.fontPx = 15;
      l.align = Align::Center;
      l.border = Border::Single;
      l.foreground = {0, 0, 255};
      l.background = {255, 255, 0};
      l.disabled = true;
      break;
    case ui::Look::Description:
      l.multiLine = true;
      l.wrap = true;
      l.verticalScrollBar = true;
      l.readOnly = true;
      l.fontPx = 15;
      l.border = Border::Single;
      l.background = {236, 236, 236};
      break;
    case ui::Look::SettingsNote:
      l.multiLine = true;
      l.wrap = true;
      break;
    case ui::Look::SettingsBox:
    default:
      break;
  }
  return l;
}

Qt::Alignment ToQt(Align a) {
  switch (a) {
    case Align::Center:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    case Align::Left:
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Windows edit boxes report line breaks as CR LF; Qt gives LF.
Text FromWidgetText(QString shown, bool multiLine) {
  if (multiLine) shown.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return FromDisplay(shown);
}

}  // namespace

struct EditBox::Impl {
  EditBox* owner = nullptr;
  Text content;
  QPointer<QLineEdit> line;        // one-line box
  QPointer<QPlainTextEdit> lines;  // multi-line box
  std::unique_ptr<QObject> context;  // ends the widget's connections with the unit
  int programDepth = 0;

  QWidget* widget() const { return line ? static_cast<QWidget*>(line.data()) : lines.data(); }

  void raise() { Raise(owner->ContentChanged); }

  void show(const Text& t) {
    ++programDepth;
    const QString shown = DisplayText(t);
    if (line) {
      line->setText(shown);
      line->setCursorPosition(0);  // a long text shows its beginning
    } else if (lines) {
      lines->setPlainText(shown);
    }
    --programDepth;
  }

  void userChanged(const QString& shown) {
    if (programDepth > 0) return;
    content = FromWidgetText(shown, lines != nullptr);
    raise();
  }
};

EditBox::EditBox(std::string name, std::unique_ptr<Impl> impl)
    : Unit(std::move(name), impl->widget()), d(std::move(impl)) {
  d->owner = this;
  d->context = std::make_unique<QObject>();
  Impl* p = d.get();
  if (d->line) {
    QObject::connect(d->line, &QLineEdit::textEdited, d->context.get(),
                     [p](const QString& shown) { p->userChanged(shown); });
  } else if (d->lines) {
    QObject::connect(d->lines, &QPlainTextEdit::textChanged, d->context.get(), [p] {
      if (p->programDepth == 0 && p->lines) p->userChanged(p->lines->toPlainText());
    });
  }
}

EditBox::~EditBox() = default;

Text EditBox::content() const { return d->content; }

void EditBox::setContent(const Text& text) {
  d->content = text;
  d->show(text);
  d->raise();
}

void EditBox::typeText(const std::string& utf8) {
  QWidget* w = d->widget();
  // A person types only into a box that is shown and enabled.
  if (!w || !w->isVisible() || !w->isEnabled()) return;
  QPointer<QWidget> target = w;
  // The typing replaces what the box holds, as after selecting all of it.
  if (d->line) {
    d->line->selectAll();
  } else {
    d->lines->selectAll();
  }
  auto send = [&target](int key, const QString& chars) {
    if (!target) return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, chars);
    QApplication::sendEvent(target, &press);
    if (!target) return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, chars);
    QApplication::sendEvent(target, &release);
  };
  const QString typed = QString::fromUtf8(utf8);
  if (typed.isEmpty()) {
    if (!d->content.empty() || (d->line && !d->line->text().isEmpty())) send(Qt::Key_Backspace, QString());
    return;
  }
  for (qsizetype i = 0; i < typed.size(); ++i) {
    QString ch(typed[i]);
    if (typed[i].isHighSurrogate() && i + 1 < typed.size()) ch += typed[++i];
    const char32_t code = ch.toUcs4().value(0);
    int key = Qt::Key_unknown;
    if (code == '\n' || code == '\r') {
      key = Qt::Key_Return;
      ch = QStringLiteral("\r");
    } else if (code == '\t') {
      key = Qt::Key_Tab;
    } else if (code >= 0x20 && code < 0x7f) {
      key = QChar::toUpper(code);
    }
    send(key, ch);
  }
}

std::unique_ptr<EditBox> MakeEditBox(const ui::UnitSpec& spec, QWidget* parent) {
  BoxLook look = LookOf(spec.look);
  if (spec.fontPx) look.fontPx = *spec.fontPx;
  if (spec.align) look.align = *spec.align;
  if (spec.foreground) look.foreground = *spec.foreground;
  if (spec.background) look.background = *spec.background;
  if (spec.border) look.border = *spec.border;
  const bool disabled = spec.disabled || look.disabled;

  auto impl = std::make_unique<EditBox::Impl>();
  QWidget* w = nullptr;
  if (look.multiLine) {
    auto* e = new QPlainTextEdit(parent);
    impl->lines = e;
    w = e;
    e->setReadOnly(look.readOnly);
    e->setTabChangesFocus(true);
    e->setLineWrapMode(look.wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    e->setWordWrapMode(QTextOption::WordWrap);
    e->setVerticalScrollBarPolicy(look.verticalScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ApplyBorder(e, look.border);
    QTextOption option = e->document()->defaultTextOption();
    option.setAlignment(ToQt(look.align) & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WordWrap);
    e->document()->setDefaultTextOption(option);
  } else {
    auto* e = new LineBox(parent, look.border == Border::Single);
    impl->line = e;
    w = e;
    if (look.border == Border::None) e->setFrame(false);
    e->setMaxLength(INT_MAX);  // no length limit beyond Qt's own
    e->setAlignment(ToQt(look.align));
    e->setReadOnly(look.readOnly);
    if (spec.password) e->setEchoMode(QLineEdit::Password);
  }

  w->setFont(PixelFont(look.fontPx, w));
  QPalette pal = w->palette();
  // Every colour group alike, so a disabled box (the totals) still shows the
  // look's colours, not the greyed ones.
  pal.setColor(QPalette::Text, UnitColor(look.foreground));
  pal.setColor(QPalette::Base, UnitColor(look.background));
  pal.setColor(QPalette::WindowText, QColor(0, 0, 0));  // the frame line
  w->setPalette(pal);

  // A total box never takes the focus; any other box that starts disabled
  // gets its focus back when enabled.
  if (look.disabled) {
    w->setFocusPolicy(Qt::NoFocus);
  } else {
    w->setFocusPolicy(spec.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  }
  w->setGeometry(spec.place.left, spec.place.top, spec.place.width, spec.place.height);
  w->setEnabled(!disabled);
  w->setVisible(spec.visible);

  impl->content = text::FromUtf8(spec.text);
  impl->show(impl->content);
  return std::make_unique<EditBox>(spec.name, std::move(impl));
}

}  // namespace units
