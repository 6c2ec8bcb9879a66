// The list view unit as the desk's handlers and a person use it: cells as
// Texts, rows replaced in one change, CurrentRowChanged only for the user.
#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QTableView>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/template.h"
#include "platform/units/factory.h"
#include "support/test_support.h"

namespace {

using units::ListView;
using units::Row;

// A part list as the category pages have it: three shown columns and the
// hidden picture name.
ui::UnitSpec PartListSpec() {
  ui::UnitSpec s;
  s.name = "显卡列表框";
  s.kind = ui::UnitKind::ListView;
  s.place = {4, 27, 450, 175};
  s.look = ui::Look::List;
  s.columns = {{"价 格", 55}, {"型    号", 320}, {"保 修", 55}, {"图片", 0}};
  return s;
}

std::vector<Row> Parts(int n) {
  std::vector<Row> rows;
  for (int i = 0; i < n; ++i) {
    rows.push_back({std::to_string(1000 + i), "七彩虹 显卡 "_gbk + std::to_string(i), "三年"_gbk,
                    "xk" + std::to_string(i) + ".jpg"});
  }
  return rows;
}

class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(PartListSpec()); }

  void Build(const ui::UnitSpec& spec) {
    list.reset();
    window = std::make_unique<QWidget>();
    window->resize(600, 300);
    list = units::MakeListView(spec, window.get());
    list->CurrentRowChanged = [this] {
      ++events;
      selectedInHandler.push_back(list->selectedRow());
    };
    window->show();
    QApplication::processEvents();
  }

  QTableView* view() const { return static_cast<QTableView*>(list->widget()); }

  // A click with modifiers, which clickRow does not offer.
  void clickRowWith(int row, Qt::KeyboardModifiers mods) {
    const QModelIndex at = view()->model()->index(row, 0);
    const QPoint pos = view()->visualRect(at).center();
    QWidget* vp = view()->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, pos, vp->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(vp, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, vp->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(vp, &release);
  }

  std::unique_ptr<QWidget> window;
  std::unique_ptr<ListView> list;
  int events = 0;
  std::vector<int> selectedInHandler;
};

TEST_F(ListViewTest, CellsReadBackByteForByteAndMissingCellsAreEmpty) {
  EXPECT_EQ(list->columnCount(), 4);
  EXPECT_EQ(list->insertRow(), 0);
  EXPECT_EQ(list->insertRow(), 1);
  const Text odd = "\x80\xff\xd6";  // not valid GBK: a stray byte, an invalid lead, a lead at the end
  list->setCellText(0, 1, "主  板："_gbk);
  list->setCellText(1, 3, odd);
  EXPECT_EQ(testsupport::Hex(list->cellText(0, 1)), "D6 F7 20 20 B0 E5 A3 BA");
  EXPECT_EQ(list->cellText(1, 3), odd);

  // Writes outside the rows and columns change nothing.
  list->setCellText(2, 0, "x");
  list->setCellText(-1, 0, "x");
  list->setCellText(0, 4, "x");
  list->setCellText(0, -1, "x");
  EXPECT_EQ(list->rowCount(), 2);

  for (auto [row, column] : std::vector<std::pair<int, int>>{{-1, 0}, {-1, 1}, {2, 0}, {0, 4}, {0, -1}, {1, 0}}) {
    EXPECT_EQ(list->cellText(row, column), "") << row << "," << column;
  }

  // A row handed over with fewer cells reads empty where it has none; one
  // with more keeps only the list's columns.
  list->appendRow({"560"});
  list->appendRow({"1", "2", "3", "4", "5"});
  EXPECT_EQ(list->rowCount(), 4);
  EXPECT_EQ(list->cellText(2, 0), "560");
  EXPECT_EQ(list->cellText(2, 2), "");
  list->setCellText(2, 3, "p.jpg");
  EXPECT_EQ(list->cellText(2, 3), "p.jpg");
  EXPECT_EQ(list->cellText(3, 3), "4");
  EXPECT_EQ(list->cellText(3, 4), "");

  // What the view shows is the cell converted, not the raw bytes.
  EXPECT_EQ(view()->model()->index(0, 1).data().toString(), QString::fromUtf8("主  板："));
}

