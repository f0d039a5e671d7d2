// Decoding into an upload buffer: the same pixels as Image, premultiplied in place, errors,
// and pixel memory that goes back to the system when the buffer is freed.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "RenderTestUtil.h"
#include "engine/base/FileUtils.h"
#include "engine/render/Image.h"

using namespace qe;

namespace {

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

TEST_F(ImageTest, DamagedOrMissingFilesAreRefusedWithTheReason) {
  std::ofstream(dir.file("cut.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n then nothing";
  std::vector<uint8_t> px = noise(300, 200, 3);
  ASSERT_TRUE(writePng(dir.file("whole.png"), 300, 200, px.data()));
  std::vector<uint8_t> bytes = readAll(dir.file("whole.png"));
  bytes.resize(bytes.size() / 2);  // a valid header, half the pixel data
  std::ofstream(dir.file("half.png"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              std::streamsize(bytes.size()));
  std::ofstream(dir.file("empty.png"), std::ios::binary);

  struct Case {
    const char* file;
    const char* reason;
  };
  for (const Case& c : {Case{"cut.png", "not a PNG or JPEG"}, Case{"half.png", "damaged image"},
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
