// 超级列表框 over Qt's model/view: a table model holding the rows as Texts and
// a QTableView in report view.
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/template.h"
#include "platform/units/factory.h"
#include "platform/units/list_view_model.h"

namespace units {

namespace {

const Text kEmpty;

}  // namespace

// ---- the model ----

ListRowModel::ListRowModel(std::vector<std::string> titles) : titles_(std::move(titles)) {}

int ListRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows(); }

int ListRowModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns(); }

const Text& ListRowModel::cell(int row, int column) const {
  if (row < 0 || row >= rows() || column < 0 || column >= columns()) return kEmpty;
  const Row& r = rows_[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(column) < r.size() ? r[static_cast<std::size_t>(column)] : kEmpty;
}

QVariant ListRowModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const Text& t = cell(index.row(), index.column());
  if (t.empty()) return QString();
  return DisplayText(t);
}

QVariant ListRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns()) return {};
  return QString::fromStdString(titles_[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags ListRowModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ListRowModel::setCell(int row, int column, const Text& text) {
  if (row < 0 || row >= rows() || column < 0 || column >= columns()) return;
  Row& r = rows_[static_cast<std::size_t>(row)];
  if (r.size() <= static_cast<std::size_t>(column)) r.resize(static_cast<std::size_t>(columns()));
  r[static_cast<std::size_t>(column)] = text;
  const QModelIndex at = index(row, column);
  emit dataChanged(at, at, {Qt::DisplayRole});
}

int ListRowModel::appendRow(Row cells) {
  if (cells.size() > static_cast<std::size_t>(columns())) cells.resize(static_cast<std::size_t>(columns()));
  const int at = rows();
  beginInsertRows({}, at, at);
  rows_.push_back(std::move(cells));
  endInsertRows();
  return at;
}

namespace {
// Freeing a result of 100 000 rows of strings takes longer than a frame, so a
// large old result is released on a thread of its own; the UI thread only
// resets the model. Small ones are simply freed here.
constexpr std::size_t kReleaseAsideFrom = 4096;

void Release(std::vector<Row>&& old) {
  if (old.size() < kReleaseAsideFrom) return;
  try {
    std::thread([rows = std::move(old)]() mutable { rows = {}; }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the rows are freed here after all.
  }
}
}  // namespace

void ListRowModel::replaceRows(std::vector<Row> rows) {
  beginResetModel();
  rows_.swap(rows);
  endResetModel();
  // `rows` now holds the old result; no per-row work happens on the way in.
  Release(std::move(rows));
}

// ---- the view ----

namespace {

// The table view with the hooks the unit needs: it learns when an input
// event ends (to raise CurrentRowChanged after the whole click or key has
// been carried out, selection included) and it keeps focus-in from making a
// row current, which Qt does by default and a person never asked for.
class ListTable : public QTableView {
 public:
  using QTableView::QTableView;
  std::function<void()> inputBegins, inputEnds;
  std::function<void(bool)> programChange;  // true on entering, false on leaving

  void settle() {
    executeDelayedItemsLayout();
    updateGeometries();
  }

 protected:
  bool viewportEvent(QEvent* e) override {
    const bool input = IsInput(e->type());
    if (input && inputBegins) inputBegins();
    const bool r = QTableView::viewportEvent(e);
    EndInput(input);
    return r;
  }
  bool event(QEvent* e) override {
    const bool input = IsInput(e->type());
    if (input && inputBegins) inputBegins();
    const bool r = QTableView::event(e);
    EndInput(input);
    return r;
  }
  // Home and End go to the first and the last row, as in a report list,
  // not to the first and last column.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
  }
  // A drag with the button held does not move the current row from row to
  // row: only the row pressed becomes current, as in a report list.
  void mouseMoveEvent(QMouseEvent* e) override {
    if (e->buttons() != Qt::NoButton) {
      e->accept();
      return;
    }
    QTableView::mouseMoveEvent(e);
  }
  void focusInEvent(QFocusEvent* e) override {
    const bool hadCurrent = currentIndex().isValid();
    if (programChange) programChange(true);
    QTableView::focusInEvent(e);
    if (!hadCurrent && currentIndex().isValid() && selectionModel())
      selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    if (programChange) programChange(false);
  }

 private:
  // The handler raised here may close the window.
  void EndInput(bool input) {
    if (input) Raise(inputEnds);
  }
  static bool IsInput(QEvent::Type t) {
    switch (t) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return true;
      default:
        return false;
    }
  }
};

// Runs `shown` once, when the watched widget is next shown.
class ShowWatcher : public QObject {
 public:
  ShowWatcher(QWidget* watched, std::function<void()> shown) : shown_(std::move(shown)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && shown_) {
      watched->removeEventFilter(this);
      const std::function<void()> once = std::move(shown_);
      shown_ = nullptr;
      once();
    }
    return false;
  }

 private:
  std::function<void()> shown_;
};

}  // namespace

