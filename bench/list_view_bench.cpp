// UI-thread time of replacing a shown part list by a whole new result: the
// reset itself, then the layout and paint it causes. The rows are built
// beforehand, as a loader builds them on its worker thread.
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/template.h"
#include "platform/units/factory.h"

namespace {

std::vector<units::Row> Result(int n) {
  const Text brand = "七彩虹 iGame GeForce RTX 4060 Ultra W OC 8G 显卡 "_gbk;
  const Text warranty = "三年质保"_gbk;
  std::vector<units::Row> rows;
  rows.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    rows.push_back({std::to_string(1000 + i % 9000), brand + std::to_string(i), warranty,
                    "xk_" + std::to_string(i) + ".jpg"});
  }
  return rows;
}

void BM_ReplaceRows(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QWidget window;
  window.resize(800, 580);
  ui::UnitSpec spec;
  spec.name = "显卡列表框";
  spec.kind = ui::UnitKind::ListView;
  spec.place = {124, 27, 450, 175};
  spec.look = ui::Look::List;
  spec.columns = {{"价 格", 55}, {"型    号", 320}, {"保 修", 55}, {"图片", 0}};
  std::unique_ptr<units::ListView> list = units::MakeListView(spec, &window);
  window.show();
  QApplication::processEvents();

  const std::vector<units::Row> result = Result(n);
  list->replaceRows(result);  // the old rows that each change releases
  QApplication::processEvents();
  std::vector<double> ms;
  for (auto _ : state) {
    std::vector<units::Row> rows = result;  // the worker's part, not timed
    const auto start = std::chrono::steady_clock::now();
    list->replaceRows(std::move(rows));
    list->widget()->repaint();
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  state.counters["rows"] = list->rowCount();
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  std::printf("replacing a shown list by %6d rows: median %.1f ms on the UI thread, repaint included  "
              "[goal < 16 ms: %s]\n",
              n, median, median < 16 ? "met" : "NOT met");
}

BENCHMARK(BM_ReplaceRows)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
