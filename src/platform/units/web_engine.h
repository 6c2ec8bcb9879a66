#pragma once
// The browser engine behind a web view. It lives in a module of its own
// (libquovra_web.so, web_engine_module.cpp), so that the program starts and
// shows its windows without loading the engine's libraries: web_view.cpp
// loads the module once a window with a web view has painted.
class QUrl;
class QWidget;

namespace units {

class WebEngineView {
 public:
  // The engine's widget, a child of the host it was made for; deleting the
  // host deletes it, and this object with it.
  virtual QWidget* widget() = 0;
  virtual void open(const QUrl& url) = 0;  // about:blank for none
  virtual bool loading() const = 0;        // a page is on its way

 protected:
  ~WebEngineView() = default;
};

// The module's one entry point: makes an engine view inside `host`, filling
// it, with the web view look (medium text size, no script dialogs).
using MakeWebEngineViewFn = WebEngineView* (*)(QWidget* host);
inline constexpr const char* kMakeWebEngineViewSymbol = "quovra_make_web_engine_view";

}  // namespace units
