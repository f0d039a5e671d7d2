#include "engine/render/Image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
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

// Reading is libpng's and libjpeg-turbo's; writing (screenshots, the tests' fixtures) is
// stb_image_write's, a private copy.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace qe::detail {

namespace {
// Each block starts with its mapped length (0: it came from malloc) and the size asked
// for; 16 bytes whatever the size of size_t (8 of them on 32-bit ARM) keep the caller's
// part aligned as malloc's would be.
struct BlockHeader {
  size_t mapped;
  size_t size;
};
constexpr size_t kHeader = 16;
static_assert(sizeof(BlockHeader) <= kHeader && alignof(std::max_align_t) <= kHeader);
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

// A longest message plus the decoder's name and a little more.
constexpr size_t kMessage = 256;

// Both decoders report failure by jumping back to where the decode began (they are C
// libraries and must not be unwound through): only plain data lives across the jump.
struct PngFailure {
  std::jmp_buf jump;
  char message[kMessage];
};

struct PngSource {
  const uint8_t* data;
  size_t size, pos;
};

[[noreturn]] void pngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message ? message : "decode failed");
  std::longjmp(failure->jump, 1);
}

// Warnings are about ancillary chunks (a bad colour profile, a damaged text chunk), which we
// do not use; libpng drops them and goes on.
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->size - src->pos) png_error(png, "file ends early");
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
}

// libpng's own blocks: rows, zlib state, chunk data. A chunk may declare up to 2 GiB, which
// libpng would allocate and fill before it finds the file ends; nothing we read needs more
// than a few rows of the largest image we take, so a larger request is a damaged file.
constexpr size_t kMaxLibpngBlock = size_t(8) << 20;

png_voidp pngAlloc(png_structp, png_alloc_size_t size) {
  return size > kMaxLibpngBlock ? nullptr : detail::decodeAlloc(size);
}
void pngFree(png_structp, png_voidp block) { detail::decodeFree(block); }

// RGBA rows straight into a decode buffer, whatever the PNG's colour type, depth and
// interlacing; null with `message` set on failure.
uint8_t* decodePng(const uint8_t* data, size_t size, int& width, int& height, char (&message)[kMessage]) {
  PngFailure failure{};
  PngSource src{data, size, 0};
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &failure, pngError, pngWarning, nullptr,
                                             pngAlloc, pngFree);
  if (!png) {
    std::snprintf(message, kMessage, "cannot start the decoder");
    return nullptr;
  }
  png_infop volatile info = nullptr;
  uint8_t* volatile pixels = nullptr;
  if (setjmp(failure.jump)) {
    png_infop made = info;
    png_destroy_read_struct(&png, made ? &made : nullptr, nullptr);
    detail::decodeFree(pixels);
    std::memcpy(message, failure.message, kMessage);
    return nullptr;
  }
  info = png_create_info_struct(png);
  if (!info) png_error(png, "out of memory");
  png_set_read_fn(png, &src, pngRead);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr);
  if (w > png_uint_32(kMaxSide) || h > png_uint_32(kMaxSide)) {
    std::snprintf(failure.message, sizeof failure.message, "image size %ux%u out of range", unsigned(w),
                  unsigned(h));
    std::longjmp(failure.jump, 1);
  }
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (transparency) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  if (!(colourType & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t stride = size_t(w) * 4;
  if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row layout");
  pixels = static_cast<uint8_t*>(detail::decodeAlloc(stride * h));
  if (!pixels) png_error(png, "out of memory");
  // An interlaced image's later passes fill in the rows the earlier ones began.
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, pixels + y * stride, nullptr);
  png_infop made = info;
  png_destroy_read_struct(&png, &made, nullptr);
  width = int(w);
  height = int(h);
  return pixels;
}

struct JpegFailure {
  jpeg_error_mgr manager;  // first, so the decoder's error pointer is ours too
  std::jmp_buf jump;
  char message[kMessage];
};

// A progressive file can repeat scans without end; real ones have about ten.
constexpr int kMaxJpegScans = 200;

[[noreturn]] void jpegFail(j_common_ptr jpeg) {
  auto* failure = reinterpret_cast<JpegFailure*>(jpeg->err);
  char text[JMSG_LENGTH_MAX];
  (*jpeg->err->format_message)(jpeg, text);
  std::snprintf(failure->message, sizeof failure->message, "%s", text);
  std::longjmp(failure->jump, 1);
}

