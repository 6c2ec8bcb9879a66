// Test entry point: every test binary runs with a QApplication on Qt's
// offscreen platform, so GUI tests build real windows without a display.
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/app.h"

#if defined(__SANITIZE_THREAD__)
// A thread-sanitizer build reads the suite's suppressions without a
// TSAN_OPTIONS of its own; one that is set adds to these. A test that starts
// another program (QProcess) forks the many-threaded test, and the child
// starts a thread before it execs: TSan would end it for that.
extern "C" const char* __tsan_default_options() {
  return "suppressions=" QUOVRA_SOURCE_DIR "/tests/tsan/suppressions.txt:die_after_fork=0";
}
#endif

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  testing::InitGoogleTest(&argc, argv);
  PrepareApplication();
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}

#include "support/test_support.h"

namespace testsupport {
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 3) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at + 2 - start));
  lines.push_back(text.substr(start));
  return lines;
}

std::string EncodedImage(int w, int h, QColor colour, const char* format, QImage::Format pixels) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  if (pixels != image.format()) image = image.convertToFormat(pixels);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format)) << format << " " << w << "x" << h;
  return data.toStdString();
}
}  // namespace testsupport
