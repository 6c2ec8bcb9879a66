// Windows built from templates: frame and place, units in their containers,
// bindings, Created, lookups, focus order, modality, and web views that load
// from a real HTTP server on 127.0.0.1 and show in a screenshot.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "platform/loadable_window.h"
#include "platform/app.h"
#include "platform/screenshot.h"
#include "platform/template.h"
#include "platform/units/factory.h"
#include "support/http_env.h"
#include "support/test_support.h"

namespace {

using ui::EventKind;
using ui::Look;
using ui::UnitKind;
using ui::UnitSpec;

using namespace std::chrono_literals;
using testsupport::PumpUntil;

// How long a test waits for a web view's loads, and for focus to arrive.
constexpr std::chrono::milliseconds kLoadLimit = 20s;
constexpr std::chrono::milliseconds kFocusLimit = 5s;

UnitSpec Unit(std::string name, UnitKind kind, int page, ui::Place place, Look look = Look::Plain) {
  UnitSpec s;
  s.name = std::move(name);
  s.kind = kind;
  s.page = page;
  s.place = place;
  s.look = look;
  return s;
}

UnitSpec TabStop(UnitSpec s, int position) {
  s.tabStop = true;
  s.tabPosition = position;
  return s;
}

// A window with a unit of every kind and look, on the window and on pages.
ui::WindowTemplate SmallTemplate() {
  ui::WindowTemplate t;
  t.name = "测试窗口";
  t.outerWidth = 800;
  t.outerHeight = 580;
  t.minimizeButton = true;
  t.tabControl = "光驱选择夹";
  t.tabPlace = {5, 5, 780, 214};
  t.tabFontFace = "SimSun";
  t.tabFontPx = 12;
  t.pages = {{"平台选择", false, false}, {"主板", true, false}, {"系统信息", false, true}};

  UnitSpec platforms = TabStop(Unit("平台列表框", UnitKind::ListView, 0, {4, 27, 170, 160}, Look::List), 0);
  platforms.columns = {{"请选择平台", 170}, {"说明", 0}};
  platforms.rows = {{"AMD", "a"}, {"Intel", "b"}};
  t.units.push_back(platforms);
  UnitSpec about = Unit("关于我们", UnitKind::Button, 0, {686, 88, 90, 30}, Look::ButtonLook);
  about.text = "关 于 我 们";
  t.units.push_back(about);
  UnitSpec hint = Unit("说明", UnitKind::TransparentLabel, 0, {4, 193, 380, 15}, Look::Hint);
  hint.text = "需要先挑选CPU平台之后，主板跟CPU选项页才可以挑选。";
  hint.fontPx = 15;
  t.units.push_back(hint);
  t.units.push_back(Unit("主板图片", UnitKind::Label, 1, {589, 23, 190, 190}, Look::Picture));
  t.units.push_back(TabStop(Unit("服务器地址框", UnitKind::EditBox, 2, {90, 70, 160, 20}, Look::SettingsBox), 0));
  t.units.push_back(Unit("通用对话框1", UnitKind::CommonDialog, 2, {739, 35, 26, 26}));

  UnitSpec heading = Unit("型号b", UnitKind::Label, -1, {59, 221, 270, 20}, Look::Heading);
  heading.text = "型号";
  t.units.push_back(heading);
  t.units.push_back(Unit("主板型号", UnitKind::Label, -1, {59, 241, 270, 20}, Look::Cell));
  UnitSpec quantity = Unit("主板数量", UnitKind::EditBox, -1, {414, 241, 40, 20}, Look::QuoteBox);
  quantity.text = "1";
  t.units.push_back(quantity);
  // Tab positions out of template order, with a gap at 11, as the main window has.
  t.units.push_back(TabStop(Unit("音箱价格1", UnitKind::EditBox, -1, {453, 279, 48, 20}, Look::QuoteBox), 13));
  t.units.push_back(TabStop(Unit("主板价格1", UnitKind::EditBox, -1, {453, 241, 48, 20}, Look::QuoteBox), 1));
  t.units.push_back(TabStop(Unit("散热器价格1", UnitKind::EditBox, -1, {453, 298, 48, 20}, Look::QuoteBox), 12));
  t.units.push_back(TabStop(Unit("cpu价格1", UnitKind::EditBox, -1, {453, 260, 48, 20}, Look::QuoteBox), 2));
  t.units.push_back(Unit("合计", UnitKind::EditBox, -1, {328, 469, 87, 20}, Look::TotalBox));
  UnitSpec copy = Unit("复制渠道价", UnitKind::Button, -1, {505, 221, 68, 32}, Look::ButtonLook);
  copy.text = "复制渠道价";
  copy.tooltip = "复制渠道价清单！";
  t.units.push_back(copy);
  UnitSpec off = Unit("停用按钮", UnitKind::Button, -1, {573, 221, 68, 32}, Look::ButtonLook);
  off.disabled = true;
  t.units.push_back(off);
  UnitSpec hidden = Unit("隐藏标签", UnitKind::Label, -1, {5, 513, 227, 12});
  hidden.visible = false;
  t.units.push_back(hidden);
  t.units.push_back(Unit("状态条", UnitKind::StatusBar, -1, {8, 8, 500, 20}));
  return t;
}

// A 580 x 450 window like the information window, with the given units.
ui::WindowTemplate InfoLikeTemplate(std::vector<UnitSpec> units = {}) {
  ui::WindowTemplate t;
  t.name = "信息窗口";
  t.outerWidth = 580;
  t.outerHeight = 450;
  t.units = std::move(units);
  return t;
}

class WindowTest : public testing::Test {
 protected:
  std::unique_ptr<ui::Window> Build(const std::vector<ui::Binding>& bindings = {}) {
    return ui::BuildWindow(SmallTemplate(), bindings, "127.0.0.1:1");
  }
};

TEST_F(WindowTest, OuterSizeIsFixedAndTheWindowIsCentred) {
  auto window = Build();
  window->show();
  QApplication::processEvents();
  QWidget* w = window->widget();
  EXPECT_TRUE(window->isOpen());
  EXPECT_EQ(w->frameGeometry().size(), QSize(800, 580));
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const ui::Place place = ui::CentredPlace(screen.width(), screen.height(), 800, 580);
  EXPECT_EQ(w->frameGeometry().topLeft(), screen.topLeft() + QPoint(place.left, place.top));

  const Qt::WindowFlags flags = w->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(w->windowIcon().isNull());
  EXPECT_EQ(QColor(w->grab().toImage().pixel(700, 400)), units::ButtonFace());

  window->close();
  EXPECT_FALSE(window->isOpen());
}

TEST_F(WindowTest, InformationWindowHasNoMinimizeButton) {
  auto window = ui::BuildWindow(InfoLikeTemplate({Unit("状态条", UnitKind::StatusBar, -1, {8, 8, 500, 20})}), {}, "");
  window->show();
  QApplication::processEvents();
  EXPECT_EQ(window->widget()->frameGeometry().size(), QSize(580, 450));
  EXPECT_FALSE(window->widget()->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->widget()->windowFlags() & Qt::WindowMaximizeButtonHint);
  // Docked along the bottom of the client area across its whole width.
  const QRect bar = window->statusBar("状态条").widget()->geometry();
  EXPECT_EQ(bar.left(), 0);
  EXPECT_EQ(bar.width(), window->widget()->width());
  EXPECT_EQ(bar.bottom(), window->widget()->height() - 1);
}

TEST(CentredPlace, IntegerDivisionOfTheFreeSpace) {
  struct Case {
    int sw, sh, w, h, left, top;
  } cases[] = {
      {1024, 768, 800, 580, 112, 94}, {1920, 1080, 800, 580, 560, 250}, {1025, 769, 800, 580, 112, 94},
      {1366, 768, 580, 450, 393, 159}, {800, 580, 800, 580, 0, 0},     {640, 480, 800, 580, -80, -50},
  };
  for (const Case& c : cases) {
    const ui::Place p = ui::CentredPlace(c.sw, c.sh, c.w, c.h);
    EXPECT_EQ(p.left, c.left) << c.sw << "x" << c.sh;
    EXPECT_EQ(p.top, c.top) << c.sw << "x" << c.sh;
    EXPECT_EQ(p.width, c.w);
    EXPECT_EQ(p.height, c.h);
  }
}

TEST_F(WindowTest, UnitsStandInTheirContainersWithTheirStartState) {
  auto window = Build();
  window->show();
  QApplication::processEvents();
  units::TabControl& tabs = window->tabs("光驱选择夹");
  EXPECT_EQ(tabs.currentPage(), 0);
  EXPECT_TRUE(tabs.pageDisabled(1));
  EXPECT_TRUE(tabs.pageHidden(2));

  EXPECT_TRUE(window->list("平台列表框").visible());
  EXPECT_TRUE(window->button("关于我们").visible());
  EXPECT_FALSE(window->label("主板图片").visible());
  EXPECT_FALSE(window->edit("服务器地址框").visible());
  EXPECT_EQ(window->label("主板图片").widget()->mapTo(tabs.widget(), QPoint()), QPoint(589, 23));
  EXPECT_EQ(window->label("主板型号").widget()->mapTo(window->widget(), QPoint()), QPoint(59, 241));
  EXPECT_EQ(window->label("说明").caption(), "需要先挑选CPU平台之后，主板跟CPU选项页才可以挑选。"_gbk);
  EXPECT_EQ(window->edit("主板数量").content(), "1");
  EXPECT_TRUE(window->button("停用按钮").disabled());
  EXPECT_FALSE(window->label("隐藏标签").visible());
  EXPECT_TRUE(window->edit("合计").disabled());  // the look disables it; the template does not undo that

  // The common dialog is a unit of the window that draws nothing on it.
  EXPECT_EQ(window->dialog("通用对话框1").widget(), nullptr);
  EXPECT_FALSE(window->dialog("通用对话框1").visible());

  SetPageDisabled(tabs, 1, false);
  ASSERT_TRUE(tabs.openPage(1));
  EXPECT_TRUE(window->label("主板图片").visible());
  EXPECT_FALSE(window->list("平台列表框").visible());
}

TEST_F(WindowTest, CreatedIsRaisedOnceByShowWithEveryUnitThere) {
  int created = 0;
  std::unique_ptr<ui::Window> window;
  std::set<std::string> missing;
  window = Build({{"", EventKind::Created, [&] {
                     ++created;
                     EXPECT_TRUE(window->isOpen());
                     for (const UnitSpec& s : SmallTemplate().units)
                       if (!window->find(s.name)) missing.insert(s.name);
                   }}});
  EXPECT_EQ(created, 0);
  window->show();
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(missing.empty());
  window->close();
  window->show();
  EXPECT_EQ(created, 1);
}

TEST_F(WindowTest, ClosedIsRaisedWhenTheWindowCloses) {
  std::unique_ptr<ui::Window> window = Build({});
  int closed = 0;
  window->Closed = [&] { ++closed; };
  window->show();
  EXPECT_EQ(closed, 0);
  window->close();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(window->isOpen());
}

TEST_F(WindowTest, BindingsReachTheirUnits) {
  std::map<std::string, int> raised;
  auto count = [&](const char* name) { return [&raised, name] { ++raised[name]; }; };
  auto window = Build({
      {"复制渠道价", EventKind::Clicked, count("click")},
      {"主板型号", EventKind::DoubleClicked, count("double")},
      {"主板数量", EventKind::ContentChanged, count("content")},
      {"平台列表框", EventKind::CurrentRowChanged, count("row")},
  });
  window->show();
  window->button("复制渠道价").click();
  window->button("关于我们").click();  // unbound
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(window->label("主板型号").widget(), &dbl);
  window->edit("主板数量").setContent("2");
  window->list("平台列表框").clickRow(1);
  QApplication::processEvents();
  EXPECT_EQ(raised["click"], 1);
  EXPECT_EQ(raised["double"], 1);
  EXPECT_EQ(raised["content"], 1);
  EXPECT_EQ(raised["row"], 1);
}

TEST_F(WindowTest, TitleHoldsGbkAndShowsItConverted) {
  auto window = Build();
  EXPECT_EQ(window->title(), "");
  const Text title = "中关村装机报价"_gbk;
  window->setTitle(title);
  EXPECT_EQ(window->title(), title);
  EXPECT_EQ(window->widget()->windowTitle(), QString::fromUtf8("中关村装机报价"));
}

TEST_F(WindowTest, TitleBarShowsTheTitleAsWrittenAndNothingForAnEmptyOne) {
  auto window = Build();
  window->show();
  QWindow* handle = window->widget()->windowHandle();
  ASSERT_NE(handle, nullptr);
  // An empty title must not leave the window system to put the program's name there.
  EXPECT_EQ(handle->title(), QString(QChar(0x200B)));
  window->setTitle("报价[*]单"_gbk);
  EXPECT_EQ(handle->title(), QString::fromUtf8("报价[*]单"));
  window->setTitle(Text());
  EXPECT_EQ(handle->title(), QString(QChar(0x200B)));
}

TEST_F(WindowTest, SoftLookupFindsWhatTheWindowHoldsOrNothing) {
  auto window = Build();
  EXPECT_EQ(window->find("无此单元"), nullptr);
  EXPECT_NE(window->find("主板型号"), nullptr);
}

TEST_F(WindowTest, TabVisitsTheTabStopsInTabPositionOrderOnly) {
  auto window = Build();
  window->show();
  window->widget()->activateWindow();
  ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == window->widget(); }, kFocusLimit));
  QWidget* first = window->list("平台列表框").widget();
  QWidget* start = first->focusProxy() ? first->focusProxy() : first;
  start->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == start; }, kFocusLimit));

  auto unitOf = [&](QWidget* focused) -> std::string {
    for (const UnitSpec& s : SmallTemplate().units) {
      units::Unit* u = window->find(s.name);
      if (u && u->widget() && (u->widget() == focused || u->widget()->isAncestorOf(focused))) return s.name;
    }
    return "(not a unit)";
  };
  std::vector<std::string> visited;
  for (int i = 0; i < 6; ++i) {
    visited.push_back(unitOf(QApplication::focusWidget()));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
  }
  const std::vector<std::string> expected = {"平台列表框", "主板价格1", "cpu价格1",
                                             "散热器价格1", "音箱价格1", "平台列表框"};
  EXPECT_EQ(visited, expected);

  EXPECT_EQ(window->button("复制渠道价").widget()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(window->label("主板型号").widget()->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(window->edit("主板数量").widget()->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(window->edit("主板数量").widget()->focusPolicy() & Qt::ClickFocus);  // typed into after a click
  EXPECT_FALSE(window->edit("合计").widget()->focusPolicy() & Qt::ClickFocus);
}

TEST_F(WindowTest, ModalWindowTakesTheInputUntilItCloses) {
  auto main = Build();
  main->show();
  auto info = ui::BuildWindow(InfoLikeTemplate(), {}, "");
  info->setModal(true);
  info->show();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), info->widget());
  info->close();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(main->isOpen());
}

