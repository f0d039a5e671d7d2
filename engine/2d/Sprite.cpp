/*
 * Keeps one quad in step with a picture's texture, rectangle, flips, size and colour, and hands it
 * to the renderer when the node is drawn. The create functions build an empty sprite first, then
 * run the matching init, which ends in setTextureRect or setSpriteFrame; both store the geometry
 * and rebuild the quad through updateQuadPositions. Colour takes a path of its own,
 * updateQuadColor. Drawing recomputes no vertices, so a change to a field the quad depends on must
 * be followed by the matching update.
 */
#include "engine/2d/Sprite.h"

#include "engine/2d/Quad.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace qe {

Sprite* Sprite::create() { return createWithInit<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
  auto* s = createWithInit<Sprite>();
  if (s && s->initWithFile(file)) return s;
  return nullptr;  // the pool still owns the failed object and frees it
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
  auto* s = createWithInit<Sprite>();
  if (s && s->initWithFile(file, rect)) return s;
  return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
  auto* s = createWithInit<Sprite>();
  if (s && s->initWithTexture(texture)) return s;
  return nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  auto* s = createWithInit<Sprite>();
  if (s && s->initWithTexture(texture, rect, rotated)) return s;
  return nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  auto* s = createWithInit<Sprite>();
  if (s && s->initWithSpriteFrame(frame)) return s;
  return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
  auto* s = createWithInit<Sprite>();
  if (s && s->initWithSpriteFrameName(name)) return s;
  return nullptr;
}

// The quad's colours are otherwise written only when a colour or opacity setter or update runs, so
// a sprite that is never tinted depends on the call here.
bool Sprite::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  updateQuadColor();
  return true;
}

bool Sprite::initWithFile(const std::string& file) {
  Texture2D* tex = TextureCache::getInstance()->addImage(file);
  if (!tex) return false;  // the cache has said which file and why
  initWithTexture(tex);
  // Set after initWithTexture, which clears both names.
  fileName_ = file;
  return true;
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
  Texture2D* tex = TextureCache::getInstance()->addImage(file);
  if (!tex) return false;  // the cache has said which file and why
  initWithTexture(tex, rect, false);
  fileName_ = file;
  return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
  if (!texture) return false;
  return initWithTexture(texture, Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh())), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  if (!texture) return false;
  // Stored before setTextureRect, because the texture coordinates are fractions of this texture's
  // pixel size.
  texture_ = texture;
  fileName_.clear();
  frameName_.clear();
  setTextureRect(rect, rotated, rect.size);
  return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (!frame) return false;
  setSpriteFrame(frame);
  return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (!frame) {
    logOnce(LogPriority::Error, "Sprite", "cannot create a sprite from the frame '%s'", name.c_str());
    return false;
  }
  return initWithSpriteFrame(frame);
}

// Keeps the rectangle and content size; only the coordinates change. A right edge at pixel 64 is
// 0.25 on a 256-pixel-wide texture and 0.5 on a 128-pixel one.
void Sprite::setTexture(Texture2D* texture) {
  texture_ = texture;
  updateQuadPositions();
}

// Unlike the pointer overload, this shows the whole new image and drops any earlier rotation, trim
// offset and frame name.
void Sprite::setTexture(const std::string& file) {
  Texture2D* tex = TextureCache::getInstance()->addImage(file);
  if (!tex) return;
  texture_ = tex;
  fileName_ = file;
  frameName_.clear();
  setTextureRect(Rect(0, 0, float(tex->getPixelsWide()), float(tex->getPixelsHigh())));
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
  rect_ = rect;
  rotated_ = rotated;
  untrimmed_ = untrimmedSize;
  frameOffset_ = Vec2();
  // Calls the base directly, so the quad is rebuilt once, below, and not a second time by the
  // override.
  Node::setContentSize(untrimmedSize);
  updateQuadPositions();
}

// A null frame leaves the sprite as it was. A frame without a texture still sets the size, and
// draw then submits nothing.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) return;
  texture_ = frame->getTexture();
  frameName_ = frame->getName();
  fileName_.clear();
  rect_ = frame->getRect();
  rotated_ = frame->isRotated();
  untrimmed_ = frame->getOriginalSize();
  frameOffset_ = frame->getOffset();
  Node::setContentSize(untrimmed_);
  updateQuadPositions();
}

