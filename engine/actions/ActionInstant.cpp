/*
 * Applies one-off effects to a node: running a callback, removing the node, changing its
 * visibility or placing it. The work sits in update, which ignores its progress argument, so the
 * effect happens again on every call. Each create goes through make, and the value stored by init
 * is what clone passes back to create.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace qe {
namespace {
// Allocates, initialises and autoreleases; a caller that keeps the action for later must retain
// it.
template <class T, class... Args>
T* make(Args&&... args) {
  T* a = new T();
  a->init(std::forward<Args>(args)...);
  a->autorelease();
  return a;
}
}  // namespace

CallFunc* CallFunc::create(std::function<void()> fn) { return make<CallFunc>(std::move(fn)); }
CallFunc* CallFunc::clone() const { return create(fn_); }
void CallFunc::update(float) {
  // Calling an empty std::function throws, so an action without a callback does nothing.
  if (fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) { return make<CallFuncN>(std::move(fn)); }
CallFuncN* CallFuncN::clone() const { return create(fn_); }
void CallFuncN::update(float) {
  if (fn_ && target_) fn_(target_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return make<RemoveSelf>(cleanup); }
RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }
void RemoveSelf::update(float) {
  if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

Show* Show::create() { return make<Show>(); }
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float) {
  if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return make<Hide>(); }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float) {
  if (target_) target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return make<ToggleVisibility>(); }
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
void ToggleVisibility::update(float) {
  // Reads the state at run time, so a second run undoes the first.
  if (target_) target_->setVisible(!target_->isVisible());
}

Place* Place::create(const Vec2& pos) { return make<Place>(pos); }
Place* Place::clone() const { return create(pos_); }
void Place::update(float) {
  if (target_) target_->setPosition(pos_);
}

}  // namespace qe
