/*
 * Implements the scene tree: child order, transforms, cascading colour and opacity, life cycle and
 * drawing. Adding a child to a running node enters it, and removing it exits it, which resumes or
 * pauses its timers, actions and listeners in the managers that SceneManager holds. Setters mark
 * the local matrix dirty, and it is rebuilt when next asked for. Visiting walks the children in
 * their stored order, so the sorting done on insertion decides what is drawn on top.
 */
#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/JsonWriter.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/NotificationCentre.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace qe {
namespace {

// Advanced by each insertion, so a higher arrival number means a later insertion, whichever parent
// it was into.
uint64_t gArrival = 0;
// Pi / 180, so 90 degrees becomes about 1.5708.
constexpr float kDegToRad = 0.017453292519943295f;

Scheduler* scheduler() { return SceneManager::getInstance()->getScheduler(); }
ActionManager* actions() { return SceneManager::getInstance()->getActionManager(); }
EventDispatcher* dispatcher() { return SceneManager::getInstance()->getEventDispatcher(); }

}  // namespace

Node::Node() = default;

Node* Node::create() { return createWithInit<Node>(); }

bool Node::init() { return true; }

Node::~Node() {
  // A child retained elsewhere lives on, and its parent pointer would dangle.
  for (Node* c : children_) c->parent_ = nullptr;
  // A timer, action or listener must never reach a destroyed node.
  if (SceneManager* sm = SceneManager::peekInstance()) {
    sm->getScheduler()->unscheduleAllForTarget(this);
    sm->getActionManager()->removeAllActionsFromTarget(this);
    sm->getEventDispatcher()->removeEventListenersForTarget(this);
  }
  if (NotificationCentre* nc = NotificationCentre::peekInstance()) nc->removeAllObservers(this);
}

// --- tree ------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }

