#include "engine/render/Image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace qe::detail {
void* decodeAlloc(size_t size);
void* decodeRealloc(void* block, size_t size);
void decodeFree(void* block);
}  // namespace qe::detail

// Private copies (static functions): other parts of the tree compile their own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STBI_MALLOC(size) qe::detail::decodeAlloc(size)
#define STBI_REALLOC(block, size) qe::detail::decodeRealloc(block, size)
#define STBI_FREE(block) qe::detail::decodeFree(block)
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace qe::detail {

namespace {
// Each block starts with its mapped length (0: it came from malloc) and the size asked
// for; the 16 bytes keep the caller's part aligned as malloc's would be.
struct BlockHeader {
  size_t mapped;
  size_t size;
};
constexpr size_t kHeader = sizeof(BlockHeader);
static_assert(kHeader == 16);
constexpr size_t kMapFrom = 64 * 1024;

size_t pageRound(size_t n) {
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return (n + page - 1) / page * page;
}

void* finish(void* raw, size_t mapped, size_t size) {
  *static_cast<BlockHeader*>(raw) = {mapped, size};
  return static_cast<char*>(raw) + kHeader;
}

BlockHeader& headerOf(void* block) { return *reinterpret_cast<BlockHeader*>(static_cast<char*>(block) - kHeader); }
}  // namespace

void* decodeAlloc(size_t size) {
  if (size > SIZE_MAX / 2) return nullptr;
  if (size + kHeader < kMapFrom) {
    void* raw = std::malloc(size + kHeader);
    return raw ? finish(raw, 0, size) : nullptr;
  }
  const size_t len = pageRound(size + kHeader);
  void* raw = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return raw == MAP_FAILED ? nullptr : finish(raw, len, size);
}

void decodeFree(void* block) {
  if (!block) return;
  void* raw = static_cast<char*>(block) - kHeader;
  if (const size_t len = headerOf(block).mapped) {
    munmap(raw, len);
  } else {
    std::free(raw);
  }
}

void* decodeRealloc(void* block, size_t size) {
  if (!block) return decodeAlloc(size);
  if (size > SIZE_MAX / 2) return nullptr;
  const BlockHeader old = headerOf(block);
  if (old.mapped && size + kHeader >= kMapFrom) {
    // The zlib stage doubles its output this way: the kernel moves the pages, no copy.
    const size_t len = pageRound(size + kHeader);
    void* raw = mremap(static_cast<char*>(block) - kHeader, old.mapped, len, MREMAP_MAYMOVE);
    return raw == MAP_FAILED ? nullptr : finish(raw, len, size);
  }
  void* fresh = decodeAlloc(size);
  if (!fresh) return nullptr;
  std::memcpy(fresh, block, old.size < size ? old.size : size);
  decodeFree(block);
  return fresh;
}

}  // namespace qe::detail

namespace qe {

namespace {
// Images larger than this are refused before decoding: no asset comes near it, and a
// damaged header must not make us allocate gigabytes.
constexpr int kMaxSide = 8192;

// Straight RGBA from the decoder (freed with stbi_image_free), or null with `error` set.
uint8_t* decodeRgba(const uint8_t* data, size_t size, int& width, int& height, std::string& error) {
  width = height = 0;
  if (!data || size == 0) {
    error = "empty image data";
    return nullptr;
  }
  if (size > size_t(INT32_MAX)) {
    error = "image data too large";
    return nullptr;
  }
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, int(size), &w, &h, &comp)) {
    const char* why = stbi_failure_reason();
    error = std::string("not a PNG or JPEG image (") + (why ? why : "unknown format") + ")";
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    error = "image size " + std::to_string(w) + "x" + std::to_string(h) + " out of range";
    return nullptr;
  }
  stbi_uc* px = stbi_load_from_memory(data, int(size), &w, &h, &comp, 4);
  if (!px) {
    const char* why = stbi_failure_reason();
    error = std::string("damaged image (") + (why ? why : "decode failed") + ")";
    return nullptr;
  }
  width = w;
  height = h;
  return px;
}

