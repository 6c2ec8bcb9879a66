#include "platform/app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

namespace {

void AppendChromiumFlag(const std::string& flag) {
  const char* current = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  std::string flags = current ? current : "";
  if ((" " + flags + " ").find(" " + flag + " ") != std::string::npos) return;
  if (!flags.empty()) flags += ' ';
  flags += flag;
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
}

}  // namespace

void PrepareApplication() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  AppendChromiumFlag("--disable-gpu");
  // The web views' engine joins the windows once they are shown. Drawn by
  // Qt Quick through OpenGL it would make Qt re-create a shown window's
  // native window (it vanishes and comes back); Qt Quick's software renderer
  // draws it with the rest of the window. Nothing then draws through OpenGL,
  // so the X platform loads no GL driver either, which would cost more at
  // start than a bare window takes to show (the GL context that QtWebEngine
  // asks for above stays an empty one).
  setenv("QT_QUICK_BACKEND", "software", 0);
  setenv("QT_XCB_GL_INTEGRATION", "none", 0);
  // The engine sets this Mesa option itself when it starts, on the UI
  // thread, while other threads may be reading the environment (the
  // catalogue client's connect looks up MYSQL_* variables, libraries being
  // loaded aside look up theirs). A name new to the environment makes setenv
  // move the whole table, and a getenv running meanwhile reads freed memory;
  // a name already there has its value replaced in place. So it is there
  // from now on, with the engine's own value, before any thread starts.
  setenv("force_s3tc_enable", "true", 0);
}

namespace {

bool ConnectUnix(const std::string& path, bool abstract) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;  // abstract names start with a NUL byte
  if (path.size() + offset >= sizeof(address.sun_path)) {
    close(fd);
    return false;
  }
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  close(fd);
  return ok;
}

// A TCP connection within two seconds (an X display on another host).
bool ConnectTcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t size = sizeof error;
      ok = poll(&p, 1, 2000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    close(fd);
  }
  freeaddrinfo(found);
  return ok;
}

// DISPLAY is [host]:number[.screen]; without a host (or "unix") it is the
// local socket /tmp/.X11-unix/X<number>, else TCP port 6000 + number.
bool XDisplayAnswers(const std::string& display) {
  const std::size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const std::string rest = display.substr(colon + 1);
  const std::string number = rest.substr(0, rest.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 5)
    return false;
  if (host.empty() || host == "unix") {
    const std::string path = "/tmp/.X11-unix/X" + number;
    return ConnectUnix(path, true) || ConnectUnix(path, false);
  }
  return ConnectTcp(host, 6000 + std::stoi(number));
}

bool WaylandAnswers(const std::string& name) {
  if (!name.empty() && name.front() == '/') return ConnectUnix(name, false);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && ConnectUnix(std::string(runtime) + "/" + name, false);
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

bool DisplayAvailable() {
  const std::string platform = Env("QT_QPA_PLATFORM");
  const std::string display = Env("DISPLAY");
  const std::string wayland = Env("WAYLAND_DISPLAY");
  const bool wantsX = platform.rfind("xcb", 0) == 0;
  const bool wantsWayland = platform.rfind("wayland", 0) == 0;
  if (!platform.empty() && !wantsX && !wantsWayland) return true;
  if (!wantsX && !wayland.empty() && WaylandAnswers(wayland)) return true;
  if (!wantsWayland && !display.empty() && XDisplayAnswers(display)) return true;
  return false;
}

namespace {

// Reading the font configuration takes milliseconds, and the first window
// needs it at once: read while the application object is made, it is ready
// by then. (Should Qt get there first, it reads it too, which is safe.)
void ReadFontConfigurationAside() {
  try {
    std::thread([] { FcInit(); }).detach();
  } catch (const std::system_error&) {
    // Qt reads it when it is needed.
  }
}

int g_signalPipe[2] = {-1, -1};

void OnCloseSignal(int) {
  const int saved = errno;
  const char byte = 1;
  (void)!write(g_signalPipe[1], &byte, 1);
  errno = saved;
}

// The handler only writes to a pipe; the event loop reads it and closes the
// windows. SA_RESETHAND gives a second signal its default effect.
void CloseWindowsOnSignals(QApplication& app) {
  if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
    char bytes[16];
    while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    QApplication::closeAllWindows();
  });
  struct sigaction action {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
}

}  // namespace

void RunApplication(int& argc, char** argv, const std::function<void()>& started) {
  ReadFontConfigurationAside();
  QApplication app(argc, argv);
  CloseWindowsOnSignals(app);
  if (started) started();
  EndProgram(app.exec());
}

void EndProgram(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

void FatalError(const std::string& message) {
  std::fprintf(stderr, "quovra: %s\n", message.c_str());
  std::fflush(stderr);
  // One box only: a second fault while the first box is up (a timer, a
  // worker's change) ends the program at once.
  static std::atomic<bool> ending{false};
  QCoreApplication* app = QCoreApplication::instance();
  const bool uiThread = app && QThread::currentThread() == app->thread();
  if (!ending.exchange(true) && uiThread && qobject_cast<QApplication*>(app)) {
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("信息："));
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
  }
  EndProgram(kFatalExitCode);
}

void RunLater(int ms, std::function<void()> task) {
  QTimer::singleShot(ms, QCoreApplication::instance(), std::move(task));
}