// A window loaded at run time: built anew at each load with the unit states
// held for it, brought to the front when loaded again while open, closed by
// DestroyUnit only after the handler that asked has returned.
TEST(LoadableWindowTest, LoadsAnewHoldsStatesAndClosesAfterTheHandler) {
  const ui::WindowTemplate t = InfoLikeTemplate({Unit("返回", UnitKind::Button, -1, {0, 0, 100, 30}, Look::ButtonLook),
                                                Unit("关于我们", UnitKind::Button, -1, {100, 0, 100, 30}, Look::ButtonLook)});
  ui::LoadableWindow w(t, "");
  int created = 0;
  bool disabledAtCreated = false;
  bool stillThereInHandler = false;
  w.setBindings({{"", EventKind::Created,
                  [&] {
                    ++created;
                    disabledAtCreated = w.loaded().button("关于我们").disabled();
                  }},
                 {"返回", EventKind::Clicked, [&] {
                    ui::DestroyUnit(w);
                    ui::DestroyUnit(w);  // asked twice, closed once
                    stillThereInHandler = w.window() && w.window()->isOpen() && w.closing();
                  }}});
  EXPECT_EQ(w.window(), nullptr);

  w.setDisabled("关于我们", true);  // held: the window is not loaded
  ASSERT_TRUE(ui::LoadWindow(w));
  ui::Window* first = w.window();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(disabledAtCreated);
  EXPECT_EQ(QApplication::activeModalWidget(), first->widget());
  w.setDisabled("关于我们", false);  // taken at once by the open window
  EXPECT_FALSE(first->button("关于我们").disabled());
  ASSERT_TRUE(ui::LoadWindow(w));  // open: only brought to the front
  EXPECT_EQ(w.window(), first);
  EXPECT_EQ(created, 1);

  first->button("返回").click();
  EXPECT_TRUE(stillThereInHandler);
  EXPECT_TRUE(w.closing());
  PumpUntil([&] { return w.window() == nullptr; }, 5s);
  EXPECT_EQ(w.window(), nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // Anew: the held state was used up by the last load.
  ASSERT_TRUE(ui::LoadWindow(w));
  EXPECT_EQ(created, 2);
  EXPECT_FALSE(disabledAtCreated);
  w.loaded().widget()->windowHandle()->close();  // the close box
  EXPECT_EQ(w.window(), nullptr);

  // With a parent and not modal: above its parent, which keeps its input.
  auto parent = ui::BuildWindow(t, {}, "");
  parent->show();
  ASSERT_TRUE(ui::LoadWindow(w, parent.get(), false));
  EXPECT_EQ(w.loaded().widget()->parentWidget(), parent->widget());
  EXPECT_TRUE(w.loaded().widget()->isWindow());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  parent.reset();  // the window goes with its parent
  EXPECT_EQ(w.window(), nullptr);
  ASSERT_TRUE(ui::LoadWindow(w));
  EXPECT_TRUE(w.loaded().isOpen());
}

// What a user does once the fatal message box is up: reads it (here: to
// standard error, for the parent of a death test to check) and clicks OK.
void CloseTheMessageBoxAsAUserWould() {
  auto* user = new QTimer(qApp);
  QObject::connect(user, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    const bool looks = box->windowTitle() == QString::fromUtf8("信息：") && box->icon() == QMessageBox::NoIcon &&
                       box->buttons().size() == 1 && box->button(QMessageBox::Ok) &&
                       box->windowModality() == Qt::ApplicationModal;
    std::fprintf(stderr, "the box %s: %s\n", looks ? "looks as the desk's boxes do" : "looks wrong",
                 box->text().toUtf8().constData());
    QWidget* ok = box->button(QMessageBox::Ok);
    const QPoint at = ok->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, ok->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, ok->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(ok, &press);
    QApplication::sendEvent(ok, &release);
  });
  user->start(20);
}

