// 标签 and 透明标签 over QLabel. The caption is held as GBK and only converted
// for display; the border is drawn here so that a single line is one black
// pixel whatever the style, as neighbouring cells of the quote table overlap
// by one pixel and their borders must coincide.
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include "platform/picture.h"
#include "platform/units/factory.h"

namespace units {
namespace {

class LabelWidget : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onDoubleClick;
  bool singleLine = false;
  QPixmap picture;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() != Qt::LeftButton || !onDoubleClick) return;
    onDoubleClick();  // may end this label's window: touch nothing after it
  }

  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    QPainter painter(this);
    if (singleLine) {
      painter.setPen(QColor(0, 0, 0));
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // The picture is fitted into the whole label, border included, so that a
    // 380 x 190 picture shows 190 x 95; it covers the border where it reaches.
    if (!picture.isNull()) {
      const QSize size = picture.deviceIndependentSize().toSize();
      painter.drawPixmap((width() - size.width()) / 2, (height() - size.height()) / 2, picture);
    }
  }
};

struct LookValues {
  Border border = Border::None;
  int fontPx = 0;  // 0 = the default user-interface font
  Align align = Align::Left;
  Rgb foreground{0, 0, 0};
  std::optional<Rgb> background;  // unset = button face
  bool transparent = false;
  bool wrap = false;
};

LookValues LookOf(const ui::UnitSpec& spec) {
  LookValues v;
  if (spec.kind == ui::UnitKind::TransparentLabel) v.transparent = true;
  switch (spec.look) {
    case ui::Look::Cell:
      v.border = Border::Single;
      v.fontPx = 13;
      break;
    case ui::Look::Heading:
      v.border = Border::Single;
      v.fontPx = 15;
      v.foreground = {0, 0, 255};
      v.align = Align::Center;
      break;
    case ui::Look::Picture:
      v.border = Border::Single;
      break;
    case ui::Look::Hint:
      v.transparent = true;
      v.foreground = {255, 0, 0};
      v.wrap = true;
      break;
    default:
      break;
  }
  if (spec.fontPx) v.fontPx = *spec.fontPx;
  if (spec.align) v.align = *spec.align;
  if (spec.foreground) v.foreground = *spec.foreground;
  if (spec.background) {
    v.background = *spec.background;
    v.transparent = false;
  }
  if (spec.border) v.border = *spec.border;
  return v;
}

}  // namespace

struct Label::Impl {
  QPointer<LabelWidget> widget;
  Text caption;
  QSize drawn{0, 0};
};

Label::Label(std::string name, std::unique_ptr<Impl> impl)
    : Unit(std::move(name), impl->widget), d(std::move(impl)) {}

Label::~Label() { delete d->widget.data(); }

Text Label::caption() const { return d->caption; }

void Label::setCaption(const Text& text) {
  d->caption = text;
  if (d->widget) d->widget->setText(DisplayText(text));
}

void Label::setPicture(const Bytes& bytes) {
  d->drawn = QSize(0, 0);
  if (!d->widget) return;
  d->widget->picture = QPixmap();
  const QImage shown = picture::DecodeFitted(bytes, d->widget->size());
  if (!shown.isNull()) {
    d->drawn = shown.size();
    d->widget->picture = QPixmap::fromImage(shown);
  }
  d->widget->update();
}

bool Label::hasPicture() const { return !d->drawn.isEmpty(); }
int Label::pictureWidth() const { return d->drawn.width(); }
int Label::pictureHeight() const { return d->drawn.height(); }

std::unique_ptr<Label> MakeLabel(const ui::UnitSpec& spec, QWidget* parent) {
  const LookValues look = LookOf(spec);
  auto* w = new LabelWidget(parent);
  w->setGeometry(spec.place.left, spec.place.top, spec.place.width, spec.place.height);
  w->setTextFormat(Qt::PlainText);  // catalogue texts are never markup
  w->setFocusPolicy(Qt::NoFocus);
  w->setFont(PixelFont(look.fontPx));

  Qt::Alignment align = look.align == Align::Center  ? Qt::AlignHCenter
                        : look.align == Align::Right ? Qt::AlignRight
                                                     : Qt::AlignLeft;
  align |= look.wrap ? Qt::AlignTop : Qt::AlignVCenter;
  w->setAlignment(align);
  w->setWordWrap(look.wrap);

  QPalette pal = w->palette();
  pal.setColor(QPalette::WindowText, UnitColor(look.foreground));
  pal.setColor(QPalette::Text, UnitColor(look.foreground));
  if (!look.transparent) pal.setColor(QPalette::Window, look.background ? UnitColor(*look.background) : ButtonFace());
  w->setPalette(pal);
  w->setAutoFillBackground(!look.transparent);

  switch (look.border) {
    case Border::None:
      break;
    case Border::Single:
      w->singleLine = true;
      w->setContentsMargins(1, 1, 1, 1);
      break;
    case Border::Sunken:
      w->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      w->setLineWidth(2);
      break;
  }

  auto impl = std::make_unique<Label::Impl>();
  impl->widget = w;
  auto label = std::make_unique<Label>(spec.name, std::move(impl));
  Label* raw = label.get();
  w->onDoubleClick = [raw] { Raise(raw->DoubleClicked); };
  if (spec.look != ui::Look::Picture) label->setCaption(text::FromUtf8(spec.text));
  return label;
}

}  // namespace units
