// 超文本浏览框 over QWebEngineView. Pages of the shop are shown as they come:
// no script dialog, no console output and no certificate prompt ever reaches
// the user, and the view never takes the focus by itself when it navigates.
#include <QChildEvent>
#include <QPointer>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/units/factory.h"

namespace units {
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
class QuietView : public QWebEngineView {
 public:
  using QWebEngineView::QWebEngineView;

 protected:
  void childEvent(QChildEvent* event) override {
    QWebEngineView::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
      static_cast<QWidget*>(event->child())->setFocusPolicy(Qt::ClickFocus);
  }
};

QUrl ToQUrl(const Text& url) { return QUrl(DisplayText(url), QUrl::TolerantMode); }

}  // namespace

struct WebView::Impl {
  QPointer<QuietView> widget;
  Text url;
};

WebView::WebView(std::string name, std::unique_ptr<Impl> impl)
    : Unit(std::move(name), impl->widget), d(std::move(impl)) {}

WebView::~WebView() { delete d->widget.data(); }

Text WebView::url() const { return d->url; }

void WebView::setUrl(const Text& url) {
  d->url = url;
  if (!d->widget) return;
  const QUrl target = ToQUrl(url);
  if (target.isEmpty())
    d->widget->setUrl(QUrl(QStringLiteral("about:blank")));
  else
    d->widget->setUrl(target);
}

std::unique_ptr<WebView> MakeWebView(const ui::UnitSpec& spec, QWidget* parent, const Text& webHost) {
  auto* w = new QuietView(parent);
  w->setGeometry(spec.place.left, spec.place.top, spec.place.width, spec.place.height);
  w->setFocusPolicy(Qt::ClickFocus);
  auto* page = new QuietPage(w);
  QWebEngineSettings* settings = page->settings();
  settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setFontSize(QWebEngineSettings::DefaultFontSize, 16);  // "medium"
  w->setPage(page);

  auto impl = std::make_unique<WebView::Impl>();
  impl->widget = w;
  auto view = std::make_unique<WebView>(spec.name, std::move(impl));
  if (!spec.urlPath.empty()) view->setUrl("http://" + webHost + text::FromUtf8(spec.urlPath));
  return view;
}

}  // namespace units
