// Start-up as a person sees it, on a virtual display of its own (Xvfb):
//  - exec to the main window mapped: the real quovra binary against
//    bare_window, a bare Qt Widgets program built beside it that shows one
//    800 x 580 window; the median of alternating runs (goal: quovra within
//    1.5 times the bare program's time);
//  - for quovra also exec to its first paint (status bar and platform list
//    drawn), to the platform list filled from a local catalogue server, and
//    to both web views showing their start pages from a local shop site.
//
// The figures come from the display, as a person would see them: the map
// from the X server's MapNotify, the rest from the window's pixels, read
// every few milliseconds. A region counts as done at its last change, once
// it has changed after the first paint and then stayed as it is for
// kSettle. Nothing in the desk is instrumented.
//
//   startup_bench [--runs N] [--desk PATH]...
//     N alternating rounds after one warm-up round, 7 by default; PATH another
//     quovra binary to time (an earlier build, say) instead of this build's;
//     given more than once, each binary takes its turn in every round, so
//     that builds are compared on the same machine at the same time.
//
// Starts and stops its own Xvfb, catalogue server (scripts/catalogue-server.sh,
// the test catalogue) and shop site (scripts/site-server.sh, data/site).
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/catalogue_env.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kWidth = 800, kHeight = 580;
constexpr auto kMapLimit = 20s;      // a start that takes longer is a failure
constexpr auto kWatchLimit = 30s;    // the longest a quovra run is watched
constexpr auto kSettle = 1500ms;     // unchanged this long: the region is done
constexpr auto kPaintPoll = 1ms;
constexpr auto kRegionPoll = 8ms;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "startup_bench: %s\n", why.c_str());
  std::exit(1);
}

// ---- processes ----

struct SpawnOptions {
  std::vector<std::string> env;  // NAME=value added to (or replacing in) ours
  std::string output = "/dev/null";
  int passFd = -1;               // kept open in the child as fd 3
  bool ownGroup = false;         // the child leads a process group of its own
};

pid_t Spawn(const std::vector<std::string>& argv, const SpawnOptions& o = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    const bool replaced = std::any_of(o.env.begin(), o.env.end(),
                                      [&](const std::string& n) { return n.rfind(name + "=", 0) == 0; });
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), o.env.begin(), o.env.end());
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, o.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (o.passFd >= 0) posix_spawn_file_actions_adddup2(&actions, o.passFd, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (o.ownGroup) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
  }
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int RunToEnd(const std::vector<std::string>& argv, const std::string& log) {
  const pid_t pid = Spawn(argv, {.output = log});
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits up to `limit` for pid to end; false when it still runs.
bool Reap(pid_t pid, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
}

// Ends a child that leads its own group, and whatever it started.
void EndGroup(pid_t pid, Clock::duration grace) {
  if (pid <= 0) return;
  if (!Reap(pid, grace)) {
    kill(-pid, SIGKILL);
    Reap(pid, 5s);
  }
  kill(-pid, SIGKILL);  // helpers that outlived their parent
}

// ---- the display ----

class Display {
 public:
  // Starts Xvfb on a free display number and connects to it.
  void start(const std::string& log) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) Fail("pipe failed");
    server_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                    {.output = log, .passFd = fds[1], .ownGroup = true});
    close(fds[1]);
    if (server_ < 0) Fail("cannot start Xvfb (is it installed? scripts/deps.sh)");
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char ch = 0;
    while (poll(&p, 1, 10000) == 1 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    if (number.empty()) Fail("Xvfb did not report its display; see " + log);
    name_ = ":" + number;
    c_ = xcb_connect(name_.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) Fail("cannot connect to Xvfb at " + name_);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    protocols_ = Atom("WM_PROTOCOLS");
    deleteWindow_ = Atom("WM_DELETE_WINDOW");
    xcb_flush(c_);
  }

  void stop() {
    if (c_) xcb_disconnect(c_);
    c_ = nullptr;
    if (server_ > 0) {
      kill(server_, SIGTERM);
      EndGroup(server_, 5s);
    }
    server_ = -1;
  }

  const std::string& name() const { return name_; }

  // Drops the events of earlier runs.
  void drain() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) std::free(e);
  }

  // The first top-level window of kWidth x kHeight mapped before the
  // deadline, or 0; `at` is when its MapNotify arrived.
  xcb_window_t waitMapped(Clock::time_point deadline, Clock::time_point& at) {
    const int fd = xcb_get_file_descriptor(c_);
    while (Clock::now() < deadline) {
      xcb_generic_event_t* e = xcb_poll_for_event(c_);
      if (!e) {
        if (xcb_connection_has_error(c_)) Fail("lost the connection to Xvfb");
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 5);
        continue;
      }
      const Clock::time_point now = Clock::now();
      xcb_window_t mapped = 0;
      if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY) {
        const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
        if (!m->override_redirect) mapped = m->window;
      }
      std::free(e);
      if (mapped && hasSize(mapped)) {
        at = now;
        return mapped;
      }
    }
    return 0;
  }

  // The window's pixels in a rectangle as 32-bit BGRX words; empty when it
  // cannot be read (not viewable).
  std::vector<uint32_t> pixels(xcb_window_t w, int x, int y, int width, int height) {
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
        nullptr);
    std::vector<uint32_t> out;
    if (!r) return out;
    const int length = xcb_get_image_data_length(r);
    if (r->depth == 24 && length == width * height * 4) {
      out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
      std::memcpy(out.data(), xcb_get_image_data(r), static_cast<std::size_t>(length));
    }
    std::free(r);
    return out;
  }

  // Closes the window as its close box would.
  void askToClose(xcb_window_t w) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = protocols_;
    m.data.data32[0] = deleteWindow_;
    m.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(c_);
  }

 private:
  bool hasSize(xcb_window_t w) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
    const bool ok = g && g->width == kWidth && g->height == kHeight;
    std::free(g);
    return ok;
  }
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : 0;
    std::free(r);
    return atom;
  }

  pid_t server_ = -1;
  std::string name_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t protocols_ = 0, deleteWindow_ = 0;
};

