#pragma once
// The scene-graph node: tags, names, z-order, transform, visibility, opacity, colour,
// actions, scheduled callbacks and JSON dumps.
//
// Conventions: position is the anchor point's place in the parent's space; 2D rotation is in
// degrees, clockwise, 0 up, and is the z component of the 3D rotation. A 3D rotation (x, y, z)
// turns the node about x, then y, then z, each angle clockwise when looking from the positive
// end of the axis towards the origin (the same sense as the 2D rotation).
// Children are kept ordered by local z-order, then by the order they arrived.
// A node off the stage (not running) has its callbacks, actions and listeners suspended; they
// resume when it is added to the stage again. cleanup() ends them for good.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/scene/Scheduler.h"

namespace qe {

class Action;
class ActionManager;
class EventDispatcher;
class JsonWriter;
class Renderer;
class Scene;

// Transform flags passed down visit(): a parent whose transform changed this frame tells its
// children, so cached world transforms can be refreshed.
enum NodeFlags : uint32_t { FLAGS_TRANSFORM_DIRTY = 1u << 0, FLAGS_CONTENT_SIZE_DIRTY = 1u << 1 };

class Node : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  static Node* create();
  virtual bool init();
  ~Node() override;

  // --- tree -----------------------------------------------------------------------------
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  // cleanup = true also ends the child's actions and callbacks (recursively).
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(std::string_view name, bool cleanup = true);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  virtual void removeFromParentAndCleanup(bool cleanup);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  // First child with the tag / name, or null (direct children only).
  Node* getChildByTag(int tag) const;
  Node* getChildByName(std::string_view name) const;
  template <class T>
  T* getChildByTag(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
  template <class T>
  T* getChildByName(std::string_view name) const { return dynamic_cast<T*>(getChildByName(name)); }
  const Vector<Node*>& getChildren() const { return children_; }
  size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  // Moves a child to a new z-order (it arrives again: last among its new peers).
  void reorderChild(Node* child, int localZOrder);
  // The scene this node is part of, or null.
  Scene* getScene() const;

  // --- identity -------------------------------------------------------------------------
  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  void setName(const std::string& name) { name_ = name; }
  const std::string& getName() const { return name_; }
  // Free pointer for the owner's use; the node does not own it.
  void setUserData(void* p) { userData_ = p; }
  void* getUserData() const { return userData_; }

  // --- ordering -------------------------------------------------------------------------
  virtual void setLocalZOrder(int z);
  int getLocalZOrder() const { return localZ_; }
  // Renderer sort key across the whole frame (higher is drawn later, on top).
  virtual void setGlobalZOrder(float z) { globalZ_ = z; }
  float getGlobalZOrder() const { return globalZ_; }

  // --- transform ------------------------------------------------------------------------
  virtual void setPosition(const Vec2& p);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return position_; }
  void getPosition(float* x, float* y) const { *x = position_.x; *y = position_.y; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  // Depth of the node in the parent's space (3D content).
  virtual void setPositionZ(float z);
  float getPositionZ() const { return positionZ_; }
  Vec3 getPosition3D() const { return {position_.x, position_.y, positionZ_}; }
  void setPosition3D(const Vec3& p) { setPosition(Vec2(p.x, p.y)); setPositionZ(p.z); }

  virtual void setRotation(float degrees);
  float getRotation() const { return rotation3D_.z; }
  virtual void setRotation3D(const Vec3& degrees);
  const Vec3& getRotation3D() const { return rotation3D_; }

  virtual void setScale(float s);
  virtual void setScale(float sx, float sy);
  virtual void setScaleX(float sx);
  virtual void setScaleY(float sy);
  virtual void setScaleZ(float sz);
  // The x scale (the uniform scale when x and y agree).
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  float getScaleZ() const { return scaleZ_; }

  // Normalised (0..1) point of the content box that sits at the position.
  virtual void setAnchorPoint(const Vec2& a);
  const Vec2& getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
  // When set, the node is placed as if its anchor were (0, 0) (scenes and layers).
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
  virtual void setContentSize(const Size& s);
  const Size& getContentSize() const { return size_; }

  // Transform from this node's space to its parent's (translation, rotation, scale, anchor).
  const Mat4& getNodeToParentTransform() const;
  Mat4 getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
  Mat4 getNodeToWorldTransform() const;
  Mat4 getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  // Relative to the anchor point instead of the content box's corner.
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  // Axis-aligned box of the content rectangle in the parent's space.
  Rect getBoundingBox() const;

  // --- appearance -----------------------------------------------------------------------
  virtual void setVisible(bool v) { visible_ = v; }
  // Whose subtree orders touches in our place: normally ourselves; a transition passes them
  // to the scene coming in (null while there is none).
  virtual const Node* getInputStandIn() const { return this; }
  bool isVisible() const { return visible_; }
  virtual void setOpacity(uint8_t o);
  uint8_t getOpacity() const { return opacity_; }
  // Own opacity times the parent's displayed opacity when the parent cascades.
  uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
  virtual void setColor(const Color3B& c);
  const Color3B& getColor() const { return color_; }
  const Color3B& getDisplayedColor() const { return displayedColor_; }
  // When enabled, children's displayed opacity/colour include this node's (off by default).
  void setCascadeOpacityEnabled(bool on);
  bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
  void setCascadeColorEnabled(bool on);
  bool isCascadeColorEnabled() const { return cascadeColor_; }
  virtual void updateDisplayedOpacity(uint8_t parentOpacity);
  virtual void updateDisplayedColor(const Color3B& parentColor);

  // --- actions --------------------------------------------------------------------------
  // Returns the action. An action run on a node off the stage waits until it is added.
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // --- scheduling -----------------------------------------------------------------------
  // Per-frame virtual update(dt).
  void scheduleUpdate() { scheduleUpdateWithPriority(0); }
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  virtual void update(float dt);

  // Member callbacks of a Node subclass: schedule(&Player::shoot, 0.3f).
  template <class T>
  void schedule(void (T::*fn)(float), float interval = 0.f, unsigned repeat = Scheduler::REPEAT_FOREVER,
                float delay = 0.f) {
    static_assert(std::is_base_of_v<Node, T>, "schedule a member of a Node subclass");
    scheduleMember(&ScheduleKey::invoke<T>, static_cast<void*>(static_cast<T*>(this)), interval, repeat, delay,
                   ScheduleKey::of(fn));
  }
  template <class T>
  void scheduleOnce(void (T::*fn)(float), float delay) {
    schedule(fn, 0.f, 0, delay);
  }
  template <class T>
  void unschedule(void (T::*fn)(float)) { unschedule(ScheduleKey::of(fn)); }
  template <class T>
  bool isScheduled(void (T::*fn)(float)) const { return isScheduled(ScheduleKey::of(fn)); }

  // std::function callbacks under a string key.
  void schedule(const std::function<void(float)>& cb, const std::string& key);
  void schedule(const std::function<void(float)>& cb, float interval, const std::string& key);
  void schedule(const std::function<void(float)>& cb, float interval, unsigned repeat, float delay,
                const std::string& key);
  void scheduleOnce(const std::function<void(float)>& cb, float delay, const std::string& key);
  void unschedule(const ScheduleKey& key);
  bool isScheduled(const ScheduleKey& key) const;
  void unscheduleAllCallbacks();

  // Suspends / resumes this node's callbacks, actions and listeners (not the children's).
  virtual void pause();
  virtual void resume();

  // --- life cycle -----------------------------------------------------------------------
  // Called when the node (or an ancestor) joins / leaves the running scene.
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExitTransitionDidStart();
  virtual void onExit();
  // Ends actions, callbacks and listeners of this node and its descendants.
  virtual void cleanup();
  bool isRunning() const { return running_; }

  // --- drawing --------------------------------------------------------------------------
  // Walks the children in z-order: negative z before this node's draw, the rest after.
  virtual void visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags);
  virtual void draw(Renderer& renderer, const Mat4& transform, uint32_t flags);
  // World transform computed by the last visit.
  const Mat4& getModelViewTransform() const { return modelView_; }

