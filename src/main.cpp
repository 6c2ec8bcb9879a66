// quovra: the price-quotation desk.
//
//   quovra [--config FILE] [--screenshot DIR [--screenshot-delay MS]]
//
// --screenshot writes DIR/main-window.png and DIR/info-window.png once the
// main window has been shown for a while, then ends the program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "desk/settings.h"
#include "info/pages.h"
#include "platform/app.h"
#include "platform/loadable_window.h"
#include "platform/screenshot.h"
#include "platform/template.h"
#include "ui/desk_app.h"

namespace {

struct Options {
  bool help = false;
  std::string screenshotDir;  // empty = no screenshots
  int screenshotDelayMs = 3000;
};

constexpr const char* kUsage =
    "usage: quovra [--config FILE] [--screenshot DIR [--screenshot-delay MS]]\n";

// The options of our own; --config is taken by desk::ConfigPath and Qt's
// single-dash options by QApplication. Answers an error message, or empty.
std::string ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--config") {
      std::string ignored;
      if (!value(ignored)) return "--config needs a file name";
    } else if (arg.rfind("--config=", 0) == 0) {
      // taken by desk::ConfigPath
    } else if (arg == "--screenshot") {
      if (!value(o.screenshotDir) || o.screenshotDir.empty()) return "--screenshot needs a folder";
    } else if (arg == "--screenshot-delay") {
      std::string ms;
      if (!value(ms)) return "--screenshot-delay needs a number of milliseconds";
      char* end = nullptr;
      const long n = std::strtol(ms.c_str(), &end, 10);
      if (ms.empty() || *end != '\0' || n < 0 || n > 600000) {
        return "--screenshot-delay needs a number of milliseconds from 0 to 600000, not \"" + ms + "\"";
      }
      o.screenshotDelayMs = static_cast<int>(n);
    } else if (arg.rfind("--", 0) == 0) {
      return "unknown option " + arg;
    }
  }
  return {};
}

bool Save(const ui::Window& window, const std::filesystem::path& file) {
  if (SaveWindowPng(window, file.string())) return true;
  std::fprintf(stderr, "quovra: cannot write %s\n", file.string().c_str());
  return false;
}

// Main window first; then the information window, opened on the about-us
// page as the desk's button opens it, once its page has been drawn.
void TakeScreenshots(const ui::DeskApp& desk, const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "quovra: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    EndProgram(1);
  }
  if (!Save(desk.window(), dir / "main-window.png")) EndProgram(1);
  ui::LoadableWindow& info = desk.infoWindow();
  info::OpenInfoPage(info, info::kInfoPages[0]);
  RunLater(1000, [&info, dir] {
    const bool ok = info.window() && Save(*info.window(), dir / "info-window.png");
    EndProgram(ok ? 0 : 1);
  });
}

}  // namespace

int main(int argc, char** argv) {
  PrepareApplication();

  Options options;
  if (const std::string error = ParseOptions(argc, argv, options); !error.empty()) {
    std::fprintf(stderr, "quovra: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }

  const desk::ConfigLocation where = desk::ConfigPath(argc, argv);
  const desk::ConfigResult config = desk::LoadConfig(where.path, where.named);
  if (!config.ok) {
    std::fprintf(stderr, "quovra: %s\n", config.error.c_str());
    return 2;
  }
  // Without a display Qt's platform plugin would abort; say so plainly instead.
  if (!DisplayAvailable()) {
    std::fputs("quovra: no display found (set DISPLAY, or run under xvfb-run)\n", stderr);
    return 1;
  }

  std::unique_ptr<ui::DeskApp> desk;
  RunApplication(argc, argv, [&] {
    desk = std::make_unique<ui::DeskApp>(config.settings);
    desk->show();
    if (!options.screenshotDir.empty()) {
      const std::filesystem::path dir = options.screenshotDir;
      RunLater(options.screenshotDelayMs, [&desk, dir] { TakeScreenshots(*desk, dir); });
    }
  });
}
