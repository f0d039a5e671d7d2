#include "engine/render/Image.h"

#include <cstring>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

// Private copies (static functions): other parts of the tree compile their own.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace qe {

namespace {
// Images larger than this are refused before decoding: no asset comes near it, and a
// damaged header must not make us allocate gigabytes.
constexpr int kMaxSide = 8192;
}  // namespace

bool Image::initWithData(const uint8_t* data, size_t size, std::string& error) {
  width_ = height_ = 0;
  rgba_.clear();
  if (!data || size == 0) {
    error = "empty image data";
    return false;
  }
  if (size > size_t(INT32_MAX)) {
    error = "image data too large";
    return false;
  }
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, int(size), &w, &h, &comp)) {
    const char* why = stbi_failure_reason();
    error = std::string("not a PNG or JPEG image (") + (why ? why : "unknown format") + ")";
    return false;
  }
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    error = "image size " + std::to_string(w) + "x" + std::to_string(h) + " out of range";
    return false;
  }
  stbi_uc* px = stbi_load_from_memory(data, int(size), &w, &h, &comp, 4);
  if (!px) {
    const char* why = stbi_failure_reason();
    error = std::string("damaged image (") + (why ? why : "decode failed") + ")";
    return false;
  }
  width_ = w;
  height_ = h;
  rgba_.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  premultiplied_ = false;
  scanAlpha();
  return true;
}

bool Image::initWithFile(const std::string& path, std::string& error) {
  std::string readError;
  std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(path, &readError);
  if (bytes.empty()) {
    error = readError.empty() ? path + ": empty file" : readError;
    return false;
  }
  std::string why;
  if (!initWithData(bytes.data(), bytes.size(), why)) {
    error = path + ": " + why;
    return false;
  }
  return true;
}

void Image::initWithRGBA(int width, int height, std::vector<uint8_t> rgba) {
  width_ = width;
  height_ = height;
  rgba_ = std::move(rgba);
  rgba_.resize(size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) * 4);
  premultiplied_ = false;
  scanAlpha();
}

void Image::scanAlpha() {
  hasAlpha_ = false;
  for (size_t i = 3; i < rgba_.size(); i += 4)
    if (rgba_[i] != 255) {
      hasAlpha_ = true;
      return;
    }
}

void Image::premultiplyAlpha() {
  if (premultiplied_) return;
  if (hasAlpha_) {
    for (size_t i = 0; i + 3 < rgba_.size(); i += 4) {
      unsigned a = rgba_[i + 3];
      for (int c = 0; c < 3; ++c) rgba_[i + size_t(c)] = uint8_t((rgba_[i + size_t(c)] * a + 127) / 255);
    }
  }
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