// A unit a handler addresses that the window does not hold (or of another
// kind) ends the program as the platform does: the message on standard
// error, then a message box; the program ends once the user has closed it.
TEST(FatalErrorDeathTest, AUnitThatCannotBeFoundEndsTheDeskWithAMessageBoxTheUserCloses) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // each child starts afresh, with its own application
  struct Case {
    std::function<void()> run;
    std::string says;
  };
  const Case cases[] = {
      {[] {
         auto window = ui::BuildWindow(SmallTemplate(), {}, "127.0.0.1:1");
         window->show();
         window->edit("没有这个框");
       },
       "holds no edit box named 没有这个框"},
      {[] { ui::BuildWindow(SmallTemplate(), {}, "")->button("主板型号"); },  // a label, not a button
       "holds no button named 主板型号"},
      {[] { ui::BuildWindow(SmallTemplate(), {{"无此按钮", EventKind::Clicked, [] {}}}, ""); },
       "holds no button named 无此按钮"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          CloseTheMessageBoxAsAUserWould();
          c.run();
        },
        testing::ExitedWithCode(kFatalExitCode),
        "quovra: window [^\n]+ " + c.says + "\n.*the box looks as the desk's boxes do: window [^\n]+ " + c.says);
  }
}

// --- web views -----------------------------------------------------------------