// The checks are repeated after the assertions, so a refused child leaves the tree unchanged where
// assertions do not stop the program.
void Node::addChild(Node* child, int z) {
  QE_ASSERT(child != nullptr, "addChild of null");
  QE_ASSERT(child->parent_ == nullptr, "child already has a parent");
  QE_ASSERT(child != this, "a node cannot be its own child");
  if (!child || child->parent_ || child == this) return;
  insertChild(child, z);
  child->parent_ = this;
  // Displayed values are brought in line with the new parent before onEnter, so code run there
  // sees the final ones. A parent that does not cascade counts as 255 and white.
  child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
  child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
  if (running_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::addChild(Node* child, int z, int tag) {
  if (child) child->tag_ = tag;
  addChild(child, z);
}

void Node::addChild(Node* child, int z, const std::string& name) {
  if (child) child->name_ = name;
  addChild(child, z);
}

// Walks back from the end past children with a higher z. With z values 0, 0, 5, a newcomer of z 0
// lands at index 2, just before the 5. This sets neither the parent pointer nor the running state,
// which lets reorderChild reuse it.
void Node::insertChild(Node* child, int z) {
  child->localZ_ = z;
  child->arrival_ = ++gArrival;
  // Children stay sorted by (z, arrival); the newcomer is last among equal z.
  size_t pos = children_.size();
  while (pos > 0 && children_.at(pos - 1)->localZ_ > z) --pos;
  children_.insert(pos, child);
}

void Node::detachChild(size_t index, Node* child, bool cleanup) {
  // Keeps the child alive through its own callbacks and the erase, either of which may drop the
  // reference the tree held.
  RefPtr<Node> keep(child);
  // The exit calls come before the parent pointer is cleared, so the child can still reach its
  // parent and scene from them.
  if (running_) {
    child->onExitTransitionDidStart();
    child->onExit();
  }
  if (cleanup) child->cleanup();
  child->parent_ = nullptr;
  // onExit may have changed the list; find the child again.
  if (index >= children_.size() || children_.at(index) != child) {
    ptrdiff_t i = children_.getIndex(child);
    if (i < 0) return;
    index = static_cast<size_t>(i);
  }
  children_.erase(index);
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child) return;
  ptrdiff_t i = children_.getIndex(child);
  if (i < 0) return;
  detachChild(static_cast<size_t>(i), child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(std::string_view name, bool cleanup) {
  if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

// The node may be destroyed by this call when the parent held the last reference, so a caller must
// not touch it afterwards without a reference of its own.
void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  // The list is moved out first, so callbacks see a node without children and can add new ones
  // without disturbing this loop; those added stay.
  Vector<Node*> old(std::move(children_));
  for (Node* c : old) {
    if (running_) {
      c->onExitTransitionDidStart();
      c->onExit();
    }
    if (cleanup) c->cleanup();
    c->parent_ = nullptr;
  }
  old.clear();
}

Node* Node::getChildByTag(int tag) const {
  for (Node* c : children_) if (c->tag_ == tag) return c;
  return nullptr;
}

Node* Node::getChildByName(std::string_view name) const {
  for (Node* c : children_) if (c->name_ == name) return c;
  return nullptr;
}

// Takes a new arrival number, so the child goes last among those of equal z, even if its z is
// unchanged. No exit or enter calls are made, and the parent stays set throughout.
void Node::reorderChild(Node* child, int z) {
  ptrdiff_t i = children_.getIndex(child);
  if (i < 0) return;
  // Needed because the child is out of the list between the erase and the insertion.
  RefPtr<Node> keep(child);
  children_.erase(static_cast<size_t>(i));
  insertChild(child, z);
}

Scene* Node::getScene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  // Null when the topmost node is not a Scene, as in a subtree that has not been attached yet.
  return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::setLocalZOrder(int z) {
  // Returning here keeps the node's place among its equals, which reorderChild would change.
  if (z == localZ_) return;
  if (parent_) parent_->reorderChild(this, z);
  else localZ_ = z;
}

// --- transform -------------------------------------------------------------------------

void Node::markTransformDirty() {
  transformDirty_ = true;
  transformUpdated_ = true;
  onTransformChanged();
}

void Node::setPosition(const Vec2& p) {
  if (p == position_) return;
  position_ = p;
  markTransformDirty();
}

void Node::setPositionZ(float z) {
  if (z == positionZ_) return;
  positionZ_ = z;
  markTransformDirty();
}

// The 2D angle is the z component of the 3D rotation, so the two setters overwrite each other
// there.
void Node::setRotation(float degrees) {
  if (rotation3D_.z == degrees) return;
  rotation3D_.z = degrees;
  markTransformDirty();
}

void Node::setRotation3D(const Vec3& degrees) {
  if (rotation3D_ == degrees) return;
  rotation3D_ = degrees;
  markTransformDirty();
}

void Node::setScale(float s) { scaleX_ = scaleY_ = scaleZ_ = s; markTransformDirty(); }
void Node::setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; markTransformDirty(); }
void Node::setScaleX(float sx) { scaleX_ = sx; markTransformDirty(); }
void Node::setScaleY(float sy) { scaleY_ = sy; markTransformDirty(); }
void Node::setScaleZ(float sz) { scaleZ_ = sz; markTransformDirty(); }

void Node::setAnchorPoint(const Vec2& a) {
  if (a == anchor_) return;
  anchor_ = a;
  markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  if (ignore == ignoreAnchor_) return;
  ignoreAnchor_ = ignore;
  markTransformDirty();
}

void Node::setContentSize(const Size& s) {
  if (s == size_) return;
  size_ = s;
  markTransformDirty();
}

// Rebuilds the cached matrix when dirty. The origin is where the anchor lands in the parent. With
// ap (50, 20), position (200, 100), scale 2 and no rotation, the translation is (200 - 100, 100 -
// 40) = (100, 60), which puts the anchor at (200, 100). When the anchor is ignored, ap is added to
// the origin, so at scale 1 the lower left corner lands on the position instead.
const Mat4& Node::getNodeToParentTransform() const {
  if (!transformDirty_) return transform_;
  const Vec2 ap = getAnchorPointInPoints();
  const Vec2 origin = ignoreAnchor_ ? position_ + ap : position_;
  const float rx = rotation3D_.x, ry = rotation3D_.y, rz = rotation3D_.z;
  Mat4 m;
  if (rx == 0 && ry == 0) {
    // The common 2D case, written out: clockwise rotation by rz, then scale, about the anchor.
    const float a = -rz * kDegToRad;
    const float c = rz == 0 ? 1.f : std::cos(a), s = rz == 0 ? 0.f : std::sin(a);
    m.m[0] = c * scaleX_;  m.m[1] = s * scaleX_;
    m.m[4] = -s * scaleY_; m.m[5] = c * scaleY_;
    m.m[10] = scaleZ_;
    m.m[12] = origin.x - (m.m[0] * ap.x + m.m[4] * ap.y);
    m.m[13] = origin.y - (m.m[1] * ap.x + m.m[5] * ap.y);
    m.m[14] = positionZ_;
  } else {
    // Read from right to left: shift the anchor to zero, scale, rotate about x, then y, then z,
    // and move to the origin. With rx and ry at zero this is the same mapping as the branch above.
    Mat4 r = Mat4::rotationZ(-rz * kDegToRad) * Mat4::rotationY(-ry * kDegToRad) * Mat4::rotationX(-rx * kDegToRad);
    m = Mat4::translation(origin.x, origin.y, positionZ_) * r * Mat4::scaling(scaleX_, scaleY_, scaleZ_) *
        Mat4::translation(-ap.x, -ap.y, 0);
  }
  transform_ = m;
  transformDirty_ = false;
  return transform_;
}

Mat4 Node::getNodeToWorldTransform() const {
  Mat4 m = getNodeToParentTransform();
  // Parents multiply on the left, so a point passes through the nearest parent first. Nothing is
  // cached here; the cost grows with the depth of the node.
  for (const Node* p = parent_; p; p = p->parent_) m = p->getNodeToParentTransform() * m;
  return m;
}

Vec2 Node::convertToWorldSpace(const Vec2& p) const { return getNodeToWorldTransform().transformPoint(p); }
Vec2 Node::convertToNodeSpace(const Vec2& p) const { return getWorldToNodeTransform().transformPoint(p); }
// The AR forms measure node-space points from the anchor instead of the lower left corner, hence
// the shift before one conversion and after the other.
Vec2 Node::convertToWorldSpaceAR(const Vec2& p) const { return convertToWorldSpace(p + getAnchorPointInPoints()); }
Vec2 Node::convertToNodeSpaceAR(const Vec2& p) const { return convertToNodeSpace(p) - getAnchorPointInPoints(); }

// The upright box around the four transformed corners, in the parent's space. A 100x40 node turned
// by 90 degrees gives a box about 40 wide and 100 high. Children are not counted.
Rect Node::getBoundingBox() const {
  const Mat4& m = getNodeToParentTransform();
  Vec2 c[4] = {m.transformPoint(Vec2(0, 0)), m.transformPoint(Vec2(size_.width, 0)),
               m.transformPoint(Vec2(0, size_.height)), m.transformPoint(Vec2(size_.width, size_.height))};
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (const Vec2& v : c) {
    minX = std::min(minX, v.x); maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y); maxY = std::max(maxY, v.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- appearance ------------------------------------------------------------------------

void Node::setOpacity(uint8_t o) {
  opacity_ = o;
  // Recomputed from the parent's displayed value, which already includes the ancestors that
  // cascade into it.
  updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
  // Opacity 128 under a parent displayed at 128 gives 128 * 128 / 255 = 64, rounded down. The
  // product is computed as int, so it does not overflow the byte.
  displayedOpacity_ = static_cast<uint8_t>(opacity_ * parentOpacity / 255);
  // Without cascading, the children's values do not depend on this node's, so the walk stops here.
  if (cascadeOpacity_) propagateOpacity();
}

void Node::propagateOpacity() {
  for (Node* c : children_) c->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
}

void Node::setCascadeOpacityEnabled(bool on) {
  if (on == cascadeOpacity_) return;
  cascadeOpacity_ = on;
  // Called when switching off too: propagateOpacity then passes 255, which removes this node's
  // share from the children.
  propagateOpacity();
}

void Node::setColor(const Color3B& c) {
  color_ = c;
  updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::WHITE);
}

// Multiplies channel by channel, so a white parent leaves the colour as it is and a black one
// turns it black.
void Node::updateDisplayedColor(const Color3B& pc) {
  displayedColor_ = Color3B(static_cast<uint8_t>(color_.r * pc.r / 255), static_cast<uint8_t>(color_.g * pc.g / 255),
                            static_cast<uint8_t>(color_.b * pc.b / 255));
  if (cascadeColor_) propagateColor();
}

void Node::propagateColor() {
  for (Node* c : children_) c->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
}

void Node::setCascadeColorEnabled(bool on) {
  if (on == cascadeColor_) return;
  cascadeColor_ = on;
  propagateColor();
}

// --- actions ---------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  QE_ASSERT(action != nullptr, "runAction of null");
  if (!action) return nullptr;
  // The last argument is true for a node that is off stage or paused; onEnter or resume later
  // calls resumeTarget for it.
  actions()->addAction(action, this, !running_ || paused_);
  return action;
}

void Node::stopAllActions() { actions()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actions()->removeAction(action); }
void Node::stopActionByTag(int tag) { actions()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { actions()->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actions()->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return actions()->getNumberOfRunningActionsInTarget(this); }

// --- scheduling ------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) { scheduler()->scheduleUpdate(this, priority, !running_ || paused_); }
void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }
void Node::update(float) {}

void Node::scheduleMember(Scheduler::Invoker inv, void* ctx, float interval, unsigned repeat, float delay,
                          const ScheduleKey& key) {
  // Passes ctx and this separately: the invoker gets its own context, while the timer is filed
  // under the node, so pausing or cleaning up the node reaches it.
  scheduler()->schedule(inv, ctx, this, interval, repeat, delay, !running_ || paused_, key);
}

void Node::schedule(const std::function<void(float)>& cb, const std::string& key) {
  schedule(cb, 0.f, Scheduler::REPEAT_FOREVER, 0.f, key);
}
void Node::schedule(const std::function<void(float)>& cb, float interval, const std::string& key) {
  schedule(cb, interval, Scheduler::REPEAT_FOREVER, 0.f, key);
}
void Node::schedule(const std::function<void(float)>& cb, float interval, unsigned repeat, float delay,
                    const std::string& key) {
  scheduler()->schedule(cb, this, interval, repeat, delay, !running_ || paused_, ScheduleKey(key));
}
void Node::scheduleOnce(const std::function<void(float)>& cb, float delay, const std::string& key) {
  // A repeat count of 0 with the wait given as the delay, in contrast to REPEAT_FOREVER in the
  // overloads above.
  schedule(cb, 0.f, 0, delay, key);
}
void Node::unschedule(const ScheduleKey& key) { scheduler()->unschedule(key, this); }
bool Node::isScheduled(const ScheduleKey& key) const { return scheduler()->isScheduled(key, this); }
void Node::unscheduleAllCallbacks() { scheduler()->unscheduleAllForTarget(this); }

void Node::pause() {
  // Remembered in the node, so a later onEnter does not resume it. Children are not paused by
  // this.
  paused_ = true;
  scheduler()->pauseTarget(this);
  actions()->pauseTarget(this);
  dispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
  paused_ = false;
  // Off stage just the flag changes; onEnter does the resuming when the node enters.
  if (!running_) return;
  scheduler()->resumeTarget(this);
  actions()->resumeTarget(this);
  dispatcher()->resumeEventListenersForTarget(this);
}

// --- life cycle ------------------------------------------------------------------------

void Node::onEnter() {
  running_ = true;
  if (!paused_) {
    scheduler()->resumeTarget(this);
    actions()->resumeTarget(this);
    dispatcher()->resumeEventListenersForTarget(this);
  }
  for (size_t i = 0; i < children_.size(); ++i) children_.at(i)->onEnter();
}

void Node::onEnterTransitionDidFinish() {
  for (size_t i = 0; i < children_.size(); ++i) children_.at(i)->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
  for (size_t i = 0; i < children_.size(); ++i) children_.at(i)->onExitTransitionDidStart();
}

// Leaves paused_ as it was, so a node paused by its owner is still paused after it exits and
// enters again.
void Node::onExit() {
  running_ = false;
  scheduler()->pauseTarget(this);
  actions()->pauseTarget(this);
  dispatcher()->pauseEventListenersForTarget(this);
  for (size_t i = 0; i < children_.size(); ++i) children_.at(i)->onExit();
}

// Drops actions, timers and listeners for the whole subtree, unlike onExit, which just pauses
// them. Notification observers are not touched here; the destructor removes those.
void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  dispatcher()->removeEventListenersForTarget(this);
  for (size_t i = 0; i < children_.size(); ++i) children_.at(i)->cleanup();
}

// --- drawing ---------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Mat4& parentTransform, uint32_t parentFlags) {
  // A hidden node skips its subtree and keeps its own transformUpdated_ set, so a move made while
  // hidden is reported on the first visit after it is shown.
  if (!visible_) return;
  // The parent's flags are passed down, as a moved ancestor changes the world transform of the
  // nodes below it.
  uint32_t flags = parentFlags | (transformUpdated_ ? FLAGS_TRANSFORM_DIRTY : 0u);
  transformUpdated_ = false;
  modelView_ = parentTransform * getNodeToParentTransform();
  size_t i = 0;
  const size_t n = children_.size();
  // Children with negative z are drawn before the node, so they appear behind it; the list is
  // sorted, so the loop can stop at the first z of 0 or more. With z values -2, -1, 0, 3 the node
  // itself is drawn after the second child.
  for (; i < n && children_.at(i)->localZ_ < 0; ++i) children_.at(i)->visit(renderer, modelView_, flags);
  draw(renderer, modelView_, flags);
  for (; i < children_.size(); ++i) children_.at(i)->visit(renderer, modelView_, flags);
}

