// Decoding into an upload buffer: the same pixels as Image, premultiplied in place, every
// PNG and JPEG layout to RGBA, errors, and pixel memory that goes back to the system when
// the buffer is freed.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "BasicTestUtil.h"
#include "engine/base/FileUtils.h"
#include "engine/render/Image.h"

// After <cstdio>: the JPEG header needs FILE.
#include <jpeglib.h>
#include <png.h>

using namespace qe;

namespace {

// Writes `rgba` (w x h) as a PNG of the given colour type and depth, through libpng, so the
// decoder meets the layouts our own writer never makes. Palette images take their
// colours (and alpha, as a tRNS chunk) from the pixels.
void writePngAs(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, int colourType,
                int depth, bool interlaced) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colourType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  std::vector<uint8_t> paletteAlpha;
  std::vector<uint8_t> index(size_t(w) * size_t(h));
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    for (size_t p = 0; p < index.size(); ++p) {
      const uint8_t* px = &rgba[p * 4];
      size_t i = 0;
      while (i < palette.size() &&
             !(palette[i].red == px[0] && palette[i].green == px[1] && palette[i].blue == px[2] &&
               paletteAlpha[i] == px[3]))
        ++i;
      if (i == palette.size()) {
        palette.push_back({px[0], px[1], px[2]});
        paletteAlpha.push_back(px[3]);
      }
      index[p] = uint8_t(i);
    }
    ASSERT_LE(palette.size(), size_t(1) << depth);
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_set_tRNS(png, info, paletteAlpha.data(), int(paletteAlpha.size()), nullptr);
  }
  png_write_info(png, info);
  if (depth < 8) png_set_packing(png);  // one byte a pixel in, packed on the way out
  const bool colour = colourType & PNG_COLOR_MASK_COLOR, alpha = colourType & PNG_COLOR_MASK_ALPHA;
  const size_t bytes = depth == 16 ? 2 : 1;
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t p = size_t(y) * size_t(w) + size_t(x);
      const uint8_t* px = &rgba[p * 4];
      std::vector<uint8_t> samples;
      if (colourType == PNG_COLOR_TYPE_PALETTE) samples = {index[p]};
      else if (colour) samples = {px[0], px[1], px[2]};
      else samples = {uint8_t(depth < 8 ? px[0] >> (8 - depth) : px[0])};
      if (alpha) samples.push_back(px[3]);
      for (uint8_t v : samples)
        for (size_t b = 0; b < bytes; ++b) rows[size_t(y)].push_back(v);  // 16 bits: v * 257
    }
  }
  std::vector<png_bytep> rowPointers;
  for (auto& r : rows) rowPointers.push_back(r.data());
  png_write_image(png, rowPointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Writes the red channel as a greyscale JPEG, or RGB, optionally progressive.
void writeJpegAs(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, bool grey,
                 bool progressive) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = grey ? 1 : 4;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_RGBA;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;  // full-size colour, so it can be compared
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(w) * 4);
  while (c.next_scanline < c.image_height) {
    const uint8_t* src = &rgba[size_t(c.next_scanline) * size_t(w) * 4];
    if (grey)
      for (int x = 0; x < w; ++x) row[size_t(x)] = src[size_t(x) * 4];
    else
      row.assign(src, src + size_t(w) * 4);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

std::vector<uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Noise barely compresses, so the PNG's inflate buffer has to grow many times.
std::vector<uint8_t> noise(int w, int h, unsigned seed) {
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
  std::mt19937 rng(seed);
  for (auto& b : px) b = uint8_t(rng());
  return px;
}

bool pageMapped(const void* p) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  unsigned char resident = 0;
  return mincore(reinterpret_cast<void*>(uintptr_t(p) / page * page), page, &resident) == 0 || errno != ENOMEM;
}

class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileUtils::getInstance()->setAssetRoot(dir.path);
    FileUtils::getInstance()->setSearchPaths({});
  }
  void TearDown() override { FileUtils::destroyInstance(); }
  rt::TempDir dir;
};

}  // namespace

