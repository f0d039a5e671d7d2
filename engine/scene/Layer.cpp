/*
 * Provides a container node sized to the visible area and a variant that fills its box with one
 * colour. The colour is split into the node's colour and opacity, so cascading from parents
 * applies, and is put together again when the layer is drawn as a single untextured quad.
 */
#include "engine/scene/Layer.h"

#include "engine/base/JsonWriter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"

namespace qe {

Layer* Layer::create() { return createWithInit<Layer>(); }

bool Layer::init() {
  // The position now places the lower left corner, while rotation and scale still turn about the
  // centre set below.
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setContentSize(SceneManager::getInstance()->getVisibleSize());
  return true;
}

LayerColor* LayerColor::create() { return createWithInit<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
  Size s = SceneManager::getInstance()->getVisibleSize();
  return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float w, float h) {
  auto* l = new LayerColor();
  if (!l->initWithColor(color, w, h)) { delete l; return nullptr; }
  l->autorelease();
  return l;
}

// Fully transparent, so draw submits nothing until an opacity is set.
bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
  Size s = SceneManager::getInstance()->getVisibleSize();
  return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float w, float h) {
  // The qualified call matters: a plain init() would dispatch to LayerColor::init, which calls
  // back into this method without end.
  if (!Layer::init()) return false;
  setColor(Color3B(color.r, color.g, color.b));
  setOpacity(color.a);
  setContentSize(Size(w, h));
  return true;
}

Color4B LayerColor::getDrawColor() const { return Color4B(getDisplayedColor(), getDisplayedOpacity()); }

void LayerColor::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
  const Color4B c = getDrawColor();
  if (c.a == 0) return;
  const Size& s = getContentSize();
  // Corners are in the layer's own units; the transform goes along with the command. The quad and
  // the command are members because both are passed on by address.
  quad_.bl = {Vec3(0, 0, 0), c, {0, 1}};
  quad_.br = {Vec3(s.width, 0, 0), c, {1, 1}};
  quad_.tl = {Vec3(0, s.height, 0), c, {0, 0}};
  quad_.tr = {Vec3(s.width, s.height, 0), c, {1, 0}};
  // Opaque layers skip blending: full-screen blends are what costs on software GL.
  command_.initQuads(getGlobalZOrder(), nullptr, c.a == 255 ? BlendFunc::DISABLE : BlendFunc::ALPHA_NON_PREMULTIPLIED,
                     &quad_, 1, transform);
  renderer.addCommand(&command_);
}

void LayerColor::dumpFields(JsonWriter& w) const {
  const Color3B& c = getColor();
  w.key("color").beginArray().value(static_cast<int>(c.r)).value(static_cast<int>(c.g)).value(static_cast<int>(c.b)).endArray();
}

}  // namespace qe
