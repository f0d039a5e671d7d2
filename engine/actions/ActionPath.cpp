/*
 * Moves a node along cubic curves or splines, given either relative to its starting position or in
 * absolute coordinates. startWithTarget records the position and must run before update, which
 * turns the action's time into a curve point, sets it on the node and remembers what it set. The
 * next update compares the node's position with that, so movement from elsewhere shifts the path
 * instead of being undone. The absolute Bézier is turned into offsets at the start, while the
 * relative spline adds its start to the points of the absolute one.
 */
#include "engine/actions/ActionPath.h"

#include <algorithm>

#include "engine/actions/IntervalSupport.h"
#include "engine/base/Assert.h"
#include "engine/scene/Node.h"

namespace qe {

using interval::make;

static float bezierAt(float a, float b, float c, float d, float t) {
  // The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
  float u = 1 - t;
  return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

BezierBy* BezierBy::create(float d, const BezierConfig& c) { return make<BezierBy>(d, c); }
bool BezierBy::initWithDuration(float d, const BezierConfig& c) {
  ActionInterval::initWithDuration(d);
  config_ = c;
  return true;
}
BezierBy* BezierBy::clone() const { return create(duration_, config_); }
BezierBy* BezierBy::reverse() const {
  // Back along the same curve from its end.
  BezierConfig r;
  // The control points swap roles and are measured from the old end: (0,10), (20,10) with end
  // (20,0) become (0,10), (-20,10) with end (-20,0).
  r.controlPoint1 = config_.controlPoint2 - config_.endPosition;
  r.controlPoint2 = config_.controlPoint1 - config_.endPosition;
  r.endPosition = -config_.endPosition;
  return create(duration_, r);
}
void BezierBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}
void BezierBy::update(float t) {
  if (!target_) return;
  Vec2 p(bezierAt(0, config_.controlPoint1.x, config_.controlPoint2.x, config_.endPosition.x, t),
         bezierAt(0, config_.controlPoint1.y, config_.controlPoint2.y, config_.endPosition.y, t));
  Vec2 cur = target_->getPosition();
  // Drift since the last update moves the whole curve: if x was set to 110 and now reads 115,
  // start_.x grows by 5.
  start_ += cur - previous_;
  Vec2 np = start_ + p;
  target_->setPosition(np);
  previous_ = np;
}

BezierTo* BezierTo::create(float d, const BezierConfig& c) {
  BezierTo* a = make<BezierTo>(d, c);
  // Kept apart from config_, which startWithTarget overwrites with offsets; clone needs the
  // absolute points.
  a->absolute_ = c;
  return a;
}
BezierTo* BezierTo::clone() const { return create(duration_, absolute_); }
void BezierTo::startWithTarget(Node* target) {
  BezierBy::startWithTarget(target);
  origin_ = start_;
  config_.controlPoint1 = absolute_.controlPoint1 - start_;
  config_.controlPoint2 = absolute_.controlPoint2 - start_;
  config_.endPosition = absolute_.endPosition - start_;
}
void BezierTo::update(float t) {
  if (!target_) return;
  // At t = 1, adding the offset back to start_ could miss the end point by rounding, so that case
  // is handled below.
  if (t != 1) { BezierBy::update(t); return; }
  Vec2 cur = target_->getPosition();
  start_ += cur - previous_;
  // Exactly the end point, plus only what others moved meanwhile.
  Vec2 np = absolute_.endPosition + (start_ - origin_);
  target_->setPosition(np);
  previous_ = np;
}

// --- splines ---------------------------------------------------------------------------

PointArray* PointArray::create(size_t capacity) { return createWithInit<PointArray>(capacity); }
PointArray* PointArray::create(std::initializer_list<Vec2> points) {
  PointArray* a = create(points.size());
  for (const Vec2& p : points) a->addControlPoint(p);
  return a;
}
// An index past the end appends.
void PointArray::insertControlPoint(const Vec2& p, size_t index) {
  points_.insert(points_.begin() + static_cast<ptrdiff_t>(std::min(index, points_.size())), p);
}
void PointArray::replaceControlPoint(const Vec2& p, size_t index) {
  if (index < points_.size()) points_[index] = p;
}
void PointArray::removeControlPointAtIndex(size_t index) {
  if (index < points_.size()) points_.erase(points_.begin() + static_cast<ptrdiff_t>(index));
}
// The signed index lets a spline ask for p - 1 = -1 on its first piece and get the first point
// again. The empty test comes first, since clamping to size - 1 would leave no valid index.
Vec2 PointArray::getControlPointAtIndex(ptrdiff_t index) const {
  if (points_.empty()) return {};
  if (index < 0) index = 0;
  if (static_cast<size_t>(index) >= points_.size()) index = static_cast<ptrdiff_t>(points_.size()) - 1;
  return points_[static_cast<size_t>(index)];
}
PointArray* PointArray::clone() const {
  PointArray* a = create(points_.size());
  a->points_ = points_;
  return a;
}
PointArray* PointArray::reverse() const {
  PointArray* a = clone();
  std::reverse(a->points_.begin(), a->points_.end());
  return a;
}

Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t) {
  const float t2 = t * t, t3 = t2 * t;
  // Hermite segment from p1 to p2 with tangents s * (p2 - p0) and s * (p3 - p1).
  const float s = (1 - tension) / 2;
  // At t = 0 only b2 is 1 and at t = 1 only b3, the others being 0, so the curve passes through p1
  // and p2.
  const float b1 = s * ((-t3 + (2 * t2)) - t);
  const float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
  const float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
  const float b4 = s * (t3 - t2);
  return {p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4};
}