void Node::draw(Renderer&, const Mat4&, uint32_t) {}

// --- dumps -----------------------------------------------------------------------------

void Node::dump(JsonWriter& w) const {
  w.beginObject();
  w.field("type", getTypeName());
  w.field("tag", tag_);
  w.field("name", name_);
  w.field("z", localZ_);
  w.floats("pos", position_.x, position_.y);
  w.field("rot", rotation3D_.z);
  w.floats("rot3d", rotation3D_.x, rotation3D_.y, rotation3D_.z);
  w.floats("scale", scaleX_, scaleY_);
  w.floats("anchor", anchor_.x, anchor_.y);
  w.floats("size", size_.width, size_.height);
  w.field("visible", visible_);
  // The node's own opacity, not the displayed one that includes its parents.
  w.field("opacity", static_cast<int>(opacity_));
  // Called while the object is still open, so an override writes plain key and value pairs and
  // must leave the writer at the same nesting level.
  dumpFields(w);
  w.key("children");
  w.beginArray();
  for (Node* c : children_) c->dump(w);
  w.endArray();
  w.endObject();
}

void Node::dumpFields(JsonWriter&) const {}

std::string Node::getTypeName() const {
  // Demangled once per class (dumps ask for every node of every frame); main thread only.
  static std::unordered_map<std::type_index, std::string> names;
  // Dereferencing a polymorphic object gives the dynamic class, so subclasses get their own entry
  // without overriding this.
  const std::type_info& type = typeid(*this);
  auto it = names.find(type);
  if (it != names.end()) return it->second;
  int status = 0;
  char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // Falls back to the mangled name when demangling fails.
  std::string name = (status == 0 && d) ? d : type.name();
  // The demangler allocates its result with malloc, so it is released with free, which accepts
  // null.
  std::free(d);
  // The class's own name without its namespaces: "Button", not "qe::ui::Button".
  if (size_t colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
  return names.emplace(type, std::move(name)).first->second;
}

// For example "<Node | tag = 3 | name = hud>"; the name part is left out when the name is empty.
std::string Node::getDescription() const {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary.
  std::string d = "<";
  d += getTypeName();
  d += " | tag = ";
  d += std::to_string(tag_);
  if (!name_.empty()) {
    d += " | name = ";
    d += name_;
  }
  d += '>';
  return d;
}

}  // namespace qe
