// The browser engine of the web views, over QWebEngineView; built as the
// module libquovra_web.so (see web_engine.h). Pages of the shop are shown as
// they come: no script dialog, no console output and no certificate prompt
// ever reaches the user, and the view never takes the focus by itself when
// it navigates.
#include <QChildEvent>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/units/web_engine.h"

namespace {

class QuietPage : public QWebEnginePage {
 public:
  explicit QuietPage(QObject* parent) : QWebEnginePage(parent) {
    connect(this, &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });
  }

 protected:
  void javaScriptAlert(const QUrl&, const QString&) override {}
  bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
  bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

// The view renders through a child widget made when the page first paints;
// that child would otherwise become a Tab stop of the window.
class QuietView : public QWebEngineView, public units::WebEngineView {
 public:
  explicit QuietView(QWidget* host) : QWebEngineView(host) {
    setGeometry(host->rect());
    setFocusPolicy(Qt::ClickFocus);
    auto* page = new QuietPage(this);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // "Medium" text: the browser's default sizes, whatever the profile says.
    settings->setFontSize(QWebEngineSettings::DefaultFontSize, 16);
    settings->setFontSize(QWebEngineSettings::DefaultFixedFontSize, 13);
    setPage(page);
    setZoomFactor(1.0);
    connect(page, &QWebEnginePage::loadStarted, this, [this] { loading_ = true; });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool) { loading_ = false; });
  }

  QWidget* widget() override { return this; }
  void open(const QUrl& url) override {
    loading_ = true;  // until the page says it has finished
    setUrl(url);
  }
  bool loading() const override { return loading_; }

 protected:
  void childEvent(QChildEvent* event) override {
    QWebEngineView::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
      static_cast<QWidget*>(event->child())->setFocusPolicy(Qt::ClickFocus);
  }

 private:
  bool loading_ = false;
};

}  // namespace

extern "C" Q_DECL_EXPORT units::WebEngineView* quovra_make_web_engine_view(QWidget* host) {
  auto* view = new QuietView(host);
  view->show();
  return view;
}