// A real HTTP server on 127.0.0.1 for the pages the web views open.
class PageServer {
 public:
  PageServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(server_.serverPort()); }
  void page(const std::string& path, const std::string& html) { pages_[path] = html; }
  std::set<std::string> requested;

 private:
  void answer(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffers_.erase(socket);
    const std::string path = line.size() > 1 ? line[1].toStdString() : "";
    requested.insert(path);
    const auto it = pages_.find(path);
    const std::string body = it == pages_.end() ? "<html><body>404</body></html>" : it->second;
    const std::string head = std::string(it == pages_.end() ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK") +
                             "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write((head + body).c_str(), static_cast<qint64>(head.size() + body.size()));
    socket->disconnectFromHost();
  }
  QTcpServer server_;
  std::map<std::string, std::string> pages_;
  std::map<QTcpSocket*, QByteArray> buffers_;
};

std::string ColourPage(const char* colour, const char* script = "") {
  return std::string("<html><head><title>t</title></head><body style='margin:0;background:") + colour +
         "'><script>" + script + "</script></body></html>";
}

// Whether a page of a shown web view under the window is still on its way.
bool Loading(const ui::Window& window) { return units::WebViewsUnder(window.widget()).loading; }

// No dialog of any kind is on screen (a script's alert, confirm or prompt).
bool NoDialogShown() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (qobject_cast<QDialog*>(top) && top->isVisible()) return false;
  return true;
}