struct ListView::Impl {
  ListView* owner = nullptr;
  ui::UnitSpec spec;  // what the view is made from
  QPointer<QWidget> container;
  std::unique_ptr<ListRowModel> model;
  QPointer<ListTable> view;
  std::unique_ptr<ShowWatcher> watcher;  // makes the view when the page is first shown
  bool disabled = false;  // `disable`, held until the view is made
  int programDepth = 0;  // > 0 while the program changes the rows
  int inputDepth = 0;    // > 0 while a mouse or key event is carried out
  bool currentMoved = false;

  void makeView();

  ~Impl() {
    if (view) {
      view->inputBegins = nullptr;
      view->inputEnds = nullptr;
      view->programChange = nullptr;
      view->setModel(nullptr);
    }
  }

  struct ProgramChange {
    Impl& d;
    explicit ProgramChange(Impl& impl) : d(impl) { ++d.programDepth; }
    ~ProgramChange() { --d.programDepth; }
  };

  void onCurrentRowChanged(const QModelIndex& current) {
    if (programDepth > 0 || inputDepth == 0 || !current.isValid()) return;
    currentMoved = true;
  }

  void onInputEnds() {
    if (--inputDepth > 0 || !currentMoved) return;
    currentMoved = false;
    Raise(owner->CurrentRowChanged);
  }
};

ListView::ListView(std::string name, std::unique_ptr<Impl> impl) : Unit(std::move(name), nullptr), d(std::move(impl)) {
  d->owner = this;
}

ListView::~ListView() = default;

void ListView::setDisabled(bool disabled) {
  d->disabled = disabled;
  Unit::setDisabled(disabled);
}

bool ListView::disabled() const {
  if (d->view) return Unit::disabled();
  return d->disabled || (d->container && !d->container->isEnabled());
}

void ListView::deleteAllRows() { replaceRows({}); }

int ListView::insertRow() {
  Impl::ProgramChange guard(*d);
  return d->model->appendRow(Row(static_cast<std::size_t>(d->model->columns())));
}

void ListView::setCellText(int row, int column, const Text& text) {
  Impl::ProgramChange guard(*d);
  d->model->setCell(row, column, text);
}

Text ListView::cellText(int row, int column) const { return d->model->cell(row, column); }

void ListView::appendRow(Row cells) {
  Impl::ProgramChange guard(*d);
  d->model->appendRow(std::move(cells));
}

void ListView::replaceRows(std::vector<Row> rows) {
  Impl::ProgramChange guard(*d);
  d->model->replaceRows(std::move(rows));
}

int ListView::rowCount() const { return d->model->rows(); }

QAbstractItemModel* ListView::itemModel() const { return d->model.get(); }

int ListView::columnCount() const { return d->model->columns(); }

int ListView::selectedRow() const {
  if (!d->view || !d->view->selectionModel()) return -1;
  int first = -1;
  for (const QItemSelectionRange& range : d->view->selectionModel()->selection()) {
    if (range.isValid() && (first < 0 || range.top() < first)) first = range.top();
  }
  return first;
}

int ListView::currentRow() const {
  if (!d->view || !d->view->selectionModel()) return -1;
  const QModelIndex current = d->view->selectionModel()->currentIndex();
  return current.isValid() ? current.row() : -1;
}

void ListView::clickRow(int row) {
  ListTable* v = d->view.data();
  // A person clicks only a row that exists, in a list that is shown.
  if (!v || !v->isVisible() || row < 0 || row >= rowCount()) return;
  int column = 0;
  while (column < columnCount() && v->isColumnHidden(column)) ++column;
  if (column >= columnCount()) return;
  v->settle();
  const QModelIndex at = d->model->index(row, column);
  v->scrollTo(at);
  const QPoint pos = v->visualRect(at).center();
  if (!v->viewport()->rect().contains(pos)) return;
  const QPoint global = v->viewport()->mapToGlobal(pos);
  QPointer<QWidget> viewport = v->viewport();
  QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &press);
  if (!viewport) return;  // the handler may have closed the window
  QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &release);
}

