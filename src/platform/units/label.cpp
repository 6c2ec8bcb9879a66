// 标签 and 透明标签 over QLabel. The caption is held as GBK and only converted
// for display; the border is drawn here so that a single line is one black
// pixel whatever the style, as neighbouring cells of the quote table overlap
// by one pixel and their borders must coincide.
#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/handed_over.h"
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

// A picture decoded off the UI thread for the label that took its bytes.
// The UI thread waits for the fetch already; the decoding need not add to
// that wait, and a large progressive JPEG takes longer than a frame.
struct PendingPicture {
  std::mutex mu;
  std::condition_variable decoded;
  Bytes bytes;                     // under mu, until the decoding takes them
  bool done = false;               // under mu
  bool abandoned = false;          // under mu: the label has moved on
  QImage image;                    // under mu
  Label::Impl* owner = nullptr;    // UI thread only; nullptr once the label has moved on
};

// One thread decodes the pictures of every label, in the order they come:
// pictures come one choice at a time, and a single thread keeps to one more
// heap arena, where a pool would leave one behind for each of its threads.
// It waits on a queue of our own, so that every hand-over is one the
// sanitizers see. It lives as long as the process.
class DecodeThread {
 public:
  static void Run(std::function<void()> task) {
    static DecodeThread* thread = new DecodeThread;
    {
      std::lock_guard lock(thread->mu_);
      thread->tasks_.push_back(std::move(task));
    }
    thread->wake_.notify_one();
  }

 private:
  DecodeThread() {
    std::thread([this] {
      for (;;) {
        std::function<void()> task;
        {
          std::unique_lock lock(mu_);
          wake_.wait(lock, [this] { return !tasks_.empty(); });
          task = std::move(tasks_.front());
          tasks_.pop_front();
        }
        task();
      }
    }).detach();
  }

  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
};

struct Label::Impl {
  QPointer<LabelWidget> widget;
  Text caption;
  QSize drawn{0, 0};
  std::shared_ptr<PendingPicture> pending;  // the picture being decoded, if any

  ~Impl() { forget(); }

  // The label moves on: a picture not yet decoded is not worth decoding, and
  // its bytes go now rather than when the decoder comes to it.
  void forget() {
    if (pending) {
      pending->owner = nullptr;
      Bytes bytes;
      QImage image;
      std::lock_guard lock(pending->mu);
      pending->abandoned = true;
      bytes.swap(pending->bytes);
      image.swap(pending->image);
    }
    pending.reset();
  }

  // Shows a decoded picture, if it is still the one the label waits for.
  void take(const std::shared_ptr<PendingPicture>& picture) {
    if (picture != pending) return;
    QImage image;
    {
      std::lock_guard lock(picture->mu);
      image = std::move(picture->image);
    }
    forget();
    if (!widget || image.isNull()) return;
    drawn = image.size();
    widget->picture = QPixmap::fromImage(image);
    widget->update();
  }

  // What the label shows once its decoding has ended: what asks for the
  // picture (a test, a screenshot) sees the picture the bytes make.
  void settle() {
    const std::shared_ptr<PendingPicture> picture = pending;
    if (!picture) return;
    {
      std::unique_lock lock(picture->mu);
      picture->decoded.wait(lock, [&] { return picture->done; });
    }
    take(picture);
  }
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
  // The old picture goes at once; the new one shows when it is decoded.
  d->forget();
  d->drawn = QSize(0, 0);
  if (!d->widget) return;
  d->widget->picture = QPixmap();
  d->widget->update();
  if (picture::Recognise(bytes) == picture::Format::Unknown) return;  // no picture: nothing to decode

  auto pending = std::make_shared<PendingPicture>();
  pending->owner = d.get();
  pending->bytes = bytes;
  d->pending = pending;
  const QSize box = d->widget->size();
  DecodeThread::Run([pending, box] {
    Bytes taken;
    {
      std::lock_guard lock(pending->mu);
      taken.swap(pending->bytes);
    }
    QImage image = taken.empty() ? QImage() : picture::DecodeFitted(taken, box);
    taken = Bytes();
    bool abandoned;
    {
      std::lock_guard lock(pending->mu);
      abandoned = pending->abandoned;
      if (!abandoned) pending->image = std::move(image);
      pending->done = true;
    }
    pending->decoded.notify_all();
    if (abandoned) return;
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(
          app,
          [picture = ui::HandedOver(pending)]() mutable {
            const std::shared_ptr<PendingPicture>& p = picture.get();
            if (p->owner) p->owner->take(p);
          },
          Qt::QueuedConnection);
    }
  });
}

bool Label::hasPicture() const {
  d->settle();
  return !d->drawn.isEmpty();
}
int Label::pictureWidth() const {
  d->settle();
  return d->drawn.width();
}
int Label::pictureHeight() const {
  d->settle();
  return d->drawn.height();
}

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
