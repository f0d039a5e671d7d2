#pragma once
// A texture on the current backend. Images with alpha are stored premultiplied; opaque
// ones (JPEGs, PNGs without transparent pixels) are flagged so the renderer can draw them
// without blending. On the null backend a texture keeps its size and pixels in memory.
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/RenderBackend.h"

namespace qe {

class Image;
class DecodedImage;

class Texture2D : public Ref {
 public:
  // Null when there is no backend or the backend refuses.
  static Texture2D* createWithImage(const Image& image);
  // Premultiplies `image` in place when it has straight alpha, then uploads it: no copy of
  // the pixels is made, so the caller can free them the moment this returns.
  static Texture2D* createWithImage(DecodedImage& image);
  // RGBA rows top to bottom; `premultiplied` says whether colour is already multiplied by alpha.
  static Texture2D* createWithData(const uint8_t* rgba, int width, int height, bool premultiplied = false);
  Texture2D();
  ~Texture2D() override;

  bool init() { return true; }
  bool init(const Image& image) { return initWithImage(image); }
  bool init(DecodedImage& image) { return initWithImage(image); }
  bool init(const uint8_t* rgba, int width, int height, bool premultiplied) {
    return initWithData(rgba, width, height, premultiplied);
  }
  bool initWithImage(const Image& image);
  bool initWithImage(DecodedImage& image);
  bool initWithData(const uint8_t* rgba, int width, int height, bool premultiplied);

  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  // Size in design units (one texel = one unit).
  Size getContentSize() const { return Size(float(width_), float(height_)); }
  uint32_t getName() const { return name_; }
  bool hasPremultipliedAlpha() const { return premultiplied_; }
  // False when every texel is fully opaque.
  bool hasAlpha() const { return hasAlpha_; }
  // The blend function a sprite of this texture should use by default.
  BlendFunc defaultBlendFunc() const {
    return premultiplied_ ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
  }

  void setTexParameters(TextureParams params);
  const TextureParams& getTexParameters() const { return params_; }
  void setAliasTexParameters() { setTexParameters({false, params_.repeat}); }
  void setAntiAliasTexParameters() { setTexParameters({true, params_.repeat}); }
  // For one draw: sample the nearest texel even when the parameters ask for bilinear
  // (the renderer's pixel-exact draws), or go back to the parameters. Touches the backend
  // only when the sampling changes.
  void useNearestSampling(bool nearest);

  // Where it came from (the full path for cache entries); empty for made-up textures.
  const std::string& getPath() const { return path_; }
  void setPath(std::string p) { path_ = std::move(p); }

  // The GL context that held every texture is gone (the renderer has a new backend): each
  // live texture of a file is made again from its file, with its parameters; the others
  // are left empty (name 0) for their owners to fill. Counts what was made, what could not
  // be and what was left empty.
  static void recreateAll(size_t& made, size_t& failed, size_t& leftEmpty);

 protected:
  friend class RenderTarget;
  // Adopts a texture the backend made elsewhere (a render target's colour buffer).
  void adopt(uint32_t name, int width, int height, bool premultiplied, bool hasAlpha);

 private:
  void destroy();
  uint32_t name_ = 0;
  uint64_t backendSerial_ = 0;
  bool owned_ = true;
  int width_ = 0, height_ = 0;
  bool premultiplied_ = false, hasAlpha_ = true;
  TextureParams params_;
  bool forcedNearest_ = false;  // the backend samples nearest although params_ say linear
  std::string path_;
};

// An offscreen colour target with depth that commands can be rendered into (see
// Renderer::renderToTarget); its texture is drawn like any other (premultiplied).
class RenderTarget : public Ref {
 public:
  static RenderTarget* create(int width, int height);
  RenderTarget();
  ~RenderTarget() override;
  // As Texture2D::recreateAll: every live target is made again, empty, at its size.
  static void recreateAll(size_t& made, size_t& failed);
  bool init(int width, int height);
  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  uint32_t getFramebuffer() const { return fbo_; }
  Texture2D* getTexture() const { return texture_; }

 private:
  uint32_t fbo_ = 0, textureName_ = 0;
  uint64_t backendSerial_ = 0;
  int width_ = 0, height_ = 0;
  RefPtr<Texture2D> texture_;
};

}  // namespace qe
