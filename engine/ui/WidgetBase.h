#pragma once
// The base of the UI widgets, the pieces layout files are made of. A widget with touches
// enabled claims a touch that begins inside its content box (and swallows it, by default),
// reports the touch's phases to its touch-event callback and calls its click callback when
// the touch ends inside. A touch that ends outside is reported as cancelled.
#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace qe {
class EventListenerTouchOneByOne;
class Sprite;
class Touch;
}  // namespace qe

namespace qe::ui {

// Numbers as the game's callbacks receive them.
enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
// Where a picture comes from: a file, or a sprite frame of a loaded atlas.
enum class TextureResType { LOCAL = 0, PLIST = 1 };

class Widget : public Node {
 public:
  using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
  using ccWidgetClickCallback = std::function<void(Ref*)>;

  static Widget* create();
  Widget() = default;
  ~Widget() override;
  bool init() override;

  void addTouchEventListener(const ccWidgetTouchCallback& cb) { touchCallback_ = cb; }
  void addClickEventListener(const ccWidgetClickCallback& cb) { clickCallback_ = cb; }

  virtual void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  // A disabled widget takes no touches (and buttons show their disabled picture).
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  void setSwallowTouches(bool s);
  bool isSwallowTouches() const { return swallow_; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h);
  // True when the world point lies in the content box.
  virtual bool hitTest(const Vec2& worldPoint) const;
  // True when no clipping container above hides the world point.
  bool isClippingParentContainsPoint(const Vec2& worldPoint) const;

  // The touch handling, public so tests can drive it without a dispatcher.
  virtual bool onTouchBegan(Touch* touch);
  virtual void onTouchMoved(Touch* touch);
  virtual void onTouchEnded(Touch* touch);
  virtual void onTouchCancelled(Touch* touch);

  void onEnter() override;
  void onExit() override;
  void dumpFields(JsonWriter& w) const override;

 protected:
  // A picture from a file or a frame of a loaded atlas; null for an empty name or when it
  // cannot be loaded.
  static Sprite* loadSprite(const std::string& file, TextureResType type);
  void report(TouchEventType type);
  bool shownOnScreen() const;
  void syncListener();
  ccWidgetTouchCallback touchCallback_;
  ccWidgetClickCallback clickCallback_;
  bool touchEnabled_ = false, enabled_ = true, swallow_ = true, highlighted_ = false;
  EventListenerTouchOneByOne* listener_ = nullptr;
};

}  // namespace qe::ui