// ---- what is watched on the main window ----

struct Rect {
  int x, y, width, height;
};

// Client-area places of the main window's template: the tab control at
// (5, 5) holds the platform list at (4, 27) and the first web view at
// (376, 27); the second web view and the status bar are on the window.
constexpr Rect kPlatformList{9, 32, 170, 160};
constexpr Rect kWebView1{381, 32, 300, 160};
constexpr Rect kWebView2{506, 259, 280, 250};
constexpr uint32_t kListGreen = 0x80E000;  // RGB (128, 224, 0), also the status bar's

uint64_t Hash(const std::vector<uint32_t>& pixels) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t p : pixels) h = (h ^ (p & 0xFFFFFF)) * 1099511628211ull;
  return h;
}

// One region's history: its content at the first paint, its last change.
struct Region {
  Rect rect;
  uint64_t painted = 0, last = 0;
  bool changed = false;  // since the first paint
  Clock::time_point lastChange;
};

struct DeskRun {
  double mappedMs = -1, paintedMs = -1, listMs = -1, webMs = -1;
  bool lostWindow = false;  // it could not be read once shown: unmapped or re-created
};

struct Figures {
  std::string desk, bare;  // desk: the one timed next
  std::string config;
  std::string log;
};

// A program started on the display, from its exec to its window mapped.
struct Started {
  pid_t pid;
  xcb_window_t window;
  Clock::time_point exec;
  double mappedMs;
};

Started Start(Display& x, const std::vector<std::string>& argv, const std::string& log) {
  x.drain();
  const Clock::time_point t0 = Clock::now();
  const pid_t pid = Spawn(argv, {.env = {"DISPLAY=" + x.name(), "QT_QPA_PLATFORM=xcb"}, .output = log, .ownGroup = true});
  if (pid < 0) Fail("cannot start " + argv[0]);
  Clock::time_point at;
  const xcb_window_t w = x.waitMapped(t0 + kMapLimit, at);
  if (!w) {
    EndGroup(pid, 0s);
    Fail(argv[0] + " showed no 800 x 580 window; see " + log);
  }
  return {pid, w, t0, Ms(at - t0)};
}

