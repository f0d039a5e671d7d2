/*
 * Creates, samples and frees GPU textures and offscreen targets, and makes them again after the
 * context is replaced. Each object stores its backend name with the serial of the backend that
 * made it, and later backend calls go through only while that serial is current. Constructors and
 * destructors keep two process-wide sets of live objects, which the recreateAll passes walk once a
 * new backend is current. A render target owns its framebuffer and colour buffer; the Texture2D it
 * hands out merely borrows the name.
 */
#include "engine/render/Texture2D.h"

#include <unordered_set>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderState.h"

namespace qe {

namespace {
// Null unless the current backend is the one that made the object. Names are only unique within a
// backend: a texture made under serial 1 must not delete the same number under serial 2.
RenderBackend* liveBackend(uint64_t serial) {
  RenderBackend* b = currentBackend();
  return (b && b->serial() == serial) ? b : nullptr;
}

// Every texture and target alive, for the pass that makes them again on a new context.
// Main thread only, as their GL objects are.
std::unordered_set<Texture2D*>& liveTextures() {
  // Allocated and never freed, so textures destroyed during static destruction can still erase
  // themselves.
  static auto* set = new std::unordered_set<Texture2D*>();
  return *set;
}
std::unordered_set<RenderTarget*>& liveTargets() {
  static auto* set = new std::unordered_set<RenderTarget*>();
  return *set;
}
}  // namespace

Texture2D::Texture2D() { liveTextures().insert(this); }

Texture2D* Texture2D::createWithImage(const Image& image) { return createWithInit<Texture2D>(image); }

Texture2D* Texture2D::createWithImage(DecodedImage& image) { return createWithInit<Texture2D>(image); }

Texture2D* Texture2D::createWithData(const uint8_t* rgba, int width, int height, bool premultiplied) {
  return createWithInit<Texture2D>(rgba, width, height, premultiplied);
}

Texture2D::~Texture2D() {
  destroy();
  liveTextures().erase(this);
}

// Nothing inside the loop may create or destroy a Texture2D, since that would change the set being
// walked.
void Texture2D::recreateAll(size_t& made, size_t& failed, size_t& leftEmpty) {
  RenderBackend* b = currentBackend();
  for (Texture2D* t : liveTextures()) {
    if (!t->owned_ || !t->name_) continue;  // a target's colour buffer: its target remakes it
    t->name_ = 0;  // gone with the old context; nothing to delete
    if (t->path_.empty()) {
      ++leftEmpty;
      continue;
    }
    DecodedImage image;
    std::string error;
    // width_ and height_ are not updated here, so a file that now decodes to another size counts
    // as failed.
    if (!b || !image.initWithFile(t->path_, error) || image.width() != t->width_ ||
        image.height() != t->height_) {
      log(LogPriority::Error, "render", "texture %s cannot be made again: %s", t->path_.c_str(),
          error.empty() ? "no backend, or its file changed size" : error.c_str());
      ++failed;
      continue;
    }
    image.premultiplyAlpha();
    // As it was sampled last: a draw may have it forced to the nearest texel.
    const TextureParams sampling{!t->forcedNearest_ && t->params_.linear, t->params_.repeat};
    t->name_ = b->createTexture(t->width_, t->height_, image.data(), sampling);
    t->backendSerial_ = b->serial();
    ++(t->name_ ? made : failed);
  }
}

void Texture2D::destroy() {
  if (name_ && owned_) {
    if (RenderBackend* b = liveBackend(backendSerial_)) {
      // Forgotten before deletion because GL may give the same number to a later texture.
      currentRenderState().forgetTexture(name_);
      b->deleteTexture(name_);
    }
  }
  name_ = 0;
}

bool Texture2D::initWithImage(const Image& image) {
  if (image.width() <= 0 || image.height() <= 0) return false;
  // For an opaque image hasAlpha() is false, so it is stored as not premultiplied and its pixels
  // go up unchanged.
  if (!image.hasAlpha() || image.isPremultiplied())
    return initWithData(image.rgba().data(), image.width(), image.height(), image.hasAlpha());
  // Straight alpha from a file: premultiply so filtering and blending need no fix-ups.
  Image copy = image;
  copy.premultiplyAlpha();
  return initWithData(copy.rgba().data(), copy.width(), copy.height(), true);
}

bool Texture2D::initWithImage(DecodedImage& image) {
  if (!image.data() || image.width() <= 0 || image.height() <= 0) return false;
  image.premultiplyAlpha();
  return initWithData(image.data(), image.width(), image.height(), image.hasAlpha());
}

// The old texture goes first, so a failure leaves this one with name 0. Null rgba reaches the
// backend as it is.
bool Texture2D::initWithData(const uint8_t* rgba, int width, int height, bool premultiplied) {
  destroy();
  RenderBackend* b = currentBackend();
  if (!b || width <= 0 || height <= 0) return false;
  uint32_t name = b->createTexture(width, height, rgba, params_);
  if (!name) return false;
  name_ = name;
  backendSerial_ = b->serial();
  owned_ = true;
  width_ = width;
  height_ = height;
  premultiplied_ = premultiplied;
  hasAlpha_ = false;
  if (rgba) {
    // Alpha is every fourth byte from index 3: a 2x1 image checks bytes 3 and 7. One value below
    // 255 settles it.
    for (size_t i = 3; i < size_t(width) * size_t(height) * 4; i += 4)
      if (rgba[i] != 255) {
        hasAlpha_ = true;
        break;
      }
  } else {
    // Without pixels to inspect, the texture is treated as having alpha.
    hasAlpha_ = true;
  }
  return true;
}

void Texture2D::adopt(uint32_t name, int width, int height, bool premultiplied, bool hasAlpha) {
  destroy();
  RenderBackend* b = currentBackend();
  name_ = name;
  backendSerial_ = b ? b->serial() : 0;
  // Not owned, so destroy() only clears the name and recreateAll passes it by.
  owned_ = false;
  width_ = width;
  height_ = height;
  premultiplied_ = premultiplied;
  hasAlpha_ = hasAlpha;
}

void Texture2D::setTexParameters(TextureParams params) {
  if (params == params_) return;
  params_ = params;
  // The backend now receives the parameters unmodified, which ends any forced nearest sampling.
  forcedNearest_ = false;
  if (RenderBackend* b = liveBackend(backendSerial_); b && name_) b->setTextureParams(name_, params);
}

void Texture2D::useNearestSampling(bool nearest) {
  // Forcing matters only for linear parameters. With those, true uploads nearest once, a repeated
  // true does nothing, and false uploads linear again.
  const bool force = nearest && params_.linear;
  if (force == forcedNearest_) return;
  forcedNearest_ = force;
  if (RenderBackend* b = liveBackend(backendSerial_); b && name_)
    b->setTextureParams(name_, TextureParams{!force && params_.linear, params_.repeat});
}

RenderTarget* RenderTarget::create(int width, int height) { return createWithInit<RenderTarget>(width, height); }

RenderTarget::RenderTarget() { liveTargets().insert(this); }

void RenderTarget::recreateAll(size_t& made, size_t& failed) {
  RenderBackend* b = currentBackend();
  for (RenderTarget* r : liveTargets()) {
    if (!r->fbo_) continue;
    uint32_t tex = 0;
    r->fbo_ = b ? b->createRenderTarget(r->width_, r->height_, tex) : 0;
    r->textureName_ = r->fbo_ ? tex : 0;
    r->backendSerial_ = b ? b->serial() : 0;
    // The same Texture2D object takes the new name, so pointers to it stay valid. It does not own
    // the old name, so nothing is deleted on the new backend.
    r->texture_->adopt(r->textureName_, r->width_, r->height_, true, true);
    ++(r->fbo_ ? made : failed);
  }
}

bool RenderTarget::init(int width, int height) {
  RenderBackend* b = currentBackend();
  if (!b || width <= 0 || height <= 0) return false;
  uint32_t tex = 0;
  fbo_ = b->createRenderTarget(width, height, tex);
  if (!fbo_) {
    log(LogPriority::Error, "render", "cannot create a %dx%d render target", width, height);
    return false;
  }
  backendSerial_ = b->serial();
  width_ = width;
  height_ = height;
  Texture2D* t = createWithInit<Texture2D>();
  // The target's texture is owned here (deleted with the framebuffer).
  t->adopt(tex, width, height, true, true);
  texture_ = t;
  textureName_ = tex;
  return true;
}

RenderTarget::~RenderTarget() {
  liveTargets().erase(this);
  // Zero when init failed or the target could not be made again; there is nothing to free then.
  if (!fbo_) return;
  if (RenderBackend* b = liveBackend(backendSerial_)) {
    RenderState& st = currentRenderState();
    st.forgetRenderTarget(fbo_);
    st.forgetTexture(textureName_);
    b->deleteRenderTarget(fbo_);
    // Deleted here because texture_ does not own the name and will not delete it itself.
    b->deleteTexture(textureName_);
  }
}

}  // namespace qe
