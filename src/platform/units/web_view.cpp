// 超文本浏览框. The unit's widget is a blank host that stands in its place from
// the moment the window is built; the browser engine behind it comes from
// the module of web_engine.h, which starts loading once the host's window
// has painted for the first time. So neither loading the engine nor its
// start-up holds back the window's first paint, and no page is opened before
// its window is on screen. Until then the host keeps the address it was
// given; from then on each address is opened as it is set.
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLibrary>
#include <QPalette>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/units/factory.h"
#include "platform/units/web_engine.h"

namespace units {
namespace {

// The module, loaded once for the process on a thread of its own (its
// libraries take longer to load than a whole window to show, and the UI
// thread has the start-up lists to fill meanwhile): first the module beside
// the program, then the one of the build. Without either the web views stay
// blank and say so once.
class EngineModule {
 public:
  // Starts the loading, once; UI thread.
  static void Load() {
    int idle = kIdle;
    if (!state_.compare_exchange_strong(idle, kLoading)) return;
    const QStringList candidates = {
        QCoreApplication::applicationDirPath() + QStringLiteral("/" QUOVRA_WEB_MODULE_NAME),
        QStringLiteral(QUOVRA_WEB_MODULE_PATH),
    };
    try {
      // Never destroyed: a thread still loading when the program ends by
      // _Exit must not terminate it. An orderly end waits for the loading,
      // so that the application does not come apart under it.
      loader_ = new std::thread([candidates] { Resolve(candidates); });
      qAddPostRoutine([] {
        if (loader_->joinable()) loader_->join();
      });
    } catch (const std::system_error&) {
      Resolve(candidates);  // no thread to spare: here, then
    }
  }
  // The factory once loaded, else null; `failed` when it never will be.
  static MakeWebEngineViewFn factory(bool& failed) {
    const int state = state_.load(std::memory_order_acquire);
    failed = state == kFailed;
    return state == kReady ? make_ : nullptr;
  }

 private:
  enum { kIdle, kLoading, kReady, kFailed };

  static void Resolve(const QStringList& candidates) {
    QString why = QStringLiteral("no ") + QStringLiteral(QUOVRA_WEB_MODULE_NAME);
    for (const QString& path : candidates) {
      if (!QFileInfo::exists(path)) continue;
      QLibrary module(path);
      module.setLoadHints(QLibrary::PreventUnloadHint);
      if (auto found = reinterpret_cast<MakeWebEngineViewFn>(module.resolve(kMakeWebEngineViewSymbol))) {
        make_ = found;
        state_.store(kReady, std::memory_order_release);
        return;
      }
      why = module.errorString();
    }
    std::fprintf(stderr, "quovra: the web views stay blank: %s\n", why.toLocal8Bit().constData());
    state_.store(kFailed, std::memory_order_release);
  }

  static inline std::atomic<int> state_{kIdle};
  static inline std::thread* loader_ = nullptr;
  static inline MakeWebEngineViewFn make_ = nullptr;  // published by state_
};

QUrl ToQUrl(const Text& url) {
  const QUrl target(DisplayText(url), QUrl::TolerantMode);
  return target.isEmpty() ? QUrl(QStringLiteral("about:blank")) : target;
}

class WebHost : public QWidget {
 public:
  explicit WebHost(QWidget* parent) : QWidget(parent), window_(parent->window()) {
    setFocusPolicy(Qt::NoFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);  // a browser's blank page
    setPalette(pal);
    setAutoFillBackground(true);
    window_->installEventFilter(this);
    // Until the module is there, the host looks for it now and then.
    waiting_.setInterval(kModulePollMs);
    QObject::connect(&waiting_, &QTimer::timeout, this, [this] { attach(); });
  }

  void open(const QUrl& url) {
    address_ = url;
    if (engine_) engine_->open(url);
  }

  // A page is on its way: the window is shown and the engine is yet to come,
  // or the engine loads a page.
  bool loading() const {
    if (engine_) return engine_->loading();
    return !failed_ && window_ && window_->isVisible();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The window's first paint is under way (it paints its client area
    // before its units); the module starts loading once that frame is out,
    // as the dynamic loader's lock would otherwise hold the paint up.
    if (watched == window_ && event->type() == QEvent::Paint) {
      window_->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        EngineModule::Load();
        waiting_.start();
      });
    }
    return false;
  }

  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (engine_) engine_->widget()->setGeometry(rect());
  }

 private:
  static constexpr int kModulePollMs = 10;

  void attach() {
    const MakeWebEngineViewFn make = EngineModule::factory(failed_);
    if (!make && !failed_) return;  // still loading
    waiting_.stop();
    if (!make) return;
    engine_ = make(this);
    engine_->open(address_);
  }

  QPointer<QWidget> window_;
  QTimer waiting_;
  WebEngineView* engine_ = nullptr;  // a child widget of this host: lives as long as it
  QUrl address_{QStringLiteral("about:blank")};
  bool failed_ = false;
};

}  // namespace

struct WebView::Impl {
  QPointer<WebHost> widget;
  Text url;
};

WebView::WebView(std::string name, std::unique_ptr<Impl> impl)
    : Unit(std::move(name), impl->widget), d(std::move(impl)) {}

WebView::~WebView() { delete d->widget.data(); }

Text WebView::url() const { return d->url; }

void WebView::setUrl(const Text& url) {
  d->url = url;
  if (d->widget) d->widget->open(ToQUrl(url));
}

std::unique_ptr<WebView> MakeWebView(const ui::UnitSpec& spec, QWidget* parent, const Text& webHost) {
  auto* w = new WebHost(parent);
  w->setGeometry(spec.place.left, spec.place.top, spec.place.width, spec.place.height);

  auto impl = std::make_unique<WebView::Impl>();
  impl->widget = w;
  auto view = std::make_unique<WebView>(spec.name, std::move(impl));
  if (!spec.urlPath.empty()) view->setUrl("http://" + webHost + text::FromUtf8(spec.urlPath));
  return view;
}

WebViewsState WebViewsUnder(const QWidget* top) {
  WebViewsState state;
  if (!top) return state;
  for (const QWidget* child : top->findChildren<QWidget*>()) {
    const auto* host = dynamic_cast<const WebHost*>(child);
    if (!host) continue;
    ++state.count;
    if (host->isVisible() && host->loading()) state.loading = true;
  }
  return state;
}

}  // namespace units
