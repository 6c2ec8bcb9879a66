// Benchmark entry point: a QApplication on the offscreen platform (unless a
// display is chosen), so unit benchmarks run real widgets.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/app.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  PrepareApplication();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
