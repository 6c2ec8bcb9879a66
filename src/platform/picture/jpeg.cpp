// JPEG through libjpeg's release-6 decompression API, decoding from memory.
//
// libjpeg's own error handling prints and exits the process; ours jumps back
// to DecodeJpeg, which frees the decoder and returns a null image. libjpeg
// only warns about a file that ends early or has bad entropy data and then
// carries on with grey blocks; a part picture shown half right is worse than
// none, so those warnings fail the decode too.
//
// The longjmp crosses only libjpeg's C frames and the callbacks below, which
// hold no object with a destructor; everything the decode changes after the
// setjmp lives in a heap-allocated Decoder, never in an automatic object of
// the frame that calls setjmp.
#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including them
#include <memory>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/picture.h"
#include "platform/picture/decoders.h"

namespace picture {
namespace {

// Progressive part pictures have about ten scans. A file of thousands of
// tiny scans makes libjpeg pass over the whole coefficient buffer for each.
constexpr int kMaxScans = 256;
// Enough for the coefficient buffer of a progressive picture of kMaxPixels.
constexpr long kMaxMemory = 320L * 1024 * 1024;

struct Decoder {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  jpeg_source_mgr source{};
  jpeg_progress_mgr progress{};
  std::jmp_buf failed{};
  QSize box, fit;  // fit: the picture's size fitted into box, when a box is given
  QImage image;
  std::vector<JSAMPLE> row;  // one CMYK row before it becomes RGB
};

[[noreturn]] void Fail(j_common_ptr cinfo) {
  std::longjmp(static_cast<Decoder*>(cinfo->client_data)->failed, 1);
}
[[noreturn]] void Fail(j_decompress_ptr cinfo) { Fail(reinterpret_cast<j_common_ptr>(cinfo)); }

// Level -1 is a warning, the others are traces. Two warnings concern only a
// marker's version or colour-transform field, never the pixel data.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  const int code = cinfo->err->msg_code;
  if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM) return;
  Fail(cinfo);
}

void OutputMessage(j_common_ptr) {}  // the desk keeps no log

// The whole file is in the buffer from the start: asking for more means it
// ended before the picture did.
void InitSource(j_decompress_ptr) {}
boolean FillInputBuffer(j_decompress_ptr cinfo) {
  ERREXIT(cinfo, JERR_INPUT_EOF);
  return FALSE;
}
void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  if (static_cast<unsigned long>(count) > src->bytes_in_buffer) ERREXIT(cinfo, JERR_INPUT_EOF);
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<std::size_t>(count);
}
void TermSource(j_decompress_ptr) {}

void Progress(j_common_ptr cinfo) {
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) Fail(cinfo);
}

// Adobe's CMYK files store every ink inverted (255 = no ink); libjpeg hands
// YCCK files back in the same form. Without Adobe's marker the values are
// plain ink amounts.
QRgb FromCmyk(const JSAMPLE* p, bool inverted) {
  int c = p[0], m = p[1], y = p[2], k = p[3];
  if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
  return qRgb(c * k / 255, m * k / 255, y * k / 255);
}

// libjpeg scales by 1/2, 1/4 or 1/8 while it decodes, rounding sizes up:
// the largest reduction that still covers the fitted size.
int ScaleDenominator(QSize size, QSize fit) {
  for (const int denominator : {8, 4, 2}) {
    const auto scaled = [denominator](int side) { return (side + denominator - 1) / denominator; };
    if (scaled(size.width()) >= fit.width() && scaled(size.height()) >= fit.height()) return denominator;
  }
  return 1;
}

void Decode(Decoder& d, const std::string& bytes) {
  jpeg_decompress_struct& cinfo = d.cinfo;
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMaxMemory;

  d.source.init_source = InitSource;
  d.source.fill_input_buffer = FillInputBuffer;
  d.source.skip_input_data = SkipInputData;
  d.source.resync_to_restart = jpeg_resync_to_restart;
  d.source.term_source = TermSource;
  d.source.next_input_byte = reinterpret_cast<const JOCTET*>(bytes.data());
  d.source.bytes_in_buffer = bytes.size();
  cinfo.src = &d.source;
  d.progress.progress_monitor = Progress;
  cinfo.progress = &d.progress;

  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) Fail(&cinfo);
  if (!SaneSize(cinfo.image_width, cinfo.image_height)) Fail(&cinfo);
  if (!d.box.isEmpty()) {
    const QSize size(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
    d.fit = FitSize(size, d.box);
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(ScaleDenominator(size, d.fit));
  }

  // Colour comes as opaque 32-bit pixels in QImage's own order (libjpeg-
  // turbo's BGRA on little-endian), which Qt scales without converting.
  QImage::Format format = QImage::Format_RGB32;
  int components = 4;
  bool cmyk = false;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo.out_color_space = JCS_GRAYSCALE;
      format = QImage::Format_Grayscale8;
      components = 1;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo.out_color_space = JCS_CMYK;
      cmyk = true;
      break;
    default:  // YCbCr, RGB; libjpeg refuses what it cannot turn into RGB
      cinfo.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
      break;
  }

  jpeg_start_decompress(&cinfo);
  const auto width = static_cast<int>(cinfo.output_width), height = static_cast<int>(cinfo.output_height);
  if (cinfo.output_components != components || !SaneSize(width, height))
    Fail(&cinfo);
  d.image = QImage(width, height, format);
  if (d.image.isNull()) Fail(&cinfo);
  if (cmyk) d.row.resize(static_cast<std::size_t>(width) * 4);

  const bool inverted = cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW row = cmyk ? d.row.data() : d.image.scanLine(y);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) Fail(&cinfo);
    if (cmyk) {
      auto* out = reinterpret_cast<QRgb*>(d.image.scanLine(y));
      for (int x = 0; x < width; ++x) out[x] = FromCmyk(row + 4 * x, inverted);
    }
  }
  // Reads on to the end marker, so a file cut after its last row still fails.
  jpeg_finish_decompress(&cinfo);
}

}  // namespace

QImage DecodeJpeg(const std::string& bytes, QSize box) {
  const auto d = std::make_unique<Decoder>();
  d->box = box;
  d->cinfo.err = jpeg_std_error(&d->errors);
  d->errors.error_exit = Fail;
  d->errors.emit_message = EmitMessage;
  d->errors.output_message = OutputMessage;
  d->cinfo.client_data = d.get();
  if (setjmp(d->failed) != 0) {
    jpeg_destroy_decompress(&d->cinfo);
    return {};
  }
  Decode(*d, bytes);
  jpeg_destroy_decompress(&d->cinfo);
  if (d->box.isEmpty() || d->image.size() == d->fit) return std::move(d->image);
  return d->image.scaled(d->fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace picture
