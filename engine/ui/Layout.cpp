/*
 * Draws an optional colour quad and background sprite behind its children and can clip them to its
 * box. When clipping is on, visit brackets the normal traversal with two custom commands that push
 * and pop the clip when the renderer runs them. The commands and the quad are members because the
 * renderer is given their addresses.
 */
#include "engine/ui/Layout.h"

#include "engine/2d/Quad.h"
#include "engine/2d/Sprite.h"
#include "engine/render/Renderer.h"

namespace qe::ui {

Layout* Layout::create() { return createWithInit<Layout>(); }

bool Layout::init() {
  if (!Widget::init()) return false;
  setAnchorPoint(Vec2(0, 0));
  // Run at draw time, in the frame's order: everything submitted between them is clipped.
  clipBegin_.func = [this] { Renderer::getInstance()->pushClip(clipTransform_, getContentSize()); };
  clipEnd_.func = [] { Renderer::getInstance()->popClip(); };
  return true;
}

void Layout::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!clipping_ || !isVisible()) {
    Widget::visit(renderer, parentTransform, parentFlags);
    return;
  }
  // Stored in a member because the push callback reads it later, when the command runs.
  clipTransform_ = parentTransform * getNodeToParentTransform();
  clipBegin_.init(getGlobalZOrder());
  renderer.addCommand(&clipBegin_);
  Widget::visit(renderer, parentTransform, parentFlags);
  clipEnd_.init(getGlobalZOrder());
  renderer.addCommand(&clipEnd_);
}

void Layout::setBackGroundColor(const Color4B& c) {
  hasColour_ = true;
  colour_ = c;
  refreshColourQuad();
}

bool Layout::setBackGroundImage(const std::string& image, TextureResType type) {
  Sprite* s = loadSprite(image, type);
  // A failed load returns here with the previous background still in place.
  if (!s) return false;
  if (background_) removeChild(background_, true);
  background_ = s;
  s->setAnchorPoint(Vec2(0, 0));
  addChild(s, -100);
  const Size& size = getContentSize();
  // Before the layout has a size the sprite keeps its own; setContentSize stretches it later.
  if (size.width > 0 && size.height > 0) s->setContentSize(size);
  return true;
}

void Layout::setContentSize(const Size& s) {
  Widget::setContentSize(s);
  if (background_) background_->setContentSize(s);
  refreshColourQuad();
}

void Layout::refreshColourQuad() {
  const Size& s = getContentSize();
  quad::setRect(quad_, 0, 0, s.width, s.height);
  quad::setColor(quad_, colour_);
}

void Layout::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
  if (!hasColour_ || colour_.a == 0) return;
  // Fades a copy, so colour_ keeps its full alpha for the next frame: alpha 128 at opacity 128
  // gives 128 * 128 / 255 = 64.
  Color4B c = colour_;
  c.a = static_cast<uint8_t>(unsigned(c.a) * getDisplayedOpacity() / 255);
  quad::setColor(quad_, c);
  command_.initQuads(getGlobalZOrder(), nullptr, c.a == 255 ? BlendFunc::DISABLE : BlendFunc::ALPHA_NON_PREMULTIPLIED,
                     &quad_, 1, transform);
  renderer.addCommand(&command_);
}

}  // namespace qe::ui
