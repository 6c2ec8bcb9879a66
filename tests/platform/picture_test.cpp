// The picture decoders on the pictures tests/fixtures/make-pictures.py writes
// into the test site's /tp/ folder: each format and kind at its size and
// colours, and every broken, lying or foreign file showing nothing.
#include <QColor>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/picture.h"
#include "platform/units/factory.h"
#include "support/http_env.h"
#include "support/test_support.h"

namespace {

std::string Fixture(const std::string& name) {
  const testsupport::HttpEnv& env = testsupport::TestHttpEnv();
  EXPECT_TRUE(env.ok) << env.error;
  std::ifstream in(env.root + "/tp/" + name, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty()) << "no fixture " << name;
  return bytes;
}

// The fixtures' colours (make-pictures.py): a MARK rectangle over the
// top-left quarter of a FILL picture.
constexpr QRgb kFill = 0xFF1E6EC8, kMark = 0xFFF0C814;          // (30,110,200), (240,200,20)
constexpr QRgb kGreyFill = 0xFF646464, kGreyMark = 0xFFC8C8C8;  // 100, 200
constexpr QRgb kInkFill = 0xFFCC7828, kInkMark = 0xFF32FFFF;    // inverted inks times K: (204,120,40), (50,255,255)
constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

bool Near(QRgb got, QRgb want, int tolerance) {
  return std::abs(qRed(got) - qRed(want)) <= tolerance && std::abs(qGreen(got) - qGreen(want)) <= tolerance &&
         std::abs(qBlue(got) - qBlue(want)) <= tolerance;
}

TEST(Picture, EveryKindShowsAtItsSizeWithItsColoursTheRightWayUp) {
  struct Case {
    const char* file;
    int w, h;
    QRgb mark, fill;
    int tolerance;  // JPEG is lossy
  } cases[] = {
      {"jpeg-baseline-380x190.jpg", 380, 190, kMark, kFill, 8},
      {"jpeg-baseline-100x50.jpg", 100, 50, kMark, kFill, 8},
      {"jpeg-baseline-400x300.jpg", 400, 300, kMark, kFill, 8},
      {"jpeg-baseline-800x600.jpg", 800, 600, kMark, kFill, 8},
      {"jpeg-progressive-380x190.jpg", 380, 190, kMark, kFill, 8},
      {"jpeg-progressive-400x300.jpg", 400, 300, kMark, kFill, 8},
      {"jpeg-grey-100x50.jpg", 100, 50, kGreyMark, kGreyFill, 8},
      {"jpeg-cmyk-100x50.jpg", 100, 50, kInkMark, kInkFill, 8},
      {"jpeg-ycck-100x50.jpg", 100, 50, kInkMark, kInkFill, 8},
      {"jpeg-cmyk-plain-100x50.jpg", 100, 50, kInkMark, kInkFill, 8},  // without Adobe's marker
      {"pcx-1bit-100x50.pcx", 100, 50, kBlack, kWhite, 0},
      {"pcx-1bit-37x23.pcx", 37, 23, kBlack, kWhite, 0},
      {"pcx-4bit-planes-380x190.pcx", 380, 190, kMark, kFill, 0},
      {"pcx-4bit-planes-37x23.pcx", 37, 23, kMark, kFill, 0},
      {"pcx-4bit-packed-100x50.pcx", 100, 50, kMark, kFill, 0},
      {"pcx-4bit-packed-37x23.pcx", 37, 23, kMark, kFill, 0},
      {"pcx-8bit-380x190.pcx", 380, 190, kMark, kFill, 0},
      {"pcx-24bit-400x300.pcx", 400, 300, kMark, kFill, 0},
      {"pcx-24bit-37x23.pcx", 37, 23, kMark, kFill, 0},
      {"bmp-24bit-380x190.bmp", 380, 190, kMark, kFill, 0},
      {"bmp-8bit-100x50.bmp", 100, 50, kMark, kFill, 0},
      {"bmp-rle8-100x50.bmp", 100, 50, kMark, kFill, 0},
      {"gif-100x50.gif", 100, 50, kMark, kFill, 0},
      {"gif-400x300.gif", 400, 300, kMark, kFill, 0},
      {"ico-32x32.ico", 32, 32, kMark, kFill, 0},
      {"cur-32x32.cur", 32, 32, kMark, kFill, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QImage image = picture::DecodePicture(Fixture(c.file));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(c.w, c.h));
    // Inside the mark, inside the fill, and the two corners: a picture upside
    // down or mirrored has them the other way round.
    const struct {
      int x, y;
      QRgb want;
    } samples[] = {{c.w / 4, c.h / 4, c.mark}, {0, 0, c.mark}, {3 * c.w / 4, 3 * c.h / 4, c.fill},
                   {c.w - 1, c.h - 1, c.fill}};
    for (const auto& s : samples)
      EXPECT_TRUE(Near(image.pixel(s.x, s.y), s.want, c.tolerance))
          << "at " << s.x << "," << s.y << ": " << QColor(image.pixel(s.x, s.y)).name().toStdString() << " for "
          << QColor(s.want).name().toStdString();
  }
}

TEST(Picture, BrokenLyingOrForeignFilesShowNothing) {
  const char* files[] = {
      "broken-jpeg-baseline-380x190-half.jpg",    // truncated
      "broken-jpeg-progressive-380x190-half.jpg",
      "broken-jpeg-cmyk-100x50-half.jpg",
      "broken-jpeg-no-end.jpg",                   // all rows there, the end marker missing
      "broken-jpeg-marker-in-data.jpg",           // libjpeg would fill the rest grey
      "broken-jpeg-zero-width.jpg",
      "broken-jpeg-huge.jpg",                     // 60000 x 60000 claimed
      "broken-pcx-4bit-planes-380x190-half.pcx",
      "broken-pcx-8bit-380x190-half.pcx",
      "broken-pcx-24bit-400x300-half.pcx",
      "broken-pcx-tall-window.pcx",               // more lines than the data can hold
      "broken-pcx-narrow-lines.pcx",              // bytes per line short of the window
      "broken-pcx-two-planes.pcx",
      "broken-pcx-backwards-window.pcx",
      "broken-pcx-8bit-no-palette.pcx",
      "broken-bmp-24bit-380x190-half.bmp",
      "broken-bmp-rle8-100x50-half.bmp",          // Qt's reader alone draws the half it has
      "broken-gif-400x300-half.gif",              // so it does of a GIF
      "broken-ico-32x32-half.ico",
      "not-a-picture.jpg",                        // an HTML page
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(picture::DecodePicture(Fixture(file)).isNull());
  }
}

// No strict prefix of a whole file shows, so a fetch cut short never draws
// half a picture; and no cut crashes.
TEST(Picture, NoCutOfAWholeJpegPcxGifOrRunLengthBmpShows) {
  for (const char* file : {"jpeg-baseline-100x50.jpg", "jpeg-progressive-380x190.jpg", "jpeg-ycck-100x50.jpg",
                           "pcx-24bit-37x23.pcx", "pcx-4bit-planes-37x23.pcx", "pcx-4bit-packed-37x23.pcx",
                           "pcx-1bit-37x23.pcx", "pcx-8bit-380x190.pcx", "bmp-rle8-100x50.bmp", "gif-100x50.gif",
                           "gif-400x300.gif"}) {
    SCOPED_TRACE(file);
    const std::string whole = Fixture(file);
    ASSERT_FALSE(picture::DecodePicture(whole).isNull());
    for (std::size_t n = 0; n < whole.size(); ++n)
      ASSERT_TRUE(picture::DecodePicture(whole.substr(0, n)).isNull()) << "cut at " << n;
  }
}

// The label draws every format fitted into its 190 x 190 and centred:
// larger ones scaled down keeping their proportions (a large JPEG decoded
// at a fraction of its size on the way), smaller ones at their own size.
TEST(Picture, LabelDrawsEachFormatFittedAndCentred) {
  auto host = std::make_unique<QWidget>();
  ui::UnitSpec spec;
  spec.name = "picture";
  spec.kind = ui::UnitKind::Label;
  spec.look = ui::Look::Picture;
  spec.place = {0, 0, 190, 190};
  auto label = units::MakeLabel(spec, host.get());
  host->show();
  const struct {
    const char* file;
    int drawnW, drawnH;
    int tolerance;
  } cases[] = {
      {"jpeg-baseline-380x190.jpg", 190, 95, 8},     {"jpeg-progressive-400x300.jpg", 190, 142, 8},
      {"jpeg-baseline-800x600.jpg", 190, 142, 8},    {"jpeg-cmyk-100x50.jpg", 100, 50, 8},
      {"pcx-24bit-400x300.pcx", 190, 142, 0},        {"pcx-4bit-packed-100x50.pcx", 100, 50, 0},
      {"gif-400x300.gif", 190, 142, 0},              {"bmp-24bit-380x190.bmp", 190, 95, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    label->setPicture(Fixture(c.file));
    ASSERT_TRUE(label->hasPicture());
    EXPECT_EQ(label->pictureWidth(), c.drawnW);
    EXPECT_EQ(label->pictureHeight(), c.drawnH);
    const QImage shown = label->widget()->grab().toImage();
    const int left = (190 - c.drawnW) / 2, top = (190 - c.drawnH) / 2;
    const QRgb mark = std::string(c.file).find("cmyk") != std::string::npos ? kInkMark : kMark;
    const QRgb fill = mark == kInkMark ? kInkFill : kFill;
    EXPECT_TRUE(Near(shown.pixel(left + c.drawnW / 4, top + c.drawnH / 4), mark, c.tolerance));
    EXPECT_TRUE(Near(shown.pixel(left + 3 * c.drawnW / 4, top + 3 * c.drawnH / 4), fill, c.tolerance));
    // Beside the picture, the label's own face.
    const QRgb beside = top > 1 ? shown.pixel(95, top - 1) : shown.pixel(left - 1, 95);
    EXPECT_FALSE(Near(beside, fill, 8) || Near(beside, mark, 8));
  }
  label->setPicture(Fixture("not-a-picture.jpg"));
  EXPECT_FALSE(label->hasPicture());
}

}  // namespace