DeskRun RunDesk(Display& x, const Figures& f) {
  DeskRun run;
  const Started started = Start(x, {f.desk, "--config", f.config}, f.log);
  const xcb_window_t w = started.window;
  const Clock::time_point t0 = started.exec;
  run.mappedMs = started.mappedMs;

  const auto green = [&](int px, int py) {
    const std::vector<uint32_t> p = x.pixels(w, px, py, 1, 1);
    return !p.empty() && (p[0] & 0xFFFFFF) == kListGreen;
  };
  const Clock::time_point watchEnd = t0 + kWatchLimit;
  while (Clock::now() < watchEnd) {
    // The status bar along the bottom and the inside of the platform list.
    if (green(kWidth / 2, kHeight - 4) && green(kPlatformList.x + 85, kPlatformList.y + 100)) {
      run.paintedMs = Ms(Clock::now() - t0);
      break;
    }
    std::this_thread::sleep_for(kPaintPoll);
  }

  std::vector<Region> regions = {{kPlatformList}, {kWebView1}, {kWebView2}};
  for (Region& r : regions) {
    r.painted = r.last = Hash(x.pixels(w, r.rect.x, r.rect.y, r.rect.width, r.rect.height));
    r.lastChange = Clock::now();
  }
  while (run.paintedMs >= 0 && Clock::now() < watchEnd) {
    std::this_thread::sleep_for(kRegionPoll);
    bool settled = true;
    for (Region& r : regions) {
      const std::vector<uint32_t> pixels = x.pixels(w, r.rect.x, r.rect.y, r.rect.width, r.rect.height);
      if (pixels.empty()) run.lostWindow = true;
      const uint64_t h = Hash(pixels);
      const Clock::time_point now = Clock::now();
      if (h != r.last) {
        r.last = h;
        r.lastChange = now;
        r.changed = r.changed || h != r.painted;
      }
      settled = settled && r.changed && now - r.lastChange >= kSettle;
    }
    if (settled) {
      run.listMs = Ms(regions[0].lastChange - t0);
      run.webMs = Ms(std::max(regions[1].lastChange, regions[2].lastChange) - t0);
      break;
    }
  }
  x.askToClose(w);
  EndGroup(started.pid, 10s);
  return run;
}

double RunBare(Display& x, const Figures& f) {
  const Started started = Start(x, {f.bare}, f.log);
  x.askToClose(started.window);
  EndGroup(started.pid, 5s);
  return started.mappedMs;
}