TEST_F(ImageTest, UploadBufferHoldsWhatImageDecodesAndPremultipliesInPlace) {
  std::vector<uint8_t> big = noise(600, 500, 7);
  ASSERT_TRUE(writePng(dir.file("noise.png"), 600, 500, big.data()));
  std::vector<uint8_t> opaque(64 * 48 * 4, 255);
  for (size_t i = 0; i < opaque.size(); i += 4) opaque[i] = uint8_t(i / 4 % 64 * 4);
  ASSERT_TRUE(writeJpeg(dir.file("opaque.jpg"), 64, 48, opaque.data()));

  struct Case {
    const char* file;
    int w, h;
    bool alpha;
  };
  for (const Case& c : {Case{"noise.png", 600, 500, true}, Case{"opaque.jpg", 64, 48, false}}) {
    SCOPED_TRACE(c.file);
    std::string error;
    Image image;
    ASSERT_TRUE(image.initWithFile(c.file, error)) << error;
    DecodedImage decoded;
    ASSERT_TRUE(decoded.initWithFile(c.file, error)) << error;
    ASSERT_EQ(decoded.width(), c.w);
    ASSERT_EQ(decoded.height(), c.h);
    EXPECT_EQ(decoded.hasAlpha(), c.alpha);
    ASSERT_EQ(decoded.byteSize(), image.rgba().size());
    EXPECT_TRUE(std::equal(image.rgba().begin(), image.rgba().end(), decoded.data()));

    const uint8_t* before = decoded.data();
    image.premultiplyAlpha();
    decoded.premultiplyAlpha();
    decoded.premultiplyAlpha();  // once only
    EXPECT_EQ(decoded.data(), before);
    EXPECT_TRUE(decoded.isPremultiplied());
    EXPECT_TRUE(std::equal(image.rgba().begin(), image.rgba().end(), decoded.data()));

    DecodedImage moved = std::move(decoded);
    EXPECT_EQ(moved.data(), before);
    EXPECT_EQ(decoded.data(), nullptr);
    EXPECT_EQ(decoded.byteSize(), 0u);
  }
}

