/*
 * Turns a node to given angles or by given amounts, about z alone or about all three axes. Both
 * actions read the node's rotation at the start and derive each update from it; RotateTo
 * overwrites what others set meanwhile, while RotateBy adds it to its own start.
 */
#include "engine/actions/ActionRotate.h"

#include <cmath>

#include "engine/actions/IntervalSupport.h"
#include "engine/scene/Node.h"

namespace qe {

using interval::make;
namespace {

// Angle difference brought into -180..180 (the short way round).
float shortest(float from, float to) {
  // The result lies in -180..180: from 350 to 10 the raw difference of -340 becomes 20, and from
  // 10 to 350 it becomes -20.
  float d = std::remainder(to - from, 360.f);
  return d;
}

}  // namespace

RotateTo* RotateTo::create(float d, float deg) { return make<RotateTo>(d, Vec3(0, 0, deg), false); }
RotateTo* RotateTo::create(float d, const Vec3& deg) { return make<RotateTo>(d, deg, true); }
bool RotateTo::initWithDuration(float d, const Vec3& deg, bool is3D) {
  ActionInterval::initWithDuration(d);
  end_ = deg;
  is3D_ = is3D;
  return true;
}
RotateTo* RotateTo::clone() const { return is3D_ ? create(duration_, end_) : create(duration_, end_.z); }
void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation3D();
  // In 2D, x and y end where they start, so their differences are zero.
  if (!is3D_) { end_.x = start_.x; end_.y = start_.y; }
  diff_ = Vec3(shortest(start_.x, end_.x), shortest(start_.y, end_.y), shortest(start_.z, end_.z));
}
void RotateTo::update(float t) {
  if (!target_) return;
  // The exact end only at the action's end; an eased time past 1 midway overshoots.
  Vec3 r = t == 1 ? end_ : start_ + diff_ * t;
  if (is3D_) target_->setRotation3D(r);
  else target_->setRotation(r.z);
}

RotateBy* RotateBy::create(float d, float deg) { return make<RotateBy>(d, Vec3(0, 0, deg), false); }
RotateBy* RotateBy::create(float d, const Vec3& deg) { return make<RotateBy>(d, deg, true); }
bool RotateBy::initWithDuration(float d, const Vec3& delta, bool is3D) {
  ActionInterval::initWithDuration(d);
  delta_ = delta;
  is3D_ = is3D;
  return true;
}
RotateBy* RotateBy::clone() const { return is3D_ ? create(duration_, delta_) : create(duration_, delta_.z); }
RotateBy* RotateBy::reverse() const {
  Vec3 r(-delta_.x, -delta_.y, -delta_.z);
  return is3D_ ? create(duration_, r) : create(duration_, r.z);
}
void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getRotation3D();
}
void RotateBy::update(float t) {
  if (!target_) return;
  Vec3 cur = target_->getRotation3D();
  // A change made by others since the last update is taken into the start, so it survives the next
  // write.
  start_ += cur - previous_;
  Vec3 r = start_ + delta_ * t;
  if (is3D_) target_->setRotation3D(r);
  else target_->setRotation(r.z);
  // Read back rather than copied from r, so that any difference between the angles written and
  // those the node reports is not counted as drift.
  previous_ = target_->getRotation3D();
}

}  // namespace qe
