// The picture fetch against a private shop site on 127.0.0.1 serving a
// 200 KB JPEG: the median time of a bare libcurl GET of the file and of
// net::HttpReadFile of the same file, taken in turns in the same run, and
// their ratio (what the desk's fetch adds to the transfer itself).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bare_fetch.h"
#include "bench_site.h"
#include "platform/http.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kPictureBytes = 200 * 1024;
constexpr int kRuns = 300;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_PictureFetch(benchmark::State& state) {
  bench::BenchSite site;
  if (!site.ok()) return state.SkipWithError(site.error().c_str());
  const std::string jpeg = bench::NoiseJpeg(kPictureBytes);
  if (jpeg.empty() || !site.addPicture("bench_200k.jpg", jpeg)) return state.SkipWithError("no picture to serve");
  const Text url = site.pictureUrl("bench_200k.jpg");
  // One of each first, so the server's and the library's first-use costs
  // fall outside the figures.
  if (bench::BareCurlFetch(url) != jpeg || net::HttpReadFile(url) != jpeg)
    return state.SkipWithError("the site did not serve the picture");

  std::vector<double> bare, desk;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      auto t0 = Clock::now();
      const bool bareOk = bench::BareCurlFetch(url).size() == jpeg.size();
      auto t1 = Clock::now();
      const bool deskOk = net::HttpReadFile(url).size() == jpeg.size();
      auto t2 = Clock::now();
      if (!bareOk || !deskOk) return state.SkipWithError("a fetch came back short");
      bare.push_back(Ms(t1 - t0));
      desk.push_back(Ms(t2 - t1));
    }
    state.SetIterationTime(Median(desk) / 1000);
  }
  const double bareMs = Median(bare), deskMs = Median(desk);
  state.counters["bare_ms"] = bareMs;
  state.counters["fetch_ms"] = deskMs;
  state.counters["ratio"] = deskMs / bareMs;
  std::printf("picture fetch, %zu-byte JPEG, median of %d: bare libcurl %.3f ms, HttpReadFile %.3f ms, "
              "ratio %.2f (%+.3f ms)\n",
              jpeg.size(), kRuns, bareMs, deskMs, deskMs / bareMs, deskMs - bareMs);
}
BENCHMARK(BM_PictureFetch)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