TEST(WebViewTest, TwoViewsOpenTheirStartPagesQuietlyOnlyOnceShownAndShowInAScreenshot) {
  PageServer server;
  // Script dialogs and errors must never reach the user (nor block this
  // test); the page turns green only at the browser's medium text size.
  server.page("/zuk_001.htm",
              ColourPage("red", "alert('a'); confirm('c'); prompt('p'); console.log('x');"
                                "document.body.style.background ="
                                "  getComputedStyle(document.body).fontSize == '16px' ? 'rgb(0,200,0)' : 'red';"
                                "nosuch();"));
  server.page("/zuk_zuk.htm", ColourPage("rgb(0,0,230)"));
  server.page("/given.htm", ColourPage("rgb(230,0,0)"));

  ui::WindowTemplate t;
  t.name = "主窗口";
  t.outerWidth = 800;
  t.outerHeight = 580;
  UnitSpec one = Unit("超文本浏览框1", UnitKind::WebView, -1, {376, 27, 300, 160}, Look::WebViewLook);
  one.urlPath = "/zuk_001.htm";
  UnitSpec two = Unit("超文本浏览框2", UnitKind::WebView, -1, {506, 259, 280, 250}, Look::WebViewLook);
  two.urlPath = "/zuk_zuk.htm";
  UnitSpec none = Unit("超文本浏览框3", UnitKind::WebView, -1, {5, 259, 200, 200}, Look::WebViewLook);
  t.units = {one, two, none,
             TabStop(Unit("主板价格1", UnitKind::EditBox, -1, {453, 241, 48, 20}, Look::QuoteBox), 1),
             TabStop(Unit("cpu价格1", UnitKind::EditBox, -1, {453, 260, 48, 20}, Look::QuoteBox), 2)};
  auto window = ui::BuildWindow(t, {}, server.host());
  EXPECT_EQ(window->web("超文本浏览框1").url(), "http://" + server.host() + "/zuk_001.htm");
  EXPECT_EQ(window->web("超文本浏览框3").url(), "");
  // An address given before the window is shown waits for it, as the start
  // addresses do: nothing is asked of the server until then.
  window->web("超文本浏览框3").setUrl("http://" + server.host() + "/given.htm");
  testsupport::PumpFor(500ms);
  EXPECT_TRUE(server.requested.empty());

  window->show();
  const auto requested = [&] {
    for (const char* path : {"/zuk_001.htm", "/zuk_zuk.htm", "/given.htm"})
      if (server.requested.count(path) != 1) return false;
    return true;
  };
  ASSERT_TRUE(PumpUntil([&] { return requested() && !Loading(*window); }, kLoadLimit));
  EXPECT_TRUE(NoDialogShown()) << "a script dialog was shown";

  // Tab never stops inside a web view, also once its page has painted.
  QWidget* first = window->edit("主板价格1").widget();
  QWidget* second = window->edit("cpu价格1").widget();
  window->widget()->activateWindow();
  first->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == first; }, kFocusLimit));
  for (QWidget* expected : {second, first, second}) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
    EXPECT_EQ(QApplication::focusWidget(), expected);
  }

  QTemporaryDir dir;
  const std::string png = QDir(dir.path()).filePath("window.png").toStdString();
  EXPECT_FALSE(SaveWindowPng(*window, QDir(dir.path()).filePath("no/such/folder/window.png").toStdString()));
  ASSERT_TRUE(SaveWindowPng(*window, png));
  const QImage shot(QString::fromStdString(png));
  ASSERT_EQ(shot.size(), window->widget()->size());
  EXPECT_EQ(QColor(shot.pixel(376 + 150, 27 + 80)), QColor(0, 200, 0));
  EXPECT_EQ(QColor(shot.pixel(506 + 140, 259 + 125)), QColor(0, 0, 230));
  EXPECT_EQ(QColor(shot.pixel(5 + 100, 259 + 100)), QColor(230, 0, 0));

  // A GBK address goes out as UTF-8, percent-encoded.
  window->web("超文本浏览框3").setUrl("http://" + server.host() + "/中文.htm"_gbk);
  EXPECT_EQ(window->web("超文本浏览框3").url(), "http://" + server.host() + "/中文.htm"_gbk);
  EXPECT_TRUE(PumpUntil([&] { return server.requested.count("/%E4%B8%AD%E6%96%87.htm") == 1; }, kLoadLimit));
  window.reset();
  QApplication::processEvents();
}