TEST_F(ListViewTest, ReplacingRowsIsOneModelReset) {
  QAbstractItemModel* model = view()->model();
  int resets = 0, inserted = 0, removed = 0, changed = 0;
  QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
  QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++changed; });

  list->replaceRows(Parts(1000));
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(inserted + removed + changed, 0);
  EXPECT_EQ(list->rowCount(), 1000);
  EXPECT_EQ(list->cellText(999, 1), "七彩虹 显卡 999"_gbk);

  list->replaceRows(Parts(3));
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->cellText(3, 0), "");

  list->deleteAllRows();
  EXPECT_EQ(resets, 3);
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_EQ(inserted + removed + changed, 0);
}

TEST_F(ListViewTest, UserMakingAnotherRowCurrentRaisesTheEventWithTheRowSelected) {
  list->replaceRows(Parts(5));
  EXPECT_EQ(list->currentRow(), -1);
  EXPECT_EQ(list->selectedRow(), -1);

  list->clickRow(2);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(list->currentRow(), 2);
  EXPECT_EQ(list->selectedRow(), 2);

  list->clickRow(2);  // the current row again
  EXPECT_EQ(events, 1);

  list->pressKey(Qt::Key_Down);
  EXPECT_EQ(events, 2);
  EXPECT_EQ(list->selectedRow(), 3);

  list->pressKey(Qt::Key_Up);
  list->pressKey(Qt::Key_Up);
  list->pressKey(Qt::Key_Up);
  EXPECT_EQ(events, 5);
  EXPECT_EQ(list->currentRow(), 0);
  list->pressKey(Qt::Key_Up);  // already at the top: nothing becomes current
  EXPECT_EQ(events, 5);

  list->clickRow(4);
  list->clickRow(7);   // no such row
  list->clickRow(-1);  // nor this
  EXPECT_EQ(events, 6);

  // The handler reads SelectedRow, as the part-selection handlers do: it
  // must already see the row that became current.
  EXPECT_EQ(selectedInHandler, (std::vector<int>{2, 3, 2, 1, 0, 4}));
}

