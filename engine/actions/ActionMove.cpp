#include "engine/actions/ActionMove.h"

#include "engine/actions/IntervalSupport.h"
#include "engine/scene/Node.h"

namespace qe {

using interval::make;

MoveBy* MoveBy::create(float d, const Vec2& delta) {
  MoveBy* a = make<MoveBy>(d, Vec3(delta.x, delta.y, 0));
  a->is3D_ = false;
  return a;
}
MoveBy* MoveBy::create(float d, const Vec3& delta) {
  MoveBy* a = make<MoveBy>(d, delta);
  a->is3D_ = true;
  return a;
}
bool MoveBy::initWithDuration(float d, const Vec3& delta) {
  ActionInterval::initWithDuration(d);
  delta_ = delta;
  return true;
}
MoveBy* MoveBy::clone() const {
  return is3D_ ? create(duration_, delta_) : create(duration_, Vec2(delta_.x, delta_.y));
}
MoveBy* MoveBy::reverse() const {
  Vec3 r(-delta_.x, -delta_.y, -delta_.z);
  return is3D_ ? create(duration_, r) : create(duration_, Vec2(r.x, r.y));
}
void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition3D();
}
void MoveBy::update(float t) {
  if (!target_) return;
  // Whatever moved the node since our last step (another move, game code) is kept: that
  // is what makes relative moves running together add up.
  Vec3 cur = target_->getPosition3D();
  start_ += cur - previous_;
  Vec3 np = start_ + delta_ * t;
  if (is3D_) target_->setPosition3D(np);
  else target_->setPosition(Vec2(np.x, np.y));
  previous_ = np;
}

MoveTo* MoveTo::create(float d, const Vec2& p) {
  MoveTo* a = make<MoveTo>(d, Vec3(p.x, p.y, 0));
  a->is3D_ = false;
  return a;
}
MoveTo* MoveTo::create(float d, const Vec3& p) {
  MoveTo* a = make<MoveTo>(d, p);
  a->is3D_ = true;
  return a;
}
bool MoveTo::initWithDuration(float d, const Vec3& p) {
  ActionInterval::initWithDuration(d);
  end_ = p;
  return true;
}
MoveTo* MoveTo::clone() const { return is3D_ ? create(duration_, end_) : create(duration_, Vec2(end_.x, end_.y)); }
void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  if (!is3D_) end_.z = start_.z;
  delta_ = end_ - start_;
  origin_ = start_;
}
// Only the action's own end (exactly 1: every easing curve gives it there) is the end
// point; an eased time past 1 midway (back-out) overshoots along the line like any other.
void MoveTo::update(float t) {
  if (!target_) return;
  if (t != 1) { MoveBy::update(t); return; }
  Vec3 cur = target_->getPosition3D();
  start_ += cur - previous_;
  // Exactly the end point, plus only what others moved meanwhile.
  Vec3 np = end_ + (start_ - origin_);
  if (is3D_) target_->setPosition3D(np);
  else target_->setPosition(Vec2(np.x, np.y));
  previous_ = np;
}

// --- JumpBy / JumpTo -------------------------------------------------------------------

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) { return make<JumpBy>(d, delta, height, jumps); }
bool JumpBy::initWithDuration(float d, const Vec2& delta, float height, int jumps) {
  ActionInterval::initWithDuration(d);
  delta_ = delta;
  height_ = height;
  jumps_ = jumps < 1 ? 1 : jumps;
  return true;
}
JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }
JumpBy* JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }
void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}
void JumpBy::update(float t) {
  if (!target_) return;
  // Past either end (an easing that overshoots) the first or the last hop's arc goes on.
  const auto jumps = static_cast<float>(jumps_);
  float frac = t == 1 ? 0.f : t > 1 ? t * jumps - (jumps - 1) : std::fmod(t * jumps, 1.0f);
  float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
  float x = delta_.x * t;
  Vec2 cur = target_->getPosition();
  start_ += cur - previous_;
  Vec2 np = start_ + Vec2(x, y);
  target_->setPosition(np);
  previous_ = np;
}

JumpTo* JumpTo::create(float d, const Vec2& p, float height, int jumps) {
  JumpTo* a = make<JumpTo>(d, Vec2(), height, jumps);
  a->end_ = p;
  return a;
}
JumpTo* JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }
void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  delta_ = end_ - start_;
  origin_ = start_;
}
void JumpTo::update(float t) {
  if (!target_) return;
  if (t != 1) { JumpBy::update(t); return; }
  Vec2 cur = target_->getPosition();
  start_ += cur - previous_;
  // Exactly the end point, plus only what others moved meanwhile.
  Vec2 np = end_ + (start_ - origin_);
  target_->setPosition(np);
  previous_ = np;
}

}  // namespace qe
