// Choosing a part in the real main window, with its picture on a picture
// server of the benchmark's own on 127.0.0.1 (bench/loopback_server.h):
//  - the UI-thread time of one choice of a part with a 200 KB JPEG, beside a
//    bare libcurl fetch of the same picture in the same run (goal: the
//    handler adds less than 2 ms to the fetch);
//  - the longest UI-thread stall across such choices (goal: under 16 ms);
//  - resident memory after the first choice and after 200 choices across
//    the twelve categories (goal: within 5 MB of each other).
// The part lists are filled the way a load leaves them; no catalogue is
// needed for these figures.
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bare_fetch.h"
#include "bench_site.h"  // NoiseJpeg
#include "loopback_server.h"
#include "desk/categories.h"
#include "platform/units/units.h"
#include "stall_meter.h"
#include "support/pump.h"
#include "ui/desk_app.h"
#include "ui/quiet_settings.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kPictureBytes = 200 * 1024;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Resident set size of this process, in MB.
double ResidentMb() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A shown desk whose web host is the bench site, with every part list
// holding `rows` parts whose pictures the site serves.
class Desk {
 public:
  Desk(const Text& webHost, int rows) {
    desk::DeskSettings settings = uitest::QuietSettings();
    settings.webHost = webHost;
    app_ = std::make_unique<ui::DeskApp>(settings);
    app_->show();
    for (int i = 0; i < desk::kCategoryCount; ++i) {
      const desk::PartCategory& c = m().categories[i];
      std::vector<units::Row> parts;
      for (int r = 0; r < rows; ++r) {
        parts.push_back({std::to_string(100 + r), std::string(c.info->code) + " 型号 "_gbk + std::to_string(r),
                         "3年"_gbk, PictureName(r), "a", "a"});
      }
      c.partList->replaceRows(std::move(parts));
      // Pages open as their loads would open them.
      units::SetPageDisabled(*m().tabs, c.info->page, false);
    }
    // The web engine loads after the first paint and then takes the UI
    // thread for a while to make its views: that is start-up, not a figure
    // of part choices, so it is over before any is taken.
    for (const char* view : {"超文本浏览框1", "超文本浏览框2"}) {
      QWidget* host = app_->window().web(view).widget();
      testsupport::PumpUntil([host] { return host->findChild<QWidget*>() != nullptr; }, 20s);
    }
    testsupport::PumpFor(300ms);
  }
  const desk::MainUnits& m() const { return app_->units(); }

  static Text PictureName(int r) { return "bench_" + std::to_string(r % 2) + ".jpg"; }

  // One choice as a seller makes it; the UI-thread time it took.
  double choose(int category, int rowIndex) const {
    const desk::PartCategory& c = m().categories[category];
    m().tabs->openPage(c.info->page);
    const auto t0 = Clock::now();
    c.partList->clickRow(rowIndex);
    return Ms(Clock::now() - t0);
  }

 private:
  std::unique_ptr<ui::DeskApp> app_;
};

// Every picture is the same 200 KB JPEG.
struct Site {
  std::string jpeg = bench::NoiseJpeg(kPictureBytes);
  bench::LoopbackServer server{jpeg};
  bool ok = server.ok() && !jpeg.empty();
  Text pictureUrl(const Text& name) const { return "http://" + server.webHost() + "/tp/" + name; }
};

void BM_PartChoiceBesideBareFetch(benchmark::State& state) {
  Site s;
  if (!s.ok) return state.SkipWithError("the bench site could not serve the picture");
  Desk desk(s.server.webHost(), 2);
  const Text url = s.pictureUrl(Desk::PictureName(0));
  if (bench::BareCurlFetch(url) != s.jpeg) return state.SkipWithError("the site did not serve the picture");
  desk.choose(desk::kXk, 0);  // first use of the decoders falls outside the figures
  std::vector<double> choice, fetch;
  bench::StallMeter meter;
  double worstStall = 0;
  int n = 0;
  for (auto _ : state) {
    const double bare = Ms([&] {
      const auto t0 = Clock::now();
      benchmark::DoNotOptimize(bench::BareCurlFetch(url));
      return Clock::now() - t0;
    }());
    meter.start();
    const double chosen = desk.choose(desk::kXk, ++n % 2);
    testsupport::PumpFor(2ms);  // the repaint of what the choice changed
    worstStall = std::max(worstStall, meter.stopMs());
    state.SetIterationTime(chosen / 1000);
    choice.push_back(chosen);
    fetch.push_back(bare);
  }
  const double c = Median(choice), f = Median(fetch);
  state.counters["choice_ms"] = c;
  state.counters["bare_fetch_ms"] = f;
  std::printf("part choice with a %zu-byte JPEG: %.2f ms on the UI thread, bare libcurl fetch %.2f ms, "
              "handler adds %.2f ms (ratio %.2f)  [goal < 2 ms added: %s]\n",
              s.jpeg.size(), c, f, c - f, c / f, c - f < 2 ? "met" : "NOT met");
  std::printf("longest UI stall across part choices: %.1f ms  [goal < 16 ms: %s]\n", worstStall,
              worstStall < 16 ? "met" : "NOT met");
}
BENCHMARK(BM_PartChoiceBesideBareFetch)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ResidentMemoryOverChoices(benchmark::State& state) {
  Site s;
  if (!s.ok) return state.SkipWithError("the bench site could not serve the picture");
  constexpr int kRows = 20, kChoices = 200;
  Desk desk(s.server.webHost(), kRows);
  double first = 0, last = 0;
  for (auto _ : state) {
    desk.choose(desk::kXk, 0);
    desk.m().categories[desk::kXk].picture->hasPicture();
    testsupport::PumpFor(50ms);
    first = ResidentMb();
    // Across the twelve categories, a different row each time, at a pace a
    // seller could not beat: each picture shown before the next click.
    for (int i = 1; i < kChoices; ++i) {
      const int category = desk::kTableOrder[i % desk::kCategoryCount];
      desk.choose(category, i % kRows);
      desk.m().categories[category].picture->hasPicture();
      testsupport::PumpFor(1ms);
    }
    testsupport::PumpFor(50ms);
    last = ResidentMb();
  }
  state.counters["rss_first_mb"] = first;
  state.counters["rss_after_mb"] = last;
  std::printf("resident memory: %.1f MB after the first choice, %.1f MB after %d (%+.1f MB)  "
              "[goal within 5 MB: %s]\n",
              first, last, kChoices, last - first, last - first <= 5 && first - last <= 5 ? "met" : "NOT met");
}
BENCHMARK(BM_ResidentMemoryOverChoices)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
