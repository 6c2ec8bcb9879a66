// 状态条 over QStatusBar with one part. It docks itself along the bottom of
// its container across the whole width, whatever place the template gives,
// and follows the container when that is resized (the window's frame fit).
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>

#include "platform/units/factory.h"

namespace units {
namespace {

class DockedStatusBar : public QStatusBar {
 public:
  explicit DockedStatusBar(QWidget* parent) : QStatusBar(parent) {
    parent->installEventFilter(this);
  }
  void dock() {
    QWidget* p = parentWidget();
    const int h = std::max(20, sizeHint().height());
    setGeometry(0, p->height() - h, p->width(), h);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) dock();
    return QStatusBar::eventFilter(watched, event);
  }
};

}  // namespace

struct StatusBar::Impl {
  QPointer<DockedStatusBar> widget;
  QPointer<QLabel> part;
  Text text;
};

StatusBar::StatusBar(std::string name, std::unique_ptr<Impl> impl)
    : Unit(std::move(name), impl->widget), d(std::move(impl)) {}

StatusBar::~StatusBar() { delete d->widget.data(); }

void StatusBar::setText(int part, const Text& text) {
  if (part != 0) return;  // the bar has one part only
  d->text = text;
  if (d->part) d->part->setText(DisplayText(text));
}

Text StatusBar::text(int part) const { return part == 0 ? d->text : Text(); }

std::unique_ptr<StatusBar> MakeStatusBar(const ui::UnitSpec& spec, QWidget* parent) {
  auto* w = new DockedStatusBar(parent);
  w->setSizeGripEnabled(false);
  w->setFont(PixelFont(0));
  w->setFocusPolicy(Qt::NoFocus);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, spec.background ? UnitColor(*spec.background) : QColor(128, 224, 0));
  pal.setColor(QPalette::WindowText, spec.foreground ? UnitColor(*spec.foreground) : QColor(0, 0, 0));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
  auto* part = new QLabel(w);
  part->setTextFormat(Qt::PlainText);
  w->addWidget(part, 1);
  w->dock();

  auto impl = std::make_unique<StatusBar::Impl>();
  impl->widget = w;
  impl->part = part;
  auto bar = std::make_unique<StatusBar>(spec.name, std::move(impl));
  bar->setText(0, text::FromUtf8(spec.text));
  return bar;
}

}  // namespace units