struct Series {
  std::vector<double> values;
  void add(double v) {
    if (v >= 0) values.push_back(v);
  }
  double median() const {
    if (values.empty()) return -1;
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  std::string range() const {
    if (values.empty()) return "no figure";
    char text[64];
    std::snprintf(text, sizeof text, "%.1f to %.1f", *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    return text;
  }
};

// ---- the servers ----

std::string g_work;
Display g_display;
bool g_catalogueStarted = false, g_siteStarted = false;

void CleanUp() {
  g_display.stop();
  if (g_siteStarted) RunToEnd({QUOVRA_SOURCE_DIR "/scripts/site-server.sh", "stop", g_work + "/site"}, "/dev/null");
  if (g_catalogueStarted)
    RunToEnd({QUOVRA_SOURCE_DIR "/scripts/catalogue-server.sh", "stop", g_work + "/server"}, "/dev/null");
  if (!g_work.empty()) RunToEnd({"rm", "-rf", g_work}, "/dev/null");
}

void OnSignal(int) {
  CleanUp();
  std::_Exit(130);
}

std::string ReadKey(const std::string& file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return {};
}

// Starts the catalogue and the site; answers the desk's configuration file.
std::string StartServers() {
  const std::string log = g_work + "/servers.log";
  g_catalogueStarted = true;
  if (RunToEnd({QUOVRA_SOURCE_DIR "/scripts/catalogue-server.sh", "start", g_work + "/server",
                QUOVRA_SOURCE_DIR "/tests/fixtures/test-catalogue.sql"},
               log) != 0)
    Fail("scripts/catalogue-server.sh start failed; see " + log);
  const testsupport::CatalogueEnv db = testsupport::ReadCatalogueEnv(g_work + "/server/env");
  if (!db.ok) Fail(db.error);
  g_siteStarted = true;
  if (RunToEnd({QUOVRA_SOURCE_DIR "/scripts/site-server.sh", "start", g_work + "/site", QUOVRA_SOURCE_DIR "/data/site"},
               log) != 0)
    Fail("scripts/site-server.sh start failed; see " + log);
  const std::string sitePort = ReadKey(g_work + "/site/env", "PORT");

  const std::string config = g_work + "/quovra.ini";
  const mode_t old = umask(077);
  std::ofstream(config) << "[server]\nhost = " << db.host << "\nport = " << db.port << "\nuser = " << db.user
                        << "\npassword = \"" << db.password << "\"\n[desk]\nweb_host = 127.0.0.1:" << sitePort
                        << "\n";
  umask(old);
  return config;
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = 7;
  std::vector<std::string> desks;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      pairs = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--desk") == 0 && i + 1 < argc) {
      desks.push_back(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: startup_bench [--runs N] [--desk PATH]...\n");
      return 2;
    }
  }
  if (pairs < 1 || pairs > 100) Fail("--runs takes 1 to 100");
  if (desks.empty()) desks.push_back(QUOVRA_BINARY);

  char work[] = "/tmp/quovra-startup-XXXXXX";
  if (!mkdtemp(work)) Fail("cannot make a temporary folder");
  g_work = work;
  std::atexit(CleanUp);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  Figures f{.desk = desks[0], .bare = BARE_WINDOW_BINARY, .config = StartServers(), .log = g_work + "/runs.log"};
  g_display.start(g_work + "/xvfb.log");

  // One round to warm the caches (libraries, fonts), then the counted rounds,
  // alternating so that every program sees the same machine.
  struct DeskSeries {
    Series mapped, painted, list, web;
    int lost = 0;
  };
  std::vector<DeskSeries> series(desks.size());
  Series bareMapped;
  for (int i = -1; i < pairs; ++i) {
    for (std::size_t d = 0; d < desks.size(); ++d) {
      f.desk = desks[d];
      const DeskRun run = RunDesk(g_display, f);
      if (i < 0) continue;
      DeskSeries& s = series[d];
      s.lost += run.lostWindow ? 1 : 0;
      s.mapped.add(run.mappedMs);
      s.painted.add(run.paintedMs);
      s.list.add(run.listMs);
      s.web.add(run.webMs);
    }
    const double bareMs = RunBare(g_display, f);
    if (i >= 0) bareMapped.add(bareMs);
  }

  const double bare = bareMapped.median();
  std::printf("start-up under Xvfb, median of %d alternating runs (range in brackets):\n", pairs);
  std::printf("  bare Qt window, exec to window mapped: %.1f ms (%s)\n", bare, bareMapped.range().c_str());
  for (std::size_t d = 0; d < desks.size(); ++d) {
    const DeskSeries& s = series[d];
    const double mapped = s.mapped.median(), ratio = mapped / bare;
    if (desks.size() > 1) std::printf("%s:\n", desks[d].c_str());
    std::printf("  exec to main window mapped: quovra %.1f ms (%s)\n", mapped, s.mapped.range().c_str());
    std::printf("  ratio %.2f  [goal <= 1.5: %s]\n", ratio, ratio <= 1.5 ? "met" : "NOT met");
    std::printf("  quovra, exec to first paint (status bar and platform list drawn): %.1f ms (%s)\n",
                s.painted.median(), s.painted.range().c_str());
    std::printf("  quovra, exec to platform list filled from a local catalogue server: %.1f ms (%s)\n",
                s.list.median(), s.list.range().c_str());
    std::printf("  quovra, exec to both web views showing their start pages: %.1f ms (%s)\n", s.web.median(),
                s.web.range().c_str());
    if (s.lost > 0) std::printf("  the main window vanished after it was shown in %d of %d runs\n", s.lost, pairs);
  }
  return 0;
}
