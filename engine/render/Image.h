#pragma once
// Decoded pixels (RGBA8, rows top to bottom) from PNG or JPEG bytes. Safe to use on any
// thread: decoding touches no GL.
#include <cstdint>
#include <string>
#include <vector>

namespace qe {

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
