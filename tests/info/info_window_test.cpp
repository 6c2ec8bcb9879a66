// The information window as the seller uses it: opened from the main window
// on one of the shop's three pages, switched between them, closed by 返回 or
// by its close box, and in between the only window that takes input. Against
// the shop site of the tests' HTTP server, through a real desk.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "desk/main_units.h"
#include "info/pages.h"
#include "platform/loadable_window.h"
#include "support/http_env.h"
#include "support/test_support.h"
#include "ui/desk_app.h"
#include "ui/quiet_settings.h"

namespace {

using namespace std::chrono_literals;
using testsupport::PumpFor;
using testsupport::PumpUntil;

constexpr std::chrono::milliseconds kPageLimit = 20s;

// The three pages: the button that opens each (named alike in both windows),
// its address on the web host and the title of the sample site's page.
struct Page {
  const char* button;
  const char* path;
  const char* title;
};
constexpr Page kAboutUs{"关于我们", "/zuk_lx.htm", "关于我们 · 示例电脑城"};
constexpr Page kOffers{"优惠信息", "/zuk_yh.htm", "优惠信息 · 示例电脑城"};
constexpr Page kNotice{"最新通知", "/zuk_tz.htm", "最新通知 · 示例电脑城"};
constexpr Page kPages[] = {kAboutUs, kOffers, kNotice};

// The browser inside a web view unit (the unit's widget, or within it).
QWebEngineView* Engine(units::WebView& view) {
  QWidget* w = view.widget();
  if (auto* engine = qobject_cast<QWebEngineView*>(w)) return engine;
  return w ? w->findChild<QWebEngineView*>() : nullptr;
}

// A left click as the window system delivers it, through the unit's window:
// a window that a modal one keeps from input never sees it.
void RealClick(ui::Window& window, units::Unit& unit) {
  QWidget* top = window.widget();
  QWidget* w = unit.widget();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, w->rect().center()));
}

// A key as the window system delivers it to a window.
void RealKey(ui::Window& window, char key) { QTest::keyClick(window.widget()->windowHandle(), key); }

class InfoWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::TestHttpEnv().ok) << testsupport::TestHttpEnv().error;
    open(testsupport::TestHttpEnv().webHost());
  }
  void TearDown() override { desk_.reset(); }

  // A desk whose catalogue is nowhere (its loads fail at once) and whose
  // pages come from `webHost`.
  void open(const Text& webHost) {
    desk::DeskSettings s = uitest::QuietSettings();
    s.webHost = webHost;
    s.statusText = desk::WelcomeLine("0755-8888 6666", "0755-8888 6667", webHost);
    desk_.reset();
    desk_ = std::make_unique<ui::DeskApp>(s);
    desk_->show();
    webHost_ = webHost;
  }

  ui::Window& main() const { return desk_->window(); }
  ui::LoadableWindow& info() const { return desk_->infoWindow(); }
  ui::Window& shown() const { return info().loaded(); }
  units::WebView& view() const { return shown().web("超文本浏览框1"); }
  Text address(const Page& p) const { return "http://" + webHost_ + p.path; }

  // Exactly the button of `p` is disabled, in the information window.
  void expectCurrent(const Page& p) const {
    for (const Page& other : kPages)
      EXPECT_EQ(shown().button(other.button).disabled(), std::string(other.button) == p.button) << other.button;
    EXPECT_FALSE(shown().button("返回").disabled());
  }

  // The view has asked for `p` and the page has arrived (its GBK title read).
  void expectPageShown(const Page& p) const {
    EXPECT_EQ(view().url(), address(p));
    QWebEngineView* engine = nullptr;
    const QString title = QString::fromUtf8(p.title);
    EXPECT_TRUE(PumpUntil([&] { return (engine = Engine(view())) && engine->title() == title; }, kPageLimit))
        << p.path << " did not arrive; the view shows " << (engine ? engine->title().toStdString() : "nothing");
    if (engine) {
      EXPECT_EQ(engine->url(), QUrl(QString::fromStdString(address(p))));
    }
  }

  bool closesWithin(std::chrono::milliseconds limit) const {
    return PumpUntil([&] { return info().window() == nullptr; }, limit);
  }

  std::unique_ptr<ui::DeskApp> desk_;
  Text webHost_;
};

