#pragma once
// Decoded pixels (RGBA8, rows top to bottom) from PNG or JPEG bytes. Safe to use on any
// thread: decoding touches no GL.
//
// Two holders: Image keeps its pixels in a vector, for code that reads or edits them;
// DecodedImage keeps the decoder's own buffer, for a texture upload that frees it right
// after. PNG is read with libpng and JPEG with libjpeg-turbo. Every buffer of a decode from
// 64 KiB up (the pixels, and libpng's work space; libjpeg keeps its own, a few rows for a
// sequential file) is mapped from the system on its own and unmapped when freed: through
// the C heap, each freed image would leave a hole that the program's smaller allocations
// reuse piecemeal, so the heap could not shrink again, and the allocator's rising mmap
// threshold would pull later large blocks (the GL driver's texture storage among them) into
// that heap too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qe {

class DecodedImage {
 public:
  DecodedImage() = default;
  DecodedImage(DecodedImage&& other) noexcept;
  DecodedImage& operator=(DecodedImage&& other) noexcept;
  DecodedImage(const DecodedImage&) = delete;
  DecodedImage& operator=(const DecodedImage&) = delete;
  ~DecodedImage() { reset(); }

  // False, with `error` saying why, for unreadable or damaged data.
  bool initWithData(const uint8_t* data, size_t size, std::string& error);
  // Reads the file through FileUtils; false (and an error naming the file) on failure.
  bool initWithFile(const std::string& path, std::string& error);
  // Frees the pixels.
  void reset();

  int width() const { return width_; }
  int height() const { return height_; }
  // Null when nothing is decoded.
  const uint8_t* data() const { return pixels_; }
  uint8_t* data() { return pixels_; }
  size_t byteSize() const { return size_t(width_) * size_t(height_) * 4; }
  bool hasAlpha() const { return hasAlpha_; }
  bool isPremultiplied() const { return premultiplied_; }
  void premultiplyAlpha();

 private:
  int width_ = 0, height_ = 0;
  uint8_t* pixels_ = nullptr;
  bool hasAlpha_ = false, premultiplied_ = false;
};

class Image {
 public:
  // False, with `error` saying why, for unreadable or damaged data.
  bool initWithData(const uint8_t* data, size_t size, std::string& error);
  // Reads the file through FileUtils; false (and an error naming the file) on failure.
  bool initWithFile(const std::string& path, std::string& error);
  // Takes ownership of ready RGBA pixels.
  void initWithRGBA(int width, int height, std::vector<uint8_t> rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& rgba() const { return rgba_; }
  std::vector<uint8_t>& rgba() { return rgba_; }
  // True when some pixel is not fully opaque.
  bool hasAlpha() const { return hasAlpha_; }
  bool isPremultiplied() const { return premultiplied_; }
  // Multiplies colour by alpha in place (what the renderer expects of images with alpha).
  void premultiplyAlpha();

  // Writes a PNG; false (and a log line) on failure.
  bool saveToPng(const std::string& path) const;

 private:
  void scanAlpha();
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgba_;
  bool hasAlpha_ = false, premultiplied_ = false;
};

// Writes RGBA rows (top to bottom) as a PNG file. False on failure.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba);
// Writes RGBA rows as a JPEG (alpha dropped), quality 1..100. False on failure.
bool writeJpeg(const std::string& path, int width, int height, const uint8_t* rgba, int quality = 95);

}  // namespace qe