bool hasTransparentTexel(const uint8_t* rgba, size_t bytes) {
  for (size_t i = 3; i < bytes; i += 4)
    if (rgba[i] != 255) return true;
  return false;
}

void premultiply(uint8_t* rgba, size_t bytes) {
  for (size_t i = 0; i + 3 < bytes; i += 4) {
    const unsigned a = rgba[i + 3];
    for (size_t c = 0; c < 3; ++c) rgba[i + c] = uint8_t((rgba[i + c] * a + 127) / 255);
  }
}

// Reads the file through FileUtils and decodes it into either holder; every error names
// the file.
template <class Holder>
bool decodeFile(Holder& image, const std::string& path, std::string& error) {
  std::string readError;
  std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(path, &readError);
  if (bytes.empty()) {
    error = readError.empty() ? path + ": empty file" : readError;
    return false;
  }
  std::string why;
  if (!image.initWithData(bytes.data(), bytes.size(), why)) {
    error = path + ": " + why;
    return false;
  }
  return true;
}
}  // namespace

DecodedImage::DecodedImage(DecodedImage&& other) noexcept { *this = std::move(other); }

DecodedImage& DecodedImage::operator=(DecodedImage&& other) noexcept {
  if (this != &other) {
    reset();
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::exchange(other.pixels_, nullptr);
    hasAlpha_ = std::exchange(other.hasAlpha_, false);
    premultiplied_ = std::exchange(other.premultiplied_, false);
  }
  return *this;
}

void DecodedImage::reset() {
  if (pixels_) stbi_image_free(pixels_);
  pixels_ = nullptr;
  width_ = height_ = 0;
  hasAlpha_ = premultiplied_ = false;
}

bool DecodedImage::initWithData(const uint8_t* data, size_t size, std::string& error) {
  reset();
  int w = 0, h = 0;
  uint8_t* px = decodeRgba(data, size, w, h, error);
  if (!px) return false;
  pixels_ = px;
  width_ = w;
  height_ = h;
  hasAlpha_ = hasTransparentTexel(pixels_, byteSize());
  return true;
}

bool DecodedImage::initWithFile(const std::string& path, std::string& error) {
  reset();
  return decodeFile(*this, path, error);
}

void DecodedImage::premultiplyAlpha() {
  if (premultiplied_ || !pixels_) return;
  if (hasAlpha_) premultiply(pixels_, byteSize());
  premultiplied_ = true;
}

bool Image::initWithData(const uint8_t* data, size_t size, std::string& error) {
  width_ = height_ = 0;
  rgba_.clear();
  int w = 0, h = 0;
  uint8_t* px = decodeRgba(data, size, w, h, error);
  if (!px) return false;
  width_ = w;
  height_ = h;
  rgba_.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  premultiplied_ = false;
  scanAlpha();
  return true;
}

bool Image::initWithFile(const std::string& path, std::string& error) { return decodeFile(*this, path, error); }

void Image::initWithRGBA(int width, int height, std::vector<uint8_t> rgba) {
  width_ = width;
  height_ = height;
  rgba_ = std::move(rgba);
  rgba_.resize(size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) * 4);
  premultiplied_ = false;
  scanAlpha();
}

void Image::scanAlpha() { hasAlpha_ = hasTransparentTexel(rgba_.data(), rgba_.size()); }

void Image::premultiplyAlpha() {
  if (premultiplied_) return;
  if (hasAlpha_) premultiply(rgba_.data(), rgba_.size());
  premultiplied_ = true;
}

bool Image::saveToPng(const std::string& path) const { return writePng(path, width_, height_, rgba_.data()); }

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0 || !rgba || !stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) {
    log(LogPriority::Error, "render", "%s: cannot write PNG", path.c_str());
    return false;
  }
  return true;
}

bool writeJpeg(const std::string& path, int width, int height, const uint8_t* rgba, int quality) {
  if (width <= 0 || height <= 0 || !rgba ||
      !stbi_write_jpg(path.c_str(), width, height, 4, rgba, quality < 1 ? 1 : quality > 100 ? 100 : quality)) {
    log(LogPriority::Error, "render", "%s: cannot write JPEG", path.c_str());
    return false;
  }
  return true;
}

}  // namespace qe
