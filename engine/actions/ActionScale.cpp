/*
 * Scales a node to given values or by factors of its scale at the start. Both actions settle
 * start_, end_ and delta_ when started and share one update, which writes all three axes without
 * reading them back, so a scale set by others meanwhile is overwritten.
 */
#include "engine/actions/ActionScale.h"

#include <cmath>

#include "engine/actions/IntervalSupport.h"
#include "engine/scene/Node.h"

namespace qe {

using interval::make;

ScaleTo* ScaleTo::create(float d, float s) { return make<ScaleTo>(d, s, s, s); }
// NAN marks z as not given; startWithTarget puts the node's own z scale in its place.
ScaleTo* ScaleTo::create(float d, float sx, float sy) { return make<ScaleTo>(d, sx, sy, NAN); }
ScaleTo* ScaleTo::create(float d, float sx, float sy, float sz) { return make<ScaleTo>(d, sx, sy, sz); }
bool ScaleTo::initWithDuration(float d, float sx, float sy, float sz) {
  ActionInterval::initWithDuration(d);
  end_ = Vec3(sx, sy, sz);
  return true;
}
ScaleTo* ScaleTo::clone() const { return create(duration_, end_.x, end_.y, end_.z); }
void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = Vec3(target->getScaleX(), target->getScaleY(), target->getScaleZ());
  if (std::isnan(end_.z)) end_.z = start_.z;  // a 2D scale leaves z alone
  // Has to follow the NaN replacement, or z would be NaN in every update before the end.
  delta_ = end_ - start_;
}
void ScaleTo::update(float t) {
  if (!target_) return;
  // The exact end only at the action's end; an eased time past 1 midway overshoots.
  Vec3 s = t == 1 ? end_ : start_ + delta_ * t;
  target_->setScaleX(s.x);
  target_->setScaleY(s.y);
  target_->setScaleZ(s.z);
}

ScaleBy* ScaleBy::create(float d, float s) { return create(d, s, s, s); }
// A factor of 1 keeps z; the NaN marker is not resolved by ScaleBy's own start.
ScaleBy* ScaleBy::create(float d, float sx, float sy) { return create(d, sx, sy, 1); }
ScaleBy* ScaleBy::create(float d, float sx, float sy, float sz) {
  ScaleBy* a = make<ScaleBy>(d, sx, sy, sz);
  // end_ also receives the factors here but is recomputed at the start, so clone and reverse rely
  // on factor_.
  a->factor_ = Vec3(sx, sy, sz);
  return a;
}
ScaleBy* ScaleBy::clone() const { return create(duration_, factor_.x, factor_.y, factor_.z); }
ScaleBy* ScaleBy::reverse() const {
  // A factor of 2 turns into 0.5; 0 has no inverse and stays 0.
  auto inv = [](float f) { return f == 0 ? 0.f : 1 / f; };
  return create(duration_, inv(factor_.x), inv(factor_.y), inv(factor_.z));
}
void ScaleBy::startWithTarget(Node* target) {
  // Skips ScaleTo's version, which would take end_ as a target scale. A scale of 2 with factor 1.5
  // gives end 3 and delta 1.
  ActionInterval::startWithTarget(target);
  start_ = Vec3(target->getScaleX(), target->getScaleY(), target->getScaleZ());
  end_ = Vec3(start_.x * factor_.x, start_.y * factor_.y, start_.z * factor_.z);
  delta_ = end_ - start_;
}

}  // namespace qe
