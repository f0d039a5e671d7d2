// Feeds arbitrary bytes to the PNG and JPEG decoders. A refusal must say why; a decoded
// image must be the size it claims, the same through both holders, and premultiply to
// colours no brighter than their alpha.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/Image.h"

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
