// UI-thread time of showing a fetched part picture: writing a picture label's
// `picture` decodes the bytes, scales the picture into 190 x 190 and makes
// the pixmap. A 800 x 600 photograph-like JPEG of about 200 KB is the heavy
// case of the selection handler; the other formats at the same size beside it.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "platform/picture.h"
#include "platform/units/factory.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

// Smooth gradients with noise: compresses as a product photograph does.
QImage Photograph() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  std::mt19937 noise(11);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int n = static_cast<int>(noise() % 48);
      image.setPixel(x, y, qRgb((x * 255 / kWidth + n) % 256, (y * 255 / kHeight + n) % 256, (x + y + n) % 256));
    }
  return image;
}

std::string Written(const QImage& image, const char* format, bool progressive = false) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(90);
  writer.setProgressiveScanWrite(progressive);
  if (!writer.write(image)) return {};
  return data.toStdString();
}

// A 24-bit PCX whose every byte is a literal (all below 0xC0): the most
// bytes the run-length decoder can be given for this size.
std::string LiteralPcx(const QImage& image) {
  std::string pcx(128, '\0');
  pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[65] = 3;
  pcx[8] = static_cast<char>((kWidth - 1) & 0xFF), pcx[9] = static_cast<char>((kWidth - 1) >> 8);
  pcx[10] = static_cast<char>((kHeight - 1) & 0xFF), pcx[11] = static_cast<char>((kHeight - 1) >> 8);
  pcx[66] = static_cast<char>(kWidth & 0xFF), pcx[67] = static_cast<char>(kWidth >> 8);
  for (int y = 0; y < kHeight; ++y)
    for (int channel = 0; channel < 3; ++channel)
      for (int x = 0; x < kWidth; ++x) {
        const QRgb p = image.pixel(x, y);
        const int v = channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p);
        pcx += static_cast<char>(v * 0xBF / 255);
      }
  return pcx;
}

void ShowPicture(benchmark::State& state, const std::string& bytes) {
  if (bytes.empty() || picture::DecodePicture(bytes).isNull()) {
    state.SkipWithError("the picture does not decode");
    return;
  }
  QWidget host;
  ui::UnitSpec spec;
  spec.name = "标签3";
  spec.kind = ui::UnitKind::Label;
  spec.look = ui::Look::Picture;
  spec.place = {589, 23, 190, 190};
  const std::unique_ptr<units::Label> label = units::MakeLabel(spec, &host);
  for (auto _ : state) label->setPicture(bytes);
  state.counters["KB"] = static_cast<double>(bytes.size()) / 1024;
  state.counters["drawn_w"] = label->pictureWidth();
  state.counters["drawn_h"] = label->pictureHeight();
}

const QImage& Source() {
  static const QImage image = Photograph();
  return image;
}

void BM_ShowJpegBaseline(benchmark::State& state) { ShowPicture(state, Written(Source(), "jpeg")); }
void BM_ShowJpegProgressive(benchmark::State& state) { ShowPicture(state, Written(Source(), "jpeg", true)); }
void BM_ShowBmp24(benchmark::State& state) { ShowPicture(state, Written(Source(), "bmp")); }
void BM_ShowPcx24Literal(benchmark::State& state) { ShowPicture(state, LiteralPcx(Source())); }

BENCHMARK(BM_ShowJpegBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowJpegProgressive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowBmp24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPcx24Literal)->Unit(benchmark::kMillisecond);

}  // namespace