TEST_F(ListViewTest, DraggingAcrossRowsMakesOnlyThePressedRowCurrent) {
  list->replaceRows(Parts(5));
  QWidget* vp = view()->viewport();
  const auto centre = [&](int row) { return view()->visualRect(view()->model()->index(row, 0)).center(); };
  QMouseEvent press(QEvent::MouseButtonPress, centre(0), vp->mapToGlobal(centre(0)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &press);
  for (int row = 1; row <= 3; ++row) {
    QMouseEvent move(QEvent::MouseMove, centre(row), vp->mapToGlobal(centre(row)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
  }
  QMouseEvent release(QEvent::MouseButtonRelease, centre(3), vp->mapToGlobal(centre(3)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &release);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(list->selectedRow(), 0);
}

TEST_F(ListViewTest, ProgramChangesRaiseNothingAndMakeNoRowCurrent) {
  list->appendRow({"1", "a", "b", "c"});
  list->insertRow();
  list->setCellText(1, 0, "2");
  list->replaceRows(Parts(4));
  EXPECT_EQ(events, 0);
  EXPECT_EQ(list->currentRow(), -1);

  list->clickRow(1);
  ASSERT_EQ(events, 1);
  // Appending and writing cells keep the user's row as it is.
  list->appendRow({"9", "x", "y", "z"});
  list->setCellText(1, 1, "changed");
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(list->selectedRow(), 1);

  // After a reset nothing is current or selected, and the next click on the
  // same index is a change again.
  list->replaceRows(Parts(4));
  EXPECT_EQ(list->currentRow(), -1);
  EXPECT_EQ(list->selectedRow(), -1);
  list->deleteAllRows();
  list->insertRow();
  EXPECT_EQ(events, 1);
  list->clickRow(0);
  EXPECT_EQ(events, 2);
}

TEST_F(ListViewTest, FocusFromTheKeyboardMakesNoRowCurrent) {
  list->replaceRows(Parts(3));
  view()->setFocusPolicy(Qt::StrongFocus);
  QApplication::setActiveWindow(window.get());
  view()->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(list->currentRow(), -1);
  EXPECT_EQ(events, 0);

  // The first arrow key then chooses the first row.
  list->pressKey(Qt::Key_Down);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(list->selectedRow(), 0);
}

TEST_F(ListViewTest, CtrlClickLeavesTheRowCurrentButNotSelected) {
  list->replaceRows(Parts(3));
  list->clickRow(1);
  clickRowWith(1, Qt::ControlModifier);
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(list->selectedRow(), -1);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(list->cellText(list->selectedRow(), 0), "");

  list->clickRow(1);  // still the current row: selected again, no event
  EXPECT_EQ(events, 1);
  EXPECT_EQ(list->selectedRow(), 1);
}

TEST_F(ListViewTest, DisabledListIgnoresClicksAndKeysAndKeepsRowsAndSelection) {
  list->replaceRows(Parts(5));
  list->clickRow(1);
  ASSERT_EQ(events, 1);

  list->setDisabled(true);
  EXPECT_TRUE(list->disabled());
  list->clickRow(3);
  list->pressKey(Qt::Key_Down);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(list->selectedRow(), 1);
  EXPECT_EQ(list->rowCount(), 5);

  // A load may still refill a disabled list.
  list->replaceRows(Parts(2));
  EXPECT_EQ(list->rowCount(), 2);

  list->setDisabled(false);
  list->clickRow(1);
  EXPECT_EQ(events, 2);
}

TEST_F(ListViewTest, HandlerThatDisablesTheListKeepsTheChosenRow) {
  // What a brand list's handler does: disable the list while its load runs.
  list->CurrentRowChanged = [this] {
    ++events;
    list->setDisabled(true);
  };
  list->replaceRows(Parts(3));
  list->clickRow(2);
  EXPECT_EQ(events, 1);
  EXPECT_TRUE(list->disabled());
  EXPECT_EQ(list->selectedRow(), 2);
  list->clickRow(0);
  EXPECT_EQ(events, 1);
}

TEST_F(ListViewTest, HiddenColumnHoldsCellsAndHeaderClicksDoNothing) {
  EXPECT_TRUE(view()->isColumnHidden(3));
  EXPECT_FALSE(view()->isColumnHidden(1));
  EXPECT_EQ(view()->columnWidth(1), 320);
  list->replaceRows({{"2", "b", "", "b.jpg"}, {"1", "a", "", "a.jpg"}});
  EXPECT_EQ(list->cellText(0, 3), "b.jpg");
  list->clickRow(0);
  ASSERT_EQ(events, 1);

  QHeaderView* header = view()->horizontalHeader();
  for (int section = 0; section < 3; ++section) {
    const QPoint pos(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                     header->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, pos, header->viewport()->mapToGlobal(pos), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(header->viewport(), &e);
    }
  }
  EXPECT_EQ(events, 1);
  EXPECT_EQ(list->selectedRow(), 0);
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(list->cellText(0, 0), "2");  // not sorted
  EXPECT_EQ(view()->selectionModel()->selectedRows().size(), 1);
}

TEST_F(ListViewTest, FarRowIsScrolledIntoViewAndClicked) {
  list->replaceRows(Parts(1000));
  list->clickRow(900);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(list->selectedRow(), 900);
  list->pressKey(Qt::Key_End);
  EXPECT_EQ(list->selectedRow(), 999);
  EXPECT_EQ(events, 2);
}

TEST_F(ListViewTest, StartRowsAndStateFromTheTemplate) {
  ui::UnitSpec s;
  s.name = "超级列表框1";
  s.kind = ui::UnitKind::ListView;
  s.place = {4, 27, 120, 175};
  s.look = ui::Look::List;
  s.columns = {{"品牌选择", 120}};
  s.rows = {{"已自动匹配"}};
  s.disabled = true;
  Build(s);
  EXPECT_EQ(list->rowCount(), 1);
  EXPECT_EQ(list->cellText(0, 0), "已自动匹配"_gbk);
  EXPECT_EQ(list->selectedRow(), -1);
  EXPECT_TRUE(list->disabled());
  EXPECT_TRUE(list->visible());
  EXPECT_EQ(view()->geometry(), QRect(4, 27, 120, 175));

  s.visible = false;
  Build(s);
  EXPECT_FALSE(list->visible());
  list->setDisabled(false);
  list->clickRow(0);  // nobody can click a list that is not shown
  EXPECT_EQ(events, 0);
}

TEST_F(ListViewTest, ListLookPaintsGreenBehindCellsAndKeepsTheSelectionVisibleWithoutFocus) {
  list->replaceRows(Parts(3));
  list->clickRow(0);
  window->setFocus();
  ASSERT_FALSE(view()->hasFocus());
  QApplication::processEvents();
  const QImage shot = view()->viewport()->grab().toImage();
  const QColor green(128, 224, 0);
  // An empty area below the rows and the blank warranty cell background.
  EXPECT_EQ(shot.pixelColor(shot.width() - 5, shot.height() - 5), green);
  const QRect selected = view()->visualRect(view()->model()->index(0, 1));
  const QColor highlight = view()->palette().color(QPalette::Active, QPalette::Highlight);
  EXPECT_EQ(shot.pixelColor(selected.right() - 3, selected.center().y()), highlight);
  EXPECT_EQ(view()->palette().color(QPalette::Inactive, QPalette::Highlight), highlight);
  EXPECT_EQ(view()->font().pixelSize(), 16);
  EXPECT_FALSE(view()->verticalHeader()->isVisible());
}

}  // namespace

namespace {

// Either side may go first when a window closes: the widgets with their
// parent, or the units with the window's table of units.
TEST(ListViewLifetime, UnitOutlivesItsWidgetAndTheOtherWayRound) {
  auto window = std::make_unique<QWidget>();
  auto list = units::MakeListView(PartListSpec(), window.get());
  window->show();
  list->replaceRows(Parts(3));
  list->clickRow(1);
  window.reset();
  EXPECT_EQ(list->cellText(1, 0), "1001");
  EXPECT_EQ(list->selectedRow(), -1);
  EXPECT_EQ(list->currentRow(), -1);
  list->clickRow(0);
  list->pressKey(Qt::Key_Down);
  list->replaceRows(Parts(2));
  EXPECT_EQ(list->rowCount(), 2);
  list.reset();

  window = std::make_unique<QWidget>();
  list = units::MakeListView(PartListSpec(), window.get());
  QWidget* view = list->widget();
  list.reset();
  window->show();
  QApplication::processEvents();
  EXPECT_EQ(view->parentWidget(), window.get());
  view->repaint();  // the view no longer reaches the released rows
}

}  // namespace

namespace {

// A list on a page behind the current one has no view until the page is
// first shown; what the program does to it meanwhile is all there then.
TEST(ListViewOnAPageBehind, TakesRowsAndDisableBeforeItsViewIsMade) {
  QWidget window;
  window.resize(600, 300);
  auto* page = new QWidget(&window);
  page->hide();
  auto list = units::MakeListView(PartListSpec(), page);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(list->widget(), nullptr);
  list->replaceRows(Parts(3));
  list->appendRow(Parts(4)[3]);
  list->setDisabled(true);
  EXPECT_TRUE(list->disabled());
  EXPECT_EQ(list->selectedRow(), -1);
  list->clickRow(0);  // a person cannot reach it

  page->show();
  auto* view = qobject_cast<QTableView*>(list->widget());
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->model()->rowCount(), 4);
  EXPECT_EQ(view->model()->index(3, 0).data().toString(), QString("1003"));
  EXPECT_TRUE(list->disabled());
  EXPECT_FALSE(view->isEnabled());
  list->setDisabled(false);
  EXPECT_TRUE(view->isEnabled());
  int events = 0;
  list->CurrentRowChanged = [&] { ++events; };
  list->clickRow(2);
  EXPECT_EQ(list->selectedRow(), 2);
  EXPECT_EQ(events, 1);
}

}  // namespace
