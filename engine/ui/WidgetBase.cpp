/*
 * Turns touches into highlight changes and game callbacks, and keeps one touch listener registered
 * only while touches are enabled and the node is running. setTouchEnabled, onEnter and onExit each
 * finish in syncListener, which compares that condition with the listener's registration. The
 * touch handlers set the highlight first and then call report, since a callback may take the
 * widget out of its scene.
 */
#include "engine/ui/WidgetBase.h"

#include "engine/2d/Sprite.h"
#include "engine/base/JsonWriter.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Layout.h"

namespace qe::ui {

Widget* Widget::create() { return createWithInit<Widget>(); }

Widget::~Widget() {
  // The listener's lambdas capture this widget, so it must leave the dispatcher before the widget
  // is gone; the release pairs with the retain in syncListener.
  if (listener_) {
    if (listener_->isRegistered())
      if (auto* d = SceneManager::getInstance()->getEventDispatcher()) d->removeEventListener(listener_);
    listener_->release();
  }
}

bool Widget::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  return true;
}

void Widget::setTouchEnabled(bool enabled) {
  touchEnabled_ = enabled;
  syncListener();
}

// Leaves the listener registered: onTouchBegan checks enabled_ for each new touch.
void Widget::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) setHighlighted(false);
}

void Widget::setSwallowTouches(bool s) {
  swallow_ = s;
  if (listener_) listener_->setSwallowTouches(s);
}

void Widget::setHighlighted(bool h) { highlighted_ = h; }

bool Widget::hitTest(const Vec2& worldPoint) const {
  Vec2 p = convertToNodeSpace(worldPoint);
  const Size& s = getContentSize();
  // The edges count as inside: a 100 by 40 box takes (100, 40) but not (100.5, 40).
  return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
  for (const Node* n = getParent(); n; n = n->getParent())
    if (auto* l = dynamic_cast<const Layout*>(n); l && l->isClippingEnabled() && !l->hitTest(worldPoint)) return false;
  return true;
}

bool Widget::shownOnScreen() const {
  for (const Node* n = this; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

void Widget::report(TouchEventType type) {
  // Callbacks may replace the scene or remove this widget; stay alive until they return.
  RefPtr<Widget> keep(this);
  if (touchCallback_) {
    // Calls a copy, because a callback that sets a new listener would otherwise destroy the
    // function while it runs.
    auto cb = touchCallback_;
    cb(this, type);
  }
  if (type == TouchEventType::ENDED && clickCallback_) {
    auto cb = clickCallback_;
    cb(this);
  }
}

bool Widget::onTouchBegan(Touch* touch) {
  const Vec2 at = touch->getLocation();
  if (!touchEnabled_ || !enabled_ || !shownOnScreen() || !hitTest(at) || !isClippingParentContainsPoint(at))
    return false;
  setHighlighted(true);
  report(TouchEventType::BEGAN);
  return true;
}

void Widget::onTouchMoved(Touch* touch) {
  setHighlighted(hitTest(touch->getLocation()));
  report(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch) {
  // Where the finger lifts decides: on a box 100 wide, a release at x = 120 reports CANCELED and
  // makes no click.
  const bool inside = hitTest(touch->getLocation());
  setHighlighted(false);
  report(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch*) {
  setHighlighted(false);
  report(TouchEventType::CANCELED);
}

void Widget::syncListener() {
  auto* dispatcher = SceneManager::getInstance()->getEventDispatcher();
  if (!dispatcher) return;
  const bool want = touchEnabled_ && isRunning();
  if (want && !listener_) {
    listener_ = EventListenerTouchOneByOne::create();
    // This reference keeps the listener through removals from the dispatcher, so a widget that
    // enters again registers the same one.
    listener_->retain();
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
  }
  if (!listener_) return;
  listener_->setSwallowTouches(swallow_);
  if (want && !listener_->isRegistered()) dispatcher->addEventListenerWithSceneGraphPriority(listener_, this);
  if (!want && listener_->isRegistered()) dispatcher->removeEventListener(listener_);
}

void Widget::onEnter() {
  Node::onEnter();
  syncListener();
}

void Widget::onExit() {
  if (highlighted_) setHighlighted(false);
  // Must come before syncListener, which reads isRunning() to decide that the listener has to go.
  Node::onExit();
  syncListener();
}

void Widget::dumpFields(JsonWriter& w) const {
  w.field("enabled", enabled_);
  if (touchEnabled_) w.field("touch", true);
}

Sprite* Widget::loadSprite(const std::string& file, TextureResType type) {
  if (file.empty()) return nullptr;
  return type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(file) : Sprite::create(file);
}

}  // namespace qe::ui
