#include "engine/scene/Layer.h"

#include "engine/base/JsonWriter.h"
#include "engine/scene/SceneManager.h"

namespace qe {

Layer* Layer::create() { return createWithInit<Layer>(); }

bool Layer::init() {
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

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
  Size s = SceneManager::getInstance()->getVisibleSize();
  return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float w, float h) {
  if (!Layer::init()) return false;
  setColor(Color3B(color.r, color.g, color.b));
  setOpacity(color.a);
  setContentSize(Size(w, h));
  return true;
}

Color4B LayerColor::getDrawColor() const { return Color4B(getDisplayedColor(), getDisplayedOpacity()); }

void LayerColor::draw(Renderer&, const Mat4&, uint32_t) {}

void LayerColor::dumpFields(JsonWriter& w) const {
  const Color3B& c = getColor();
  w.key("color").beginArray().value(static_cast<int>(c.r)).value(static_cast<int>(c.g)).value(static_cast<int>(c.b)).endArray();
}

}  // namespace qe