TEST_F(ImageTest, EveryPngAndJpegLayoutDecodesToRgba) {
  // 13 x 7: odd sizes leave every interlace pass a partial block at the edges.
  const int w = 13, h = 7;
  struct Case {
    const char* file;
    int colourType, depth;  // PNG; colourType -1: a JPEG (depth 1 grey, 3 colour)
    bool interlaced;        // for a JPEG: progressive
    bool grey, alpha;       // what the pixels hold
    int levels;             // distinct values per channel the layout can hold
    int tolerance;          // JPEG is lossy
  };
  const Case cases[] = {
      {"grey1.png", PNG_COLOR_TYPE_GRAY, 1, false, true, false, 2, 0},
      {"grey4-adam7.png", PNG_COLOR_TYPE_GRAY, 4, true, true, false, 16, 0},
      {"grey16.png", PNG_COLOR_TYPE_GRAY, 16, false, true, false, 256, 0},
      {"grey-alpha.png", PNG_COLOR_TYPE_GRAY_ALPHA, 8, true, true, true, 256, 0},
      {"palette2-trns.png", PNG_COLOR_TYPE_PALETTE, 2, false, false, true, 4, 0},
      {"palette8-adam7.png", PNG_COLOR_TYPE_PALETTE, 8, true, false, false, 4, 0},
      {"rgb16-adam7.png", PNG_COLOR_TYPE_RGB, 16, true, false, false, 256, 0},
      {"rgba8-adam7.png", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, true, 256, 0},
      {"grey.jpg", -1, 1, false, true, false, 256, 3},
      {"colour-progressive.jpg", -1, 3, true, false, false, 256, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Smooth ramps (JPEG keeps those), quantised to what the layout holds; palettes get
    // four colours, one of them half transparent when the case has alpha.
    std::vector<uint8_t> want(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* px = &want[(size_t(y) * size_t(w) + size_t(x)) * 4];
        const int step = 255 / (c.levels - 1);
        auto level = [&](int v) { return uint8_t(v * (c.levels - 1) / 255 * step); };
        if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
          static const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 200, 50, 255}, {10, 20, 250, 255},
                                                {250, 250, 0, 128}};
          const uint8_t* k = colours[(x / 4 + y) % 4];
          px[0] = k[0], px[1] = k[1], px[2] = k[2], px[3] = c.alpha ? k[3] : 255;
          continue;
        }
        px[0] = level(x * 255 / (w - 1));
        px[1] = c.grey ? px[0] : level(y * 255 / (h - 1));
        px[2] = c.grey ? px[0] : level(128);
        px[3] = c.alpha ? uint8_t(255 - (x + y) * 12) : 255;
      }
    if (c.colourType >= 0)
      writePngAs(dir.file(c.file), w, h, want, c.colourType, c.depth, c.interlaced);
    else
      writeJpegAs(dir.file(c.file), w, h, want, c.depth == 1, c.interlaced);

    DecodedImage decoded;
    std::string error;
    ASSERT_TRUE(decoded.initWithFile(c.file, error)) << error;
    ASSERT_EQ(decoded.width(), w);
    ASSERT_EQ(decoded.height(), h);
    EXPECT_EQ(decoded.hasAlpha(), c.alpha);
    int worst = 0;
    for (size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(int(decoded.data()[i]) - int(want[i])));
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST_F(ImageTest, DamagedOrMissingFilesAreRefusedWithTheReason) {
  std::ofstream(dir.file("cut.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n then nothing";
  std::vector<uint8_t> px = noise(300, 200, 3);
  ASSERT_TRUE(writePng(dir.file("whole.png"), 300, 200, px.data()));
  std::vector<uint8_t> bytes = readAll(dir.file("whole.png"));
  bytes.resize(bytes.size() / 2);  // a valid header, half the pixel data
  std::ofstream(dir.file("half.png"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              std::streamsize(bytes.size()));
  std::ofstream(dir.file("empty.png"), std::ios::binary);
  std::ofstream(dir.file("note.png"), std::ios::binary) << "not a picture";
  // A Huffman table whose code counts add up past the table (255 + 255 of 256 codes), the
  // rest of the file missing: the 9 bytes that made our old decoder write past its table.
  std::ofstream(dir.file("dht.jpg"), std::ios::binary).write("\xff\xd8\xff\xc4\x00\x15\x00\xff\xff", 9);
  std::vector<uint8_t> colour(64 * 64 * 4, 200);
  ASSERT_TRUE(writeJpeg(dir.file("whole.jpg"), 64, 64, colour.data()));
  bytes = readAll(dir.file("whole.jpg"));
  bytes.resize(bytes.size() * 2 / 3);
  std::ofstream(dir.file("cut.jpg"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                             std::streamsize(bytes.size()));
  std::vector<uint8_t> wide(9000 * 4, 255);
  writePngAs(dir.file("wide.png"), 9000, 1, wide, PNG_COLOR_TYPE_RGB_ALPHA, 8, false);

  struct Case {
    const char* file;
    const char* reason;
  };
  for (const Case& c : {Case{"cut.png", "damaged image (PNG: "}, Case{"half.png", "damaged image (PNG: "},
                        Case{"note.png", "not a PNG or JPEG"}, Case{"dht.jpg", "damaged image (JPEG: "},
                        Case{"cut.jpg", "damaged image (JPEG: "}, Case{"wide.png", "image size 9000x1 out of range"},
                        Case{"empty.png", "empty"}, Case{"absent.png", "absent.png"}}) {
    SCOPED_TRACE(c.file);
    DecodedImage decoded;
    std::string error;
    EXPECT_FALSE(decoded.initWithFile(c.file, error));
    EXPECT_NE(error.find(c.file), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(decoded.data(), nullptr);
  }
}

namespace {
// The process's high-water mark of resident memory, in KiB.
long peakResidentKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}
}  // namespace

// 42 bytes: a PNG header whose next chunk (a suggested palette or a text) says it is 2 GiB
// long, and then the file ends. libpng made a buffer that size and filled it before it
// found the end: a damaged picture cost 2 GB of memory and seconds of time.
TEST_F(ImageTest, AChunkThatClaimsGigabytesIsRefusedWithoutTakingThem) {
  for (const char* name : {"sPLT", "tEXt"}) {
    SCOPED_TRACE(name);
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x09\0\0\0\x05\x08\x03\0\0\x01\xd7\x8a\x06\xcf"
                      "\x7f\xff\xff\xf0",
                      37);
    bytes += name;
    bytes += '\x82';
    ASSERT_EQ(bytes.size(), 42u);
    std::ofstream(dir.file("claim.png"), std::ios::binary) << bytes;
    const long before = peakResidentKib();
    ASSERT_GT(before, 0);
    DecodedImage decoded;
    std::string error;
    EXPECT_FALSE(decoded.initWithFile("claim.png", error));
    EXPECT_NE(error.find("damaged image (PNG: "), std::string::npos) << error;
    EXPECT_LT(peakResidentKib() - before, 64 * 1024) << "KiB taken by a 42-byte file";
  }
}

TEST_F(ImageTest, PixelsGoBackToTheSystemWhenFreed) {
  std::vector<uint8_t> px = noise(512, 512, 11);
  ASSERT_TRUE(writePng(dir.file("noise.png"), 512, 512, px.data()));
  // A freed large block raises the C allocator's mmap threshold, as earlier loads do in a
  // game: from then on a block of the image's size would come from the heap and stay
  // mapped after its free.
  void* large = std::malloc(4u << 20);
  ASSERT_NE(large, nullptr);
  static_cast<volatile char*>(large)[0] = 1;
  std::free(large);

  DecodedImage decoded;
  std::string error;
  ASSERT_TRUE(decoded.initWithFile("noise.png", error)) << error;
  const uint8_t* first = decoded.data();
  const uint8_t* last = first + decoded.byteSize() - 1;
  ASSERT_TRUE(pageMapped(first));
  ASSERT_TRUE(pageMapped(last));
  decoded.reset();
  EXPECT_FALSE(pageMapped(first));
  EXPECT_FALSE(pageMapped(last));
}