void ListView::pressKey(int qtKey) {
  ListTable* v = d->view.data();
  if (!v || !v->isVisible()) return;
  v->settle();
  QPointer<ListTable> target = v;
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  if (!target) return;
  QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// ---- building from a template entry ----

std::unique_ptr<ListView> MakeListView(const ui::UnitSpec& spec, QWidget* parent) {
  auto impl = std::make_unique<ListView::Impl>();
  std::vector<std::string> titles;
  titles.reserve(spec.columns.size());
  for (const ui::Column& c : spec.columns) titles.push_back(c.title);
  impl->model = std::make_unique<ListRowModel>(std::move(titles));
  {
    std::vector<Row> rows;
    rows.reserve(spec.rows.size());
    for (const auto& r : spec.rows) {
      Row cells;
      for (const std::string& cell : r) cells.push_back(text::FromUtf8(cell));
      rows.push_back(std::move(cells));
    }
    for (Row& r : rows) r.resize(spec.columns.size());
    impl->model->replaceRows(std::move(rows));
  }
  impl->spec = spec;
  impl->spec.rows.clear();  // in the model now
  impl->container = parent;
  impl->disabled = spec.disabled;
  ListView::Impl* p = impl.get();
  auto list = std::make_unique<ListView>(spec.name, std::move(impl));
  // A list on a page that is not shown at start (a hidden container inside
  // its window) makes its view when the page is first shown: the views of
  // the pages behind are most of a window's making. The list's rows, its
  // `disable` and its events do not wait for it.
  if (parent->isHidden() && !parent->isWindow() && !spec.tabStop) {
    p->watcher = std::make_unique<ShowWatcher>(parent, [p] { p->makeView(); });
  } else {
    p->makeView();
  }
  return list;
}

void ListView::Impl::makeView() {
  auto* v = new ListTable(container);
  view = v;
  owner->widget_ = v;
  const bool listLook = spec.look == ui::Look::List;
  // The font first: the header measures its titles as the model arrives.
  int fontPx = listLook ? 16 : 0;
  if (spec.fontPx) fontPx = *spec.fontPx;
  v->setFont(PixelFont(fontPx, v));
  v->setModel(model.get());

  // Report view: the column header is a caption, not a set of buttons.
  QHeaderView* header = v->horizontalHeader();
  header->setSectionsClickable(false);
  header->setSectionsMovable(false);
  header->setHighlightSections(false);
  header->setSortIndicatorShown(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setMinimumSectionSize(0);
  for (int c = 0; c < static_cast<int>(spec.columns.size()); ++c) {
    const int width = spec.columns[static_cast<std::size_t>(c)].width;
    if (width > 0) {
      v->setColumnWidth(c, width);
    } else {
      v->setColumnHidden(c, true);
    }
  }
  v->setSortingEnabled(false);
  v->setCornerButtonEnabled(false);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setShowGrid(true);
  v->setWordWrap(false);
  v->setTabKeyNavigation(false);
  v->setDragEnabled(false);
  v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  // Looks: list look, then the entry's own overrides.
  QPalette pal = v->palette();
  // The selection looks the same whether or not the list has the focus.
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
  }
  std::optional<Rgb> fg = spec.foreground, bg = spec.background;
  if (listLook) {
    if (!fg) fg = Rgb{0, 0, 0};
    if (!bg) bg = Rgb{128, 224, 0};
  }
  if (fg) {
    const QColor disabledText = pal.color(QPalette::Disabled, QPalette::Text);
    pal.setColor(QPalette::Text, UnitColor(*fg));
    pal.setColor(QPalette::Disabled, QPalette::Text, disabledText);
  }
  if (bg) {
    pal.setColor(QPalette::Base, UnitColor(*bg));
    pal.setColor(QPalette::AlternateBase, UnitColor(*bg));
  }
  pal.setColor(QPalette::WindowText, QColor(0, 0, 0));  // the frame line
  v->setPalette(pal);
  v->setAlternatingRowColors(false);

  const Border border = spec.border.value_or(listLook ? Border::Single : Border::Sunken);
  ApplyBorder(v, border);

  // Uniform fixed rows: the view never measures a row, so the number of rows
  // costs nothing until they are painted.
  QHeaderView* rowsHeader = v->verticalHeader();
  rowsHeader->hide();
  rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
  rowsHeader->setMinimumSectionSize(1);
  rowsHeader->setDefaultSectionSize(v->fontMetrics().height() + 4);

  v->setFocusPolicy(spec.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  v->setGeometry(spec.place.left, spec.place.top, spec.place.width, spec.place.height);
  v->setEnabled(!disabled);
  v->setVisible(spec.visible);

  Impl* p = this;
  v->inputBegins = [p] { ++p->inputDepth; };
  v->inputEnds = [p] { p->onInputEnds(); };
  v->programChange = [p](bool entering) { p->programDepth += entering ? 1 : -1; };
  QObject::connect(v->selectionModel(), &QItemSelectionModel::currentRowChanged, model.get(),
                   [p](const QModelIndex& current, const QModelIndex&) { p->onCurrentRowChanged(current); });
}

}  // namespace units