TEST_F(InfoWindow, EachMainButtonOpensItsPageInAModalWindowOfItsOwn) {
  for (const Page& p : kPages) {
    SCOPED_TRACE(p.button);
    main().button(p.button).click();
    ASSERT_NE(info().window(), nullptr);
    QWidget* top = shown().widget();
    EXPECT_TRUE(shown().isOpen());
    EXPECT_EQ(QApplication::activeModalWidget(), top);
    EXPECT_EQ(desk::g_infoPageUrl, address(p));
    expectCurrent(p);
    // The main window's title and status text, as start-up set them.
    EXPECT_EQ(shown().title(), main().title());
    EXPECT_FALSE(shown().title().empty());
    EXPECT_EQ(shown().statusBar("状态条").text(0), desk_->units().statusBar->text(0));
    EXPECT_FALSE(shown().statusBar("状态条").text(0).empty());
    // 580 x 450 with its frame, fixed, centred, a close box and no other.
    EXPECT_EQ(top->frameGeometry().size(), QSize(580, 450));
    EXPECT_EQ(top->minimumSize(), top->maximumSize());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const ui::Place place = ui::CentredPlace(screen.width(), screen.height(), 580, 450);
    EXPECT_EQ(top->frameGeometry().topLeft(), screen.topLeft() + QPoint(place.left, place.top));
    EXPECT_TRUE(top->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(top->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    expectPageShown(p);
    // Still the only window that takes input once its page has been drawn.
    PumpFor(200ms);
    EXPECT_EQ(QApplication::activeModalWidget(), top);

    RealClick(shown(), shown().button("返回"));
    ASSERT_TRUE(closesWithin(5s));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST_F(InfoWindow, APageButtonMovesThePageAndTheDisabledState) {
  main().button("优惠信息").click();
  expectPageShown(kOffers);
  RealClick(shown(), shown().button("关于我们"));
  expectCurrent(kAboutUs);
  expectPageShown(kAboutUs);
  RealClick(shown(), shown().button("最新通知"));
  expectCurrent(kNotice);
  expectPageShown(kNotice);
  // A click on the disabled button changes nothing.
  RealClick(shown(), shown().button("最新通知"));
  expectCurrent(kNotice);
  EXPECT_EQ(view().url(), address(kNotice));
  // The address chosen in the main window stays as it was.
  EXPECT_EQ(desk::g_infoPageUrl, address(kOffers));
}

// While the window is open a click on a page button of the main window and a
// key for its focused retail-price box reach nothing; once the window has
// closed, by either way, the same click and key work.
TEST_F(InfoWindow, ReturnAndTheCloseBoxBothCloseItAndGiveTheMainWindowItsInputBack) {
  const struct {
    const char* way;
    void (*close)(ui::Window& info);
  } ways[] = {
      {"返回", [](ui::Window& w) { RealClick(w, w.button("返回")); }},
      // What the close box sends: the window system's close request for the window.
      {"close box", [](ui::Window& w) { w.widget()->windowHandle()->close(); }},
  };
  units::EditBox& retail = *desk_->units().categories[desk::kZb].retail;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    retail.setContent("");
    retail.widget()->setFocus(Qt::OtherFocusReason);
    main().button("关于我们").click();
    ASSERT_NE(info().window(), nullptr);
    expectPageShown(kAboutUs);
    PumpFor(200ms);  // drawn, too

    RealClick(main(), main().button("最新通知"));
    RealKey(main(), '7');
    QApplication::processEvents();
    EXPECT_EQ(desk::g_infoPageUrl, address(kAboutUs)) << "a click reached the main window";
    expectCurrent(kAboutUs);
    EXPECT_EQ(retail.content(), "") << "a key reached the main window";

    way.close(shown());
    ASSERT_TRUE(closesWithin(5s));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    RealKey(main(), '7');
    EXPECT_EQ(retail.content(), "7");
    RealClick(main(), main().button("最新通知"));
    ASSERT_NE(info().window(), nullptr) << "the main window's button does not open the window again";
    expectCurrent(kNotice);
    info::CloseInfoWindow(info());
    ASSERT_TRUE(closesWithin(5s));
  }
}

TEST_F(InfoWindow, EveryLoadBuildsANewWindowThatStartsBlank) {
  main().button("优惠信息").click();
  expectPageShown(kOffers);
  RealClick(shown(), shown().button("返回"));
  ASSERT_TRUE(closesWithin(5s));

  // Nothing of the last window: no page of it in the view, its button states gone.
  main().button("最新通知").click();
  ASSERT_NE(info().window(), nullptr);
  expectCurrent(kNotice);
  if (QWebEngineView* engine = Engine(view())) {
    EXPECT_NE(engine->title(), QString::fromUtf8(kOffers.title));
    EXPECT_LE(engine->history()->count(), 1);
  }
  expectPageShown(kNotice);
  ASSERT_EQ(Engine(view())->history()->count(), 1);
  EXPECT_EQ(Engine(view())->history()->itemAt(0).url(), QUrl(QString::fromStdString(address(kNotice))));

  // A load asked for while the closing is pending completes the closing
  // first; the closing then leaves the new window alone.
  ui::Window* closing = &shown();
  shown().button("返回").click();
  EXPECT_TRUE(info().closing());
  main().button("关于我们").click();
  ASSERT_NE(info().window(), nullptr);
  EXPECT_NE(info().window(), closing);
  EXPECT_FALSE(info().closing());
  EXPECT_EQ(QApplication::activeModalWidget(), shown().widget());
  PumpFor(50ms);
  ASSERT_NE(info().window(), nullptr);
  EXPECT_TRUE(shown().isOpen());
  expectCurrent(kAboutUs);
  expectPageShown(kAboutUs);
}

TEST_F(InfoWindow, AnUnreachableWebHostLeavesTheWindowAndItsButtonsWorking) {
  open("127.0.0.1:1");
  main().button("优惠信息").click();
  ASSERT_NE(info().window(), nullptr);
  EXPECT_EQ(view().url(), "http://127.0.0.1:1/zuk_yh.htm");
  EXPECT_EQ(shown().statusBar("状态条").text(0), desk_->units().statusBar->text(0));
  EXPECT_EQ(shown().title(), main().title());
  // The browser gives up on the host; no page of the shop is shown.
  ASSERT_TRUE(PumpUntil([&] { return Engine(view()) && !Engine(view())->page()->isLoading(); }, kPageLimit));
  PumpFor(200ms);
  for (const Page& p : kPages) EXPECT_NE(Engine(view())->title(), QString::fromUtf8(p.title));

  RealClick(shown(), shown().button("关于我们"));
  expectCurrent(kAboutUs);
  EXPECT_EQ(view().url(), "http://127.0.0.1:1/zuk_lx.htm");
  RealClick(shown(), shown().button("返回"));
  ASSERT_TRUE(closesWithin(5s));
  main().button("最新通知").click();
  ASSERT_NE(info().window(), nullptr);
  expectCurrent(kNotice);
}

}  // namespace