// A window of the information window's size with one web view on `path`.
ui::WindowTemplate PageWindow(const char* path) {
  ui::WindowTemplate t;
  t.name = "信息窗口";
  t.outerWidth = 580;
  t.outerHeight = 450;
  UnitSpec view = Unit("超文本浏览框1", UnitKind::WebView, -1, {5, 35, 563, 357}, Look::WebViewLook);
  view.urlPath = path;
  t.units = {view};
  return t;
}

// A page that cannot be had leaves its window as it was: the view shows the
// browser's own error page, and the window's other units still work.
TEST(WebViewTest, AnUnreachableOrEmptyHostLeavesTheWindowWorking) {
  for (const Text& host : {Text("127.0.0.1:1"), Text()}) {
    SCOPED_TRACE("host \"" + host + "\"");
    ui::WindowTemplate t = PageWindow("/zuk_lx.htm");
    UnitSpec back = Unit("返回", UnitKind::Button, -1, {0, 0, 100, 30}, Look::ButtonLook);
    back.text = "返 回";
    t.units.push_back(back);
    t.units.push_back(Unit("备注", UnitKind::EditBox, -1, {100, 0, 100, 30}, Look::QuoteBox));
    int clicks = 0;
    auto window = ui::BuildWindow(t, {{"返回", EventKind::Clicked, [&] { ++clicks; }}}, host);
    EXPECT_EQ(window->web("超文本浏览框1").url(), "http://" + host + "/zuk_lx.htm");
    window->show();
    ASSERT_TRUE(PumpUntil([&] { return !Loading(*window); }, kLoadLimit));
    EXPECT_TRUE(NoDialogShown());
    window->button("返回").click();
    EXPECT_EQ(clicks, 1);
    window->edit("备注").typeText("12");
    EXPECT_EQ(window->edit("备注").content(), "12");
    EXPECT_TRUE(window->isOpen());
    window->web("超文本浏览框1").setUrl("");
    EXPECT_EQ(window->web("超文本浏览框1").url(), "");
  }

  // A window that goes while its view is still loading goes cleanly, and so
  // does one that goes before its view has an engine.
  for (bool engine : {true, false}) {
    auto brief = ui::BuildWindow(PageWindow("/stall/zuk_lx.htm"), {}, testsupport::TestHttpEnv().webHost());
    brief->show();
    if (engine) {
      QWidget* host = brief->web("超文本浏览框1").widget();
      ASSERT_TRUE(PumpUntil([&] { return host->findChild<QWidget*>() != nullptr; }, kLoadLimit));
    }
    QApplication::processEvents();
    brief.reset();
    QApplication::processEvents();
  }
}


// The names in the process's environment.
std::set<std::string> EnvironmentNames() {
  std::set<std::string> names;
  for (char** e = environ; *e; ++e) names.insert(std::string(*e, std::strcspn(*e, "=")));
  return names;
}

// Worker threads read the environment while the engine starts on the UI
// thread; a name the engine adds would make setenv move the table under them.
TEST(WebViewTest, TheEngineStartsWithoutAddingANameToTheEnvironment) {
  const std::set<std::string> before = EnvironmentNames();
  auto window = ui::BuildWindow(PageWindow("/zuk_lx.htm"), {}, "127.0.0.1:1");
  window->show();
  QWidget* host = window->web("超文本浏览框1").widget();
  ASSERT_TRUE(PumpUntil([&] { return host->findChild<QWidget*>() != nullptr && !Loading(*window); }, kLoadLimit));
  std::set<std::string> added;
  for (const std::string& name : EnvironmentNames())
    if (!before.count(name)) added.insert(name);
  EXPECT_TRUE(added.empty()) << "added by the engine: " << *added.begin();
  window.reset();
  QApplication::processEvents();
}

}  // namespace