// Warnings (level -1) mostly mean damaged data that the decoder would paint over in
// grey: we refuse the file instead. Odd but harmless headers are let through.
void jpegMessage(j_common_ptr jpeg, int level) {
  if (level >= 0) return;
  const int code = jpeg->err->msg_code;
  if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC) return;
  jpegFail(jpeg);
}

void jpegProgress(j_common_ptr jpeg) {
  auto* d = reinterpret_cast<j_decompress_ptr>(jpeg);
  if (d->input_scan_number > kMaxJpegScans) {
    auto* failure = reinterpret_cast<JpegFailure*>(jpeg->err);
    std::snprintf(failure->message, sizeof failure->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(failure->jump, 1);
  }
}

uint8_t* decodeJpeg(const uint8_t* data, size_t size, int& width, int& height, char (&message)[kMessage]) {
  jpeg_decompress_struct jpeg{};
  JpegFailure failure{};
  jpeg_progress_mgr progress{};
  uint8_t* volatile pixels = nullptr;
  jpeg.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpegFail;
  failure.manager.emit_message = jpegMessage;
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&jpeg);
    detail::decodeFree(pixels);
    std::memcpy(message, failure.message, kMessage);
    return nullptr;
  }
  jpeg_create_decompress(&jpeg);
  progress.progress_monitor = jpegProgress;
  jpeg.progress = &progress;
  // The decoder's whole-image buffers (progressive files) stay below this.
  jpeg.mem->max_memory_to_use = 512L << 20;
  jpeg_mem_src(&jpeg, data, static_cast<unsigned long>(size));
  jpeg_read_header(&jpeg, TRUE);
  if (jpeg.image_width > JDIMENSION(kMaxSide) || jpeg.image_height > JDIMENSION(kMaxSide)) {
    std::snprintf(failure.message, sizeof failure.message, "image size %ux%u out of range",
                  unsigned(jpeg.image_width), unsigned(jpeg.image_height));
    std::longjmp(failure.jump, 1);
  }
  jpeg.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&jpeg);
  if (jpeg.output_components != 4 || jpeg.output_width != jpeg.image_width ||
      jpeg.output_height != jpeg.image_height) {
    std::snprintf(failure.message, sizeof failure.message, "unexpected output layout");
    std::longjmp(failure.jump, 1);
  }
  const size_t stride = size_t(jpeg.output_width) * 4;
  pixels = static_cast<uint8_t*>(detail::decodeAlloc(stride * jpeg.output_height));
  if (!pixels) {
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    std::longjmp(failure.jump, 1);
  }
  while (jpeg.output_scanline < jpeg.output_height) {
    JSAMPROW row = pixels + size_t(jpeg.output_scanline) * stride;
    jpeg_read_scanlines(&jpeg, &row, 1);
  }
  width = int(jpeg.output_width);
  height = int(jpeg.output_height);
  // What follows the last row (the end marker, trailing bytes) is not read.
  jpeg_destroy_decompress(&jpeg);
  return pixels;
}

// Straight RGBA in a decode buffer (freed with detail::decodeFree), or null with `error` set.
uint8_t* decodeRgba(const uint8_t* data, size_t size, int& width, int& height, std::string& error) {
  width = height = 0;
  if (!data || size == 0) {
    error = "empty image data";
    return nullptr;
  }
  static constexpr uint8_t kJpegStart[] = {0xff, 0xd8};
  char message[kMessage] = {};
  uint8_t* px = nullptr;
  int w = 0, h = 0;
  const char* format = nullptr;
  if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) {
    format = "PNG";
    px = decodePng(data, size, w, h, message);
  } else if (size >= 2 && std::memcmp(data, kJpegStart, 2) == 0) {
    format = "JPEG";
    px = decodeJpeg(data, size, w, h, message);
  } else {
    error = "not a PNG or JPEG image";
    return nullptr;
  }
  if (!px) {
    error = std::string("damaged image (") + format + ": " + message + ")";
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
  detail::decodeFree(pixels_);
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
  detail::decodeFree(px);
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
