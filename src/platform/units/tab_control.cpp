// 高级选择夹: a tab strip along the top and one container per page. Each page
// container covers the whole control, tab strip included, so a unit placed at
// (x, y) on a page lands at (x, y) from the control's top-left corner; units
// start 23 px or more down, below the strip, which stays on top for clicks.
#include <QCoreApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QWheelEvent>

#include "platform/units/factory.h"

namespace units {
namespace {

const QColor kDisabledTitle(128, 128, 128);
constexpr int kStripHeight = 22;  // the pages' units begin 23 px down

// Tabs as tall as the strip, whatever the style would make them.
//
// QTabBar lays its tabs out again for each tab added and each tab enabled,
// and measures every title each time: fourteen pages made the strip measure
// a title some two hundred times before the window could first be shown.
// A title's size depends only on its text, the strip's font and the style,
// so each title is measured once for them.
class Strip : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  QSize tabSizeHint(int index) const override {
    const QString title = tabText(index);
    const auto known = sizes_.constFind(title);
    if (known != sizes_.constEnd()) return *known;
    QSize size = QTabBar::tabSizeHint(index);
    size.setHeight(kStripHeight);
    sizes_.insert(title, size);
    return size;
  }
  QSize minimumTabSizeHint(int index) const override {
    QSize size = QTabBar::minimumTabSizeHint(index);
    size.setHeight(kStripHeight);
    return size;
  }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) sizes_.clear();
    QTabBar::changeEvent(e);
  }
  // The wheel does not turn pages: QTabBar's wheel skips disabled tabs but
  // not hidden ones, and would open the settings page.
  void wheelEvent(QWheelEvent* e) override { e->accept(); }

 private:
  mutable QHash<QString, QSize> sizes_;  // by title
};

class TabControlWidget : public QWidget {
 public:
  explicit TabControlWidget(QWidget* parent) : QWidget(parent), bar(new Strip(this)) {}
  QTabBar* bar;
  std::vector<QWidget*> pages;

  int stripHeight() const { return bar->height(); }
  void showPage(int index) {
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) pages[i]->setVisible(i == index);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    frame.rect = QRect(0, stripHeight() - 1, width(), height() - stripHeight() + 1);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = bar->size();
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
  }
};

bool Openable(const QTabBar* bar, int page) {
  return page >= 0 && page < bar->count() && bar->isTabVisible(page) && bar->isTabEnabled(page);
}

}  // namespace

struct TabControl::Impl {
  QPointer<TabControlWidget> widget;
};

TabControl::TabControl(std::string name, std::unique_ptr<Impl> impl)
    : Unit(std::move(name), impl->widget), d(std::move(impl)) {}

TabControl::~TabControl() { delete d->widget.data(); }

int TabControl::pageCount() const { return d->widget ? d->widget->bar->count() : 0; }

void TabControl::setPageDisabled(int page, bool disabled) {
  if (!d->widget || page < 0 || page >= pageCount()) return;
  QTabBar* bar = d->widget->bar;
  bar->setTabEnabled(page, !disabled);
  bar->setTabTextColor(page, disabled ? kDisabledTitle : QColor());
}

bool TabControl::pageDisabled(int page) const {
  return d->widget && page >= 0 && page < pageCount() && !d->widget->bar->isTabEnabled(page);
}

bool TabControl::pageHidden(int page) const {
  return d->widget && page >= 0 && page < pageCount() && !d->widget->bar->isTabVisible(page);
}

int TabControl::currentPage() const {
  if (!d->widget) return -1;
  const int current = d->widget->bar->currentIndex();
  return Openable(d->widget->bar, current) ? current : -1;
}

bool TabControl::openPage(int page) {
  if (!d->widget || !Openable(d->widget->bar, page)) return false;
  QTabBar* bar = d->widget->bar;
  // A click on the tab, as a person makes it; the strip decides as it does
  // for the mouse.
  const QPoint at = bar->tabRect(page).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &press);
  QCoreApplication::sendEvent(bar, &release);
  if (bar->currentIndex() != page) bar->setCurrentIndex(page);  // tab scrolled out of the strip
  return bar->currentIndex() == page;
}

QWidget* TabPage(const TabControl& tabs, int page) {
  auto* w = static_cast<TabControlWidget*>(tabs.widget());
  if (!w || page < 0 || page >= static_cast<int>(w->pages.size())) return nullptr;
  return w->pages[page];
}

std::unique_ptr<TabControl> MakeTabControl(const ui::WindowTemplate& tpl, QWidget* parent) {
  auto* w = new TabControlWidget(parent);
  const ui::Place& place = tpl.tabPlace;
  w->setGeometry(place.left, place.top, place.width, place.height);
  QTabBar* bar = w->bar;
  const QFont font = tpl.tabFontFace.empty() ? PixelFont(tpl.tabFontPx) : PixelFont(tpl.tabFontPx, tpl.tabFontFace);
  bar->setFont(font);  // the strip only: units on the pages keep their own fonts
  bar->setFocusPolicy(Qt::NoFocus);
  bar->setDrawBase(false);
  bar->setExpanding(false);
  bar->setUsesScrollButtons(true);
  for (const ui::PageSpec& spec : tpl.pages) {
    bar->addTab(DisplayText(text::FromUtf8(spec.title)));
    auto* page = new QWidget(w);
    page->setGeometry(0, 0, place.width, place.height);
    page->hide();
    w->pages.push_back(page);
  }
  bar->setGeometry(0, 0, place.width, kStripHeight);
  bar->raise();

  auto impl = std::make_unique<TabControl::Impl>();
  impl->widget = w;
  auto tabs = std::make_unique<TabControl>(tpl.tabControl, std::move(impl));
  for (int i = 0; i < static_cast<int>(tpl.pages.size()); ++i) {
    tabs->setPageDisabled(i, tpl.pages[i].disabled);
    bar->setTabVisible(i, !tpl.pages[i].hidden);
  }
  // At start the current page is the first one shown and enabled.
  int first = -1;
  for (int i = 0; i < bar->count() && first < 0; ++i)
    if (Openable(bar, i)) first = i;
  if (first >= 0) bar->setCurrentIndex(first);
  QObject::connect(bar, &QTabBar::currentChanged, w, [w](int index) {
    w->showPage(Openable(w->bar, index) ? index : -1);
  });
  w->showPage(first);
  return tabs;
}

}  // namespace units
