// 超级按钮 over QPushButton: never takes the focus, so Tab never stops on it.
#include <QPointer>
#include <QPushButton>

#include "platform/units/factory.h"

namespace units {

struct Button::Impl {
  // Becomes null by itself if the parent widget destroys the button first, so click() and the
  // destructor never touch a dead widget.
  QPointer<QPushButton> widget;
  Text caption;
  Text tooltip;
};

// The base is initialised before d, so impl->widget is read while impl still owns the Impl; only
// then is it moved.
Button::Button(std::string name, std::unique_ptr<Impl> impl)
    : Unit(std::move(name), impl->widget), d(std::move(impl)) {}

// Deleting null does nothing when the parent got there first. Deleting a live widget also ends the
// clicked connection, whose lambda holds a raw pointer to this unit.
Button::~Button() { delete d->widget.data(); }

Text Button::caption() const { return d->caption; }
Text Button::tooltip() const { return d->tooltip; }

void Button::click() {
  if (d->widget) d->widget->click();  // does nothing while disabled, as for a person
}

std::unique_ptr<Button> MakeButton(const ui::UnitSpec& spec, QWidget* parent) {
  auto* w = new QPushButton(parent);
  w->setGeometry(spec.place.left, spec.place.top, spec.place.width, spec.place.height);
  w->setFocusPolicy(Qt::NoFocus);
  w->setAutoDefault(false);
  QPalette pal = w->palette();
  const QColor face = spec.background ? UnitColor(*spec.background) : QColor(240, 240, 240);
  const QColor ink = spec.foreground ? UnitColor(*spec.foreground) : QColor(0, 0, 0);
  pal.setColor(QPalette::Button, face);
  // Only Active and Inactive get the ink, so a disabled button keeps the palette's own disabled
  // text colour.
  pal.setColor(QPalette::Active, QPalette::ButtonText, ink);
  pal.setColor(QPalette::Inactive, QPalette::ButtonText, ink);
  w->setPalette(pal);
  w->setFont(PixelFont(spec.fontPx.value_or(0)));

  auto impl = std::make_unique<Button::Impl>();
  impl->widget = w;
  impl->caption = text::FromUtf8(spec.text);
  impl->tooltip = text::FromUtf8(spec.tooltip);
  w->setText(DisplayText(impl->caption));
  if (!impl->tooltip.empty()) w->setToolTip(DisplayText(impl->tooltip));
  auto button = std::make_unique<Button>(spec.name, std::move(impl));
  Button* raw = button.get();
  // The raw pointer stays good after the return, since moving the unique_ptr leaves the Button at
  // its address.
  QObject::connect(w, &QPushButton::clicked, w, [raw] { Raise(raw->Clicked); });
  return button;
}

}  // namespace units