// An unknown name gives a null frame, so the sprite keeps its current picture.
void Sprite::setSpriteFrame(const std::string& name) {
  setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

// Builds a new frame on each call, so two results for the same picture are different objects.
SpriteFrame* Sprite::getSpriteFrame() const {
  if (!texture_ && frameName_.empty()) return nullptr;  // an atlas frame without its page is still a frame
  SpriteFrame* f = SpriteFrame::create(texture_.get(), rect_, rotated_, frameOffset_, untrimmed_);
  if (f) f->setName(frameName_);
  return f;
}

// Compares texture and rectangle, not pointers, because the sprite copies a frame's fields and
// does not keep the frame.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  return frame && frame->getTexture() == texture_.get() && frame->getRect() == rect_;
}

void Sprite::setFlippedX(bool f) {
  if (flipX_ == f) return;
  flipX_ = f;
  updateQuadPositions();
}

void Sprite::setFlippedY(bool f) {
  if (flipY_ == f) return;
  flipY_ = f;
  updateQuadPositions();
}

// A blend function set by hand wins, even for an opaque picture. The choice is made at each draw,
// so an opaque picture begins to blend once its displayed opacity falls to 254.
BlendFunc Sprite::getBlendFunc() const {
  if (blend_) return *blend_;
  if (!texture_) return BlendFunc::ALPHA_NON_PREMULTIPLIED;
  // Opaque pictures at full opacity skip blending: it is what fill rate costs most.
  if (!texture_->hasAlpha() && getDisplayedOpacity() == 255) return BlendFunc::DISABLE;
  return texture_->defaultBlendFunc();
}

void Sprite::setContentSize(const Size& s) {
  Node::setContentSize(s);
  updateQuadPositions();
}

// Centres the trimmed rectangle in the content size, then shifts it by the frame offset, all
// scaled by the stretch. For content 200x100, untrimmed size 100x100, rectangle 60x40 and offset
// (10, 5), the scale is 2 and 1, the quad 120x40, x = 40 + 20 = 60 and y = 30 + 5 = 35.
void Sprite::updateQuadPositions() {
  const Size content = getContentSize();
  // A stretched sprite (content size changed by hand) stretches the picture with it.
  float sx = untrimmed_.width > 0 ? content.width / untrimmed_.width : 1;
  // An untrimmed size of zero would divide by zero, so that axis keeps scale 1.
  float sy = untrimmed_.height > 0 ? content.height / untrimmed_.height : 1;
  float w = rect_.size.width * sx, h = rect_.size.height * sy;
  float ox = frameOffset_.x * sx, oy = frameOffset_.y * sy;
  // Flipping mirrors about the untrimmed centre, so the offset changes sign too: in the example
  // above x becomes 40 - 20 = 20. Without this a trimmed picture would sit on the wrong side.
  if (flipX_) ox = -ox;
  if (flipY_) oy = -oy;
  float x = (content.width - w) / 2 + ox;
  float y = (content.height - h) / 2 + oy;
  quad::setRect(quad_, x, y, w, h);
  // Without a texture there is no size to divide by; setting one later runs this function again.
  if (texture_) {
    quad::setTexCoords(quad_, rect_, float(texture_->getPixelsWide()), float(texture_->getPixelsHigh()), rotated_,
                       flipX_, flipY_);
  }
}

void Sprite::updateQuadColor() {
  const Color3B c = getDisplayedColor();
  quad::setColor(quad_, Color4B(c, getDisplayedOpacity()));
}

void Sprite::setOpacity(uint8_t o) {
  // The base goes first, since updateQuadColor reads the displayed value back from it. The three
  // overrides below keep the same order.
  Node::setOpacity(o);
  updateQuadColor();
}

void Sprite::setColor(const Color3B& c) {
  Node::setColor(c);
  updateQuadColor();
}

void Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
  Node::updateDisplayedOpacity(parentOpacity);
  updateQuadColor();
}

void Sprite::updateDisplayedColor(const Color3B& parentColor) {
  Node::updateDisplayedColor(parentColor);
  updateQuadColor();
}

void Sprite::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
  // Covers empty sprites, frames whose page did not load and empty rectangles.
  if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0) return;
  command_.initQuads(getGlobalZOrder(), texture_.get(), getBlendFunc(), &quad_, 1, transform);
  renderer.addCommand(&command_);
}

// Writes one source at most: the frame name, else the file, else the path of a texture that was
// passed in directly. Flips appear only when set.
void Sprite::dumpFields(JsonWriter& w) const {
  if (!frameName_.empty()) w.field("frame", frameName_);
  else if (!fileName_.empty()) w.field("file", fileName_);
  else if (texture_ && !texture_->getPath().empty()) w.field("file", texture_->getPath());
  if (flipX_) w.field("flipX", true);
  if (flipY_) w.field("flipY", true);
}

}  // namespace qe
