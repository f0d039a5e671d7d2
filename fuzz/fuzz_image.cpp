// Feeds arbitrary bytes to the PNG and JPEG decoders. A refusal must say why; a decoded
// image must be the size it claims, the same through both holders, and premultiply to
// colours no brighter than their alpha.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "engine/render/Image.h"

namespace {

// The libraries are not instrumented, so the fuzzer cannot find their other layouts by
// itself (and a PNG's checksums stop most mutations): the seeds bring one of each.
void writePngSeed(const std::string& path, int colourType, int depth, bool interlaced) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  const int w = 9, h = 5;
  png_set_IHDR(png, info, w, h, depth, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette(size_t(1) << depth);
    std::vector<png_byte> alpha(palette.size());
    for (size_t i = 0; i < palette.size(); ++i) {
      palette[i] = {png_byte(i * 40), png_byte(255 - i * 30), png_byte(i * 70)};
      alpha[i] = png_byte(255 - i * 60);
    }
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
  } else if (!(colourType & PNG_COLOR_MASK_ALPHA)) {
    png_color_16 key{};
    png_set_tRNS(png, info, nullptr, 0, &key);  // a transparent colour
  }
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);  // each row is given once a pass
  std::vector<png_byte> row(png_get_rowbytes(png, info));
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < h; ++y) {
      for (size_t i = 0; i < row.size(); ++i) row[i] = png_byte(i * 37 + size_t(y) * 91);
      png_write_row(png, row.data());
    }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

void writeJpegSeed(const std::string& path, bool grey, bool progressive) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = 17;
  c.image_height = 9;
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(c.image_width) * size_t(c.input_components));
  while (c.next_scanline < c.image_height) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = JSAMPLE(i * 13 + c.next_scanline * 29);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

}  // namespace

// With QARVO_FUZZ_SEED_OUT=DIR the target writes its seed files there and exits.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("QARVO_FUZZ_SEED_OUT");
  if (!dir) return 0;
  const std::string d = std::string(dir) + "/seed-";
  writePngSeed(d + "grey1.png", PNG_COLOR_TYPE_GRAY, 1, false);
  writePngSeed(d + "grey16-adam7.png", PNG_COLOR_TYPE_GRAY, 16, true);
  writePngSeed(d + "grey-alpha.png", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false);
  writePngSeed(d + "palette2.png", PNG_COLOR_TYPE_PALETTE, 2, false);
  writePngSeed(d + "palette8-adam7.png", PNG_COLOR_TYPE_PALETTE, 8, true);
  writePngSeed(d + "rgb16.png", PNG_COLOR_TYPE_RGB, 16, false);
  writePngSeed(d + "rgba16-adam7.png", PNG_COLOR_TYPE_RGB_ALPHA, 16, true);
  writeJpegSeed(d + "grey.jpg", true, false);
  writeJpegSeed(d + "progressive.jpg", false, true);
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qe::DecodedImage decoded;
  std::string error;
  if (!decoded.initWithData(data, size, error)) {
    if (error.empty() || decoded.data()) std::abort();
    return 0;
  }
  if (decoded.width() <= 0 || decoded.height() <= 0 || decoded.width() > 8192 || decoded.height() > 8192)
    std::abort();
  qe::Image image;
  if (!image.initWithData(data, size, error) || image.rgba().size() != decoded.byteSize() ||
      !std::equal(image.rgba().begin(), image.rgba().end(), decoded.data()) || image.hasAlpha() != decoded.hasAlpha())
    std::abort();
  decoded.premultiplyAlpha();
  const uint8_t* px = decoded.data();
  for (size_t i = 0; i < decoded.byteSize(); i += 4)
    if (px[i] > px[i + 3] || px[i + 1] > px[i + 3] || px[i + 2] > px[i + 3]) std::abort();
  return 0;
}