CardinalSplineTo* CardinalSplineTo::create(float d, PointArray* points, float tension) {
  QE_ASSERT(points && points->count() >= 2, "a spline needs two points");
  if (!points || points->count() < 2) return nullptr;
  return make<CardinalSplineTo>(d, points, tension);
}
bool CardinalSplineTo::initWithDuration(float d, PointArray* points, float tension) {
  ActionInterval::initWithDuration(d);
  // The array is shared with the caller, whereas clone and reverse hand the new action its own
  // copy.
  points_ = points;
  tension_ = tension;
  return true;
}
CardinalSplineTo* CardinalSplineTo::clone() const { return create(duration_, points_->clone(), tension_); }
CardinalSplineTo* CardinalSplineTo::reverse() const { return create(duration_, points_->reverse(), tension_); }
void CardinalSplineTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Two points or more keep the divisor at least 1; four points give three pieces of 1/3 each.
  deltaT_ = 1.0f / static_cast<float>(points_->count() - 1);
  previous_ = target->getPosition();
  accumulated_ = Vec2();
}
void CardinalSplineTo::update(float t) {
  if (!target_) return;
  ptrdiff_t p;
  float lt;
  const ptrdiff_t last = static_cast<ptrdiff_t>(points_->count()) - 1;
  // Past either end (an easing that overshoots) the first or the last piece goes on.
  if (t == 1) {
    p = last - 1;
    lt = 1;
  } else {
    // With four points, t = 0.6 gives p = 1 and lt = 0.8, while t = 1.1 is held at p = 2 with lt =
    // 1.3.
    p = std::clamp(static_cast<ptrdiff_t>(t / deltaT_), ptrdiff_t{0}, last - 1);
    lt = (t - deltaT_ * static_cast<float>(p)) / deltaT_;
  }
  Vec2 pos = cardinalSplineAt(points_->getControlPointAtIndex(p - 1), points_->getControlPointAtIndex(p),
                              points_->getControlPointAtIndex(p + 1), points_->getControlPointAtIndex(p + 2),
                              tension_, lt);
  updatePosition(pos);
}
void CardinalSplineTo::updatePosition(const Vec2& p) {
  Vec2 cur = target_->getPosition();
  accumulated_ += cur - previous_;
  Vec2 np = p + accumulated_;
  target_->setPosition(np);
  previous_ = np;
}

CardinalSplineBy* CardinalSplineBy::create(float d, PointArray* points, float tension) {
  QE_ASSERT(points && points->count() >= 2, "a spline needs two points");
  if (!points || points->count() < 2) return nullptr;
  return make<CardinalSplineBy>(d, points, tension);
}
CardinalSplineBy* CardinalSplineBy::clone() const { return create(duration_, points_->clone(), tension_); }
CardinalSplineBy* CardinalSplineBy::reverse() const {
  // The same path walked back from its end: reversed, relative to the old last point.
  PointArray* r = points_->reverse();
  // Copied before the loop, whose first pass turns point 0 into zero.
  Vec2 base = r->getControlPointAtIndex(0);
  for (size_t i = 0; i < r->count(); ++i) r->replaceControlPoint(r->getControlPointAtIndex(static_cast<ptrdiff_t>(i)) - base, i);
  return create(duration_, r, tension_);
}
void CardinalSplineBy::startWithTarget(Node* target) {
  CardinalSplineTo::startWithTarget(target);
  start_ = target->getPosition();
}
// Adding start_ first lets the base class handle drift on absolute positions.
void CardinalSplineBy::updatePosition(const Vec2& p) { CardinalSplineTo::updatePosition(p + start_); }

}  // namespace qe