  // --- dumps ----------------------------------------------------------------------------
  // {"type":..,"tag":..,"name":..,"z":..,"pos":..,"rot":..,"rot3d":..,"scale":..,
  //  "anchor":..,"size":..,"visible":..,"opacity":.., <dumpFields>, "children":[..]}
  void dump(JsonWriter& w) const;
  // Subclasses add their own key/value pairs (the writer is inside the node's object).
  virtual void dumpFields(JsonWriter& w) const;
  // Class name for dumps and logs: the dynamic type's own name, without namespaces. Not
  // virtual, so a subclass never reports its base's name.
  std::string getTypeName() const;
  std::string getDescription() const;

  // Arrival counter of the last add (ordering among equal z).
  uint64_t getOrderOfArrival() const { return arrival_; }

 public:
  // Public for createWithInit and subclasses; use create().
  Node();

 protected:
  // Marks the cached transform stale (setters call it).
  void markTransformDirty();
  // For subclasses that keep extra transform state.
  virtual void onTransformChanged() {}
  bool isTransformDirty() const { return transformDirty_; }

 private:
  void scheduleMember(Scheduler::Invoker inv, void* ctx, float interval, unsigned repeat, float delay,
                      const ScheduleKey& key);
  void insertChild(Node* child, int z);
  void detachChild(size_t index, Node* child, bool cleanup);
  void propagateOpacity();
  void propagateColor();

  Vector<Node*> children_;
  Node* parent_ = nullptr;
  int tag_ = INVALID_TAG;
  std::string name_;
  void* userData_ = nullptr;
  int localZ_ = 0;
  float globalZ_ = 0;
  uint64_t arrival_ = 0;

  Vec2 position_;
  float positionZ_ = 0;
  Vec3 rotation3D_;
  float scaleX_ = 1, scaleY_ = 1, scaleZ_ = 1;
  Vec2 anchor_;
  Size size_;
  bool ignoreAnchor_ = false;
  mutable Mat4 transform_;
  mutable bool transformDirty_ = true;
  bool transformUpdated_ = true;  // since the last visit
  Mat4 modelView_;

  bool visible_ = true;
  uint8_t opacity_ = 255, displayedOpacity_ = 255;
  Color3B color_, displayedColor_;
  bool cascadeOpacity_ = false, cascadeColor_ = false;

  bool running_ = false;
  bool paused_ = false;  // by pause(), independent of being on stage
};

}  // namespace qe
