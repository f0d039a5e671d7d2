/*
 * Turns progress from 0 to 1 into node positions, angles, scales, colours, visibility and
 * percentages, and combines such actions in series, in parallel or in loops. A run goes through
 * startWithTarget, which captures the node's state, then update, which writes the value for the
 * given progress, then stop. Position actions also remember what they last wrote and carry over
 * whatever others moved since. Composites drive their members through the same calls, converting
 * their own progress into each member's, and check a stopped flag after calls into members,
 * because these may stop the composite itself.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Assert.h"
#include "engine/scene/Node.h"

namespace qe {
namespace {

// Forwards the arguments to the type's own initWithDuration. On failure the object is deleted
// before autorelease has seen it, and the caller gets null.
template <class T, class... Args>
T* make(Args&&... args) {
  T* a = new T();
  if (!a->initWithDuration(std::forward<Args>(args)...)) { delete a; return nullptr; }
  a->autorelease();
  return a;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Members of composites end within this many seconds of their end, like whole actions do
// (frame-time sums land a hair short: 48 x 1/60 < 0.8).
constexpr float kSlack = 1e-5f;

// Angle difference brought into -180..180 (the short way round).
float shortest(float from, float to) {
  // std::remainder rounds the quotient to the nearest whole turn, unlike fmod, which truncates.
  // From 350 to 10 the difference is -340, which becomes 20, so the turn goes forward through 360.
  float d = std::remainder(to - from, 360.f);
  return d;
}

}  // namespace

// --- MoveBy / MoveTo -------------------------------------------------------------------

MoveBy* MoveBy::create(float d, const Vec2& delta) {
  MoveBy* a = make<MoveBy>(d, Vec3(delta.x, delta.y, 0));
  // The flag makes update write x and y through setPosition instead of all three coordinates, and
  // tells clone and reverse which overload to use.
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
  // Both must begin at the node's present position. With a stale previous_, the first update would
  // take the difference for outside movement and shift the whole path.
  start_ = previous_ = target->getPosition3D();
}
void MoveBy::update(float t) {
  if (!target_) return;
  // Whatever moved the node since our last step (another move, game code) is kept: that
  // is what makes relative moves running together add up.
  Vec3 cur = target_->getPosition3D();
  // Example on one axis with start 0 and delta 100: 50 was written at t 0.5, and other code then
  // pushed the node to 53. The 3 goes into start_, so t 0.6 writes 63.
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
  // A 2D target has no z of its own; taking the node's makes the z part of the delta 0.
  if (!is3D_) end_.z = start_.z;
  delta_ = end_ - start_;
  // start_ drifts with outside movement during the run, while origin_ keeps the captured value, so
  // their difference is the total outside shift.
  origin_ = start_;
}
void MoveTo::update(float t) {
  if (!target_) return;
  // Adding start and delta can miss the end point by a rounding error, so the last step is
  // computed from end_ itself. If others pushed the node by 3 on the way to 100, it finishes at
  // 103.
  if (t < 1) { MoveBy::update(t); return; }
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
  // Zero or negative counts become one jump, so update has at least one arc to follow.
  jumps_ = jumps < 1 ? 1 : jumps;
  return true;
}
JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }
// Only the displacement is negated. The height keeps its sign, so the way back still arcs in the
// same direction.
JumpBy* JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }
void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = previous_ = target->getPosition();
}
void JumpBy::update(float t) {
  if (!target_) return;
  float frac = t >= 1 ? 0.f : std::fmod(t * jumps_, 1.0f);
  // The factor 4 * frac * (1 - frac) is a parabola that is 0 at both ends of a jump and 1 in its
  // middle. With height 80, two jumps and t 0.25, frac is 0.5 and the node is 80 above the
  // straight line.
  float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
  float x = delta_.x * t;
  Vec2 cur = target_->getPosition();
  start_ += cur - previous_;
  Vec2 np = start_ + Vec2(x, y);
  target_->setPosition(np);
  previous_ = np;
}

JumpTo* JumpTo::create(float d, const Vec2& p, float height, int jumps) {
  // The displacement depends on where the node stands at the start, so a zero one is passed here
  // and startWithTarget replaces it.
  JumpTo* a = make<JumpTo>(d, Vec2(), height, jumps);
  a->end_ = p;
  return a;
}
JumpTo* JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }
void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  delta_ = end_ - start_;
}

// --- Bézier ----------------------------------------------------------------------------

static float bezierAt(float a, float b, float c, float d, float t) {
  // Cubic Bézier weights, which add up to 1. At t 0 only a counts and at t 1 only d; at t 0.5 they
  // are 1/8, 3/8, 3/8 and 1/8.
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
  // The control points swap places and are measured from the old end. On one axis, points 20 and
  // 70 with end 100 become -30 and -80 with end -100.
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
  // The configuration holds offsets from the start position, so the curve's first point is 0 on
  // both axes.
  Vec2 p(bezierAt(0, config_.controlPoint1.x, config_.controlPoint2.x, config_.endPosition.x, t),
         bezierAt(0, config_.controlPoint1.y, config_.controlPoint2.y, config_.endPosition.y, t));
  Vec2 cur = target_->getPosition();
  start_ += cur - previous_;
  Vec2 np = start_ + p;
  target_->setPosition(np);
  previous_ = np;
}

BezierTo* BezierTo::create(float d, const BezierConfig& c) {
  BezierTo* a = make<BezierTo>(d, c);
  // Keeps the points as given, because config_ is rewritten with relative values at every start.
  // clone needs these originals.
  a->absolute_ = c;
  return a;
}
BezierTo* BezierTo::clone() const { return create(duration_, absolute_); }
void BezierTo::startWithTarget(Node* target) {
  BezierBy::startWithTarget(target);
  // Derived afresh from absolute_ instead of adjusting config_ in place, so another start from a
  // different position still leads to the same end point. The parent call must come first, since
  // it sets start_.
  config_.controlPoint1 = absolute_.controlPoint1 - start_;
  config_.controlPoint2 = absolute_.controlPoint2 - start_;
  config_.endPosition = absolute_.endPosition - start_;
}

// --- splines ---------------------------------------------------------------------------

PointArray* PointArray::create(size_t capacity) { return createWithInit<PointArray>(capacity); }
PointArray* PointArray::create(std::initializer_list<Vec2> points) {
  PointArray* a = create(points.size());
  for (const Vec2& p : points) a->addControlPoint(p);
  return a;
}
void PointArray::insertControlPoint(const Vec2& p, size_t index) {
  // An index past the end is cut to the size, which makes the insertion an append.
  points_.insert(points_.begin() + static_cast<ptrdiff_t>(std::min(index, points_.size())), p);
}
void PointArray::replaceControlPoint(const Vec2& p, size_t index) {
  if (index < points_.size()) points_[index] = p;
}
void PointArray::removeControlPointAtIndex(size_t index) {
  if (index < points_.size()) points_.erase(points_.begin() + static_cast<ptrdiff_t>(index));
}
// Out-of-range indexes are clamped to the first or last point, and an empty array gives a zero
// vector. The spline relies on this when it asks for the neighbours before its first and after its
// last point.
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

// The weights give exactly p1 at t 0 and p2 at t 1, so the curve passes through its control
// points, while p0 and p3 only shape the tangents. Tension 0 gives s 0.5, the Catmull-Rom curve;
// tension 1 gives s 0, which leaves straight lines between the points.
Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t) {
  const float t2 = t * t, t3 = t2 * t;
  // Hermite segment from p1 to p2 with tangents s * (p2 - p0) and s * (p3 - p1).
  const float s = (1 - tension) / 2;
  const float b1 = s * ((-t3 + (2 * t2)) - t);
  const float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
  const float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
  const float b4 = s * (t3 - t2);
  return {p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4};
}

CardinalSplineTo* CardinalSplineTo::create(float d, PointArray* points, float tension) {
  QE_ASSERT(points && points->count() >= 2, "a spline needs two points");
  // One point makes no segment, and startWithTarget would divide by zero when it computes deltaT_,
  // so such input yields null.
  if (!points || points->count() < 2) return nullptr;
  return make<CardinalSplineTo>(d, points, tension);
}
bool CardinalSplineTo::initWithDuration(float d, PointArray* points, float tension) {
  ActionInterval::initWithDuration(d);
  points_ = points;
  tension_ = tension;
  return true;
}
// The point list is copied as well, so editing the points of one action leaves the other's path
// alone.
CardinalSplineTo* CardinalSplineTo::clone() const { return create(duration_, points_->clone(), tension_); }
CardinalSplineTo* CardinalSplineTo::reverse() const { return create(duration_, points_->reverse(), tension_); }
void CardinalSplineTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Every segment gets the same share of the time whatever its length, so the node moves faster
  // between points that lie further apart. Five points give four segments of 0.25.
  deltaT_ = 1.0f / static_cast<float>(points_->count() - 1);
  previous_ = target->getPosition();
  // The node's position serves only as the baseline for detecting outside movement. The path comes
  // from the points alone, so the first update puts the node on that path at once.
  accumulated_ = Vec2();
}
void CardinalSplineTo::update(float t) {
  if (!target_) return;
  ptrdiff_t p;
  float lt;
  const ptrdiff_t last = static_cast<ptrdiff_t>(points_->count()) - 1;
  // The end is pinned to the last segment at local progress 1, which lands on the last point
  // without depending on the division below.
  if (t >= 1) {
    p = last - 1;
    lt = 1;
  } else {
    // With five points and t 0.6 this selects segment 2, and the local progress is (0.6 - 0.5) /
    // 0.25 = 0.4. The clamp that follows covers a t just under 1 whose division rounds up to the
    // last point, where no segment begins.
    p = static_cast<ptrdiff_t>(t / deltaT_);
    if (p > last - 1) p = last - 1;
    lt = (t - deltaT_ * static_cast<float>(p)) / deltaT_;
  }
  Vec2 pos = cardinalSplineAt(points_->getControlPointAtIndex(p - 1), points_->getControlPointAtIndex(p),
                              points_->getControlPointAtIndex(p + 1), points_->getControlPointAtIndex(p + 2),
                              tension_, lt);
  updatePosition(pos);
}
void CardinalSplineTo::updatePosition(const Vec2& p) {
  Vec2 cur = target_->getPosition();
  // Sums what others moved since the last write, so the shift stays on top of the path for the
  // rest of the run.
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
  // Copied out before the loop, whose first pass overwrites point 0 with zero. Points (0,0),
  // (10,0), (10,5) turn into (0,0), (0,-5), (-10,-5).
  Vec2 base = r->getControlPointAtIndex(0);
  for (size_t i = 0; i < r->count(); ++i) r->replaceControlPoint(r->getControlPointAtIndex(static_cast<ptrdiff_t>(i)) - base, i);
  return create(duration_, r, tension_);
}
void CardinalSplineBy::startWithTarget(Node* target) {
  CardinalSplineTo::startWithTarget(target);
  start_ = target->getPosition();
}
// The points are offsets here, so the start position is added before the parent applies its
// tracking of outside movement.
void CardinalSplineBy::updatePosition(const Vec2& p) { CardinalSplineTo::updatePosition(p + start_); }

// --- rotations -------------------------------------------------------------------------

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
  // A 2D rotation concerns z only; taking x and y from the node makes their differences 0.
  if (!is3D_) { end_.x = start_.x; end_.y = start_.y; }
  diff_ = Vec3(shortest(start_.x, end_.x), shortest(start_.y, end_.y), shortest(start_.z, end_.z));
}
void RotateTo::update(float t) {
  if (!target_) return;
  // The differences are shortened but end_ is not, so the last step may write a different number
  // for the same angle. From 350 to 10 the steps climb towards 370, and the final one writes 10.
  Vec3 r = t >= 1 ? end_ : start_ + diff_ * t;
  if (is3D_) target_->setRotation3D(r);
  else target_->setRotation(r.z);
}

RotateBy* RotateBy::create(float d, float deg) { return make<RotateBy>(d, Vec3(0, 0, deg), false); }
RotateBy* RotateBy::create(float d, const Vec3& deg) { return make<RotateBy>(d, deg, true); }
bool RotateBy::initWithDuration(float d, const Vec3& delta, bool is3D) {
  ActionInterval::initWithDuration(d);
  // Kept as given and not shortened, so 720 means two full turns.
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
  start_ += cur - previous_;
  Vec3 r = start_ + delta_ * t;
  if (is3D_) target_->setRotation3D(r);
  else target_->setRotation(r.z);
  // Read back from the node instead of taken from r, so if the node holds the angles in another
  // form, the next step does not mistake that for outside rotation.
  previous_ = target_->getRotation3D();
}

// --- scale -----------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float d, float s) { return make<ScaleTo>(d, s, s, s); }
// NAN marks z as not given; startWithTarget swaps it for the node's own z scale.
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
  delta_ = end_ - start_;
}
void ScaleTo::update(float t) {
  if (!target_) return;
  Vec3 s = t >= 1 ? end_ : start_ + delta_ * t;
  target_->setScaleX(s.x);
  target_->setScaleY(s.y);
  target_->setScaleZ(s.z);
}

ScaleBy* ScaleBy::create(float d, float s) { return create(d, s, s, s); }
ScaleBy* ScaleBy::create(float d, float sx, float sy) { return create(d, sx, sy, 1); }
ScaleBy* ScaleBy::create(float d, float sx, float sy, float sz) {
  ScaleBy* a = make<ScaleBy>(d, sx, sy, sz);
  // The factors are kept separately because startWithTarget overwrites end_ with the resulting
  // scale. clone and reverse work from the factors.
  a->factor_ = Vec3(sx, sy, sz);
  return a;
}
ScaleBy* ScaleBy::clone() const { return create(duration_, factor_.x, factor_.y, factor_.z); }
ScaleBy* ScaleBy::reverse() const {
  // A factor of 2 reverses to 0.5. Zero has no inverse, so it stays 0 instead of producing
  // infinity.
  auto inv = [](float f) { return f == 0 ? 0.f : 1 / f; };
  return create(duration_, inv(factor_.x), inv(factor_.y), inv(factor_.z));
}
void ScaleBy::startWithTarget(Node* target) {
  // Calls the base start directly, not the one in ScaleTo, because the end scale is the node's
  // scale times the factor: 1.5 with factor 2 ends at 3.
  ActionInterval::startWithTarget(target);
  start_ = Vec3(target->getScaleX(), target->getScaleY(), target->getScaleZ());
  end_ = Vec3(start_.x * factor_.x, start_.y * factor_.y, start_.z * factor_.z);
  delta_ = end_ - start_;
}

// --- fades, tints, blink ---------------------------------------------------------------

FadeTo* FadeTo::create(float d, uint8_t o) { return make<FadeTo>(d, o); }
bool FadeTo::initWithDuration(float d, uint8_t o) {
  ActionInterval::initWithDuration(d);
  to_ = o;
  return true;
}
FadeTo* FadeTo::clone() const { return create(duration_, to_); }
void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getOpacity();
}
void FadeTo::update(float t) {
  if (!target_) return;
  float v = t >= 1 ? to_ : lerp(from_, to_, t);
  // Rounds to the nearest value where a plain cast would cut off the fraction: halfway from 0 to
  // 255 is 127.5, which becomes 128. The clamp comes first because a value outside the byte range
  // would wrap in the cast.
  target_->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 255.f))));
}

FadeIn* FadeIn::create(float d) { return make<FadeIn>(d, uint8_t{255}); }
FadeIn* FadeIn::clone() const { return create(duration_); }
// The reverse leads to opacity 0, not back to the opacity the node had before the fade.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }
FadeOut* FadeOut::create(float d) { return make<FadeOut>(d, uint8_t{0}); }
FadeOut* FadeOut::clone() const { return create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float d, const Color3B& c) { return make<TintTo>(d, c); }
bool TintTo::initWithDuration(float d, const Color3B& c) {
  ActionInterval::initWithDuration(d);
  to_ = c;
  return true;
}
TintTo* TintTo::clone() const { return create(duration_, to_); }
void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getColor();
}
void TintTo::update(float t) {
  if (!target_) return;
  // Each channel is mixed and rounded separately. At the end the target colour is written
  // directly, without going through the interpolation.
  auto ch = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(lerp(a, b, t))); };
  target_->setColor(t >= 1 ? to_ : Color3B(ch(from_.r, to_.r), ch(from_.g, to_.g), ch(from_.b, to_.b)));
}

TintBy* TintBy::create(float d, int16_t dr, int16_t dg, int16_t db) { return make<TintBy>(d, dr, dg, db); }
bool TintBy::initWithDuration(float d, int16_t dr, int16_t dg, int16_t db) {
  ActionInterval::initWithDuration(d);
  d_[0] = dr; d_[1] = dg; d_[2] = db;
  return true;
}
TintBy* TintBy::clone() const { return create(duration_, d_[0], d_[1], d_[2]); }
TintBy* TintBy::reverse() const {
  // Negating an int16_t gives an int, hence the casts back to the parameter type.
  return create(duration_, static_cast<int16_t>(-d_[0]), static_cast<int16_t>(-d_[1]), static_cast<int16_t>(-d_[2]));
}
void TintBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  Color3B c = target->getColor();
  from_[0] = c.r; from_[1] = c.g; from_[2] = c.b;
}
void TintBy::update(float t) {
  if (!target_) return;
  auto ch = [t](int16_t from, int16_t d) {
    // The sum can leave the byte range, so only the written value is clamped, not the stored start
    // or delta. From 200 with delta 100, t 0.5 gives 250 and t 1 gives 255 instead of 300. The
    // explicit long matches the result of lround.
    return static_cast<uint8_t>(std::clamp<long>(std::lround(from + d * t), 0, 255));
  };
  target_->setColor(Color3B(ch(from_[0], d_[0]), ch(from_[1], d_[1]), ch(from_[2], d_[2])));
}

Blink* Blink::create(float d, int blinks) { return make<Blink>(d, blinks); }
bool Blink::initWithDuration(float d, int blinks) {
  ActionInterval::initWithDuration(d);
  // At least one blink, since update divides by this count.
  blinks_ = blinks < 1 ? 1 : blinks;
  return true;
}
Blink* Blink::clone() const { return create(duration_, blinks_); }
Blink* Blink::reverse() const { return clone(); }
void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  originalVisible_ = target->isVisible();
}
void Blink::update(float t) {
  if (!target_) return;
  // The end restores the visibility found at the start, so a node that was hidden finishes hidden.
  if (t >= 1) { target_->setVisible(originalVisible_); return; }
  float slice = 1.0f / static_cast<float>(blinks_);
  float m = std::fmod(t, slice);
  // Each slice begins with the opposite state and ends with the original one. With 4 blinks a
  // slice is 0.25, so t 0.05 shows the opposite and t 0.2 the original.
  target_->setVisible(m > slice / 2 ? originalVisible_ : !originalVisible_);
}
void Blink::stop() {
  // A blink cut short may be in its opposite phase, so the original visibility is put back here
  // too.
  if (target_) target_->setVisible(originalVisible_);
  ActionInterval::stop();
}

// --- progress --------------------------------------------------------------------------

ProgressFromTo* ProgressFromTo::create(float d, float from, float to) { return make<ProgressFromTo>(d, from, to); }
bool ProgressFromTo::initWithDuration(float d, float from, float to) {
  ActionInterval::initWithDuration(d);
  from_ = from;
  to_ = to;
  return true;
}
ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, from_, to_); }
ProgressFromTo* ProgressFromTo::reverse() const { return create(duration_, to_, from_); }
void ProgressFromTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The node must also implement PercentageTarget. Otherwise the cast gives null and update skips
  // its work.
  bar_ = dynamic_cast<PercentageTarget*>(target);
  QE_ASSERT(bar_ != nullptr, "a progress action needs a node with a percentage");
}
void ProgressFromTo::update(float t) {
  if (bar_ && target_) bar_->setPercentage(t >= 1 ? to_ : lerp(from_, to_, t));
}

// The 0 only fills the start value until startWithTarget reads the bar's current percentage.
ProgressTo* ProgressTo::create(float d, float to) { return make<ProgressTo>(d, 0.f, to); }
ProgressTo* ProgressTo::clone() const { return create(duration_, to_); }
void ProgressTo::startWithTarget(Node* target) {
  ProgressFromTo::startWithTarget(target);
  // Must follow the parent's start, which looks up bar_ and would otherwise leave it unset here.
  if (bar_) from_ = bar_->getPercentage();
}

// --- delay -----------------------------------------------------------------------------

DelayTime* DelayTime::create(float d) {
  DelayTime* a = new DelayTime();
  a->initWithDuration(d);
  a->autorelease();
  return a;
}
DelayTime* DelayTime::clone() const { return create(duration_); }
// Waiting is the same in both directions, so a plain copy is enough.
DelayTime* DelayTime::reverse() const { return create(duration_); }

// --- Sequence --------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  Sequence* s = new Sequence();
  if (!s->init(actions)) { delete s; return nullptr; }
  s->autorelease();
  return s;
}
// Null entries are skipped, and a list with nothing left fails. Every kept member is retained here
// and released in the destructor, so an action listed twice holds two references.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
  for (FiniteTimeAction* a : actions)
    if (a) { a->retain(); actions_.push_back(a); }
  if (actions_.empty()) return false;
  float total = 0;
  for (FiniteTimeAction* a : actions_) total += a->getDuration();
  ActionInterval::initWithDuration(total);
  float acc = 0;
  for (FiniteTimeAction* a : actions_) {
    acc += a->getDuration();
    // Stores where each member ends as a fraction of the whole. Durations 1, 0 and 3 give 0.25,
    // 0.25 and 1. With a total of 0 every end is 1, which avoids the division.
    ends_.push_back(total > 0 ? acc / total : 1.f);
  }
  // The accumulated division may round to slightly off 1, so the last end is set exactly.
  ends_.back() = 1.f;
  return true;
}
Sequence::~Sequence() {
  for (FiniteTimeAction* a : actions_) a->release();
}
Sequence* Sequence::clone() const {
  std::vector<FiniteTimeAction*> c;
  for (FiniteTimeAction* a : actions_) c.push_back(a->clone());
  return create(c);
}
Sequence* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> r;
  // Both the order and each member are reversed, so A then B becomes reversed B then reversed A.
  // One member without a reverse makes the whole result null.
  for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
    FiniteTimeAction* a = (*it)->reverse();
    if (!a) return nullptr;
    r.push_back(a);
  }
  return create(r);
}
void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // No member is started yet. Each one starts in update when its turn comes, so it captures the
  // node as its predecessor left it.
  current_ = -1;
  currentStarted_ = false;
  finishedAll_ = false;
  stopped_ = false;
}
void Sequence::stop() {
  // Only a member that has started and not ended still needs its stop; earlier ones got theirs in
  // update. finishedAll_ covers the last member, whose started flag stays set after it ends.
  if (current_ >= 0 && currentStarted_ && !finishedAll_) actions_[static_cast<size_t>(current_)]->stop();
  stopped_ = true;
  currentStarted_ = false;
  ActionInterval::stop();
}
// Loops because one frame can cross several members. With durations 1 and 3, a jump to t 0.5 is 2
// seconds: the first member gets update(1) and stop, then the second starts and gets (0.5 - 0.25)
// / 0.75, a third of its way.
void Sequence::update(float t) {
  if (finishedAll_ || stopped_ || !target_) return;
  Node* target = target_;
  const int n = static_cast<int>(actions_.size());
  for (;;) {
    if (current_ < 0) current_ = 0;
    FiniteTimeAction* m = actions_[static_cast<size_t>(current_)];
    if (!currentStarted_) {
      currentStarted_ = true;
      m->startWithTarget(target);
      // Starting a member can lead to a stop of this sequence. stop has then already dealt with
      // the member, so it must not be updated any more.
      if (stopped_) return;
    }
    const float begin = current_ == 0 ? 0.f : ends_[static_cast<size_t>(current_ - 1)];
    const float end = ends_[static_cast<size_t>(current_)];
    const bool last = current_ == n - 1;
    // Both sides are multiplied by the duration so that kSlack is a tolerance in seconds, whatever
    // the length of the sequence.
    const bool reached = t >= end || (t * duration_ + kSlack >= end * duration_);
    // Slack may end the earlier members slightly early, but the last one ends only when t itself
    // reaches 1, together with the sequence.
    if (reached && (t >= 1 || !last)) {
      // This member is over (several can end in one frame); it ends on its exact value.
      m->update(1);
      if (stopped_) return;
      m->stop();
      if (last) { finishedAll_ = true; return; }
      ++current_;
      currentStarted_ = false;
      continue;
    }
    // When the previous member ended within the slack, t can still lie a little below begin. The
    // clamp turns that slightly negative progress into 0.
    m->update(end > begin ? std::clamp((t - begin) / (end - begin), 0.f, 1.f) : 1.f);
    return;
  }
}

// --- Spawn -----------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  Spawn* s = new Spawn();
  if (!s->init(actions)) { delete s; return nullptr; }
  s->autorelease();
  return s;
}
// Skips null entries, retains the rest until the destructor and fails when none remain. The spawn
// lasts as long as its longest member.
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
  for (FiniteTimeAction* a : actions)
    if (a) { a->retain(); actions_.push_back(a); }
  if (actions_.empty()) return false;
  float longest = 0;
  for (FiniteTimeAction* a : actions_) longest = std::max(longest, a->getDuration());
  ActionInterval::initWithDuration(longest);
  finished_.assign(actions_.size(), false);
  return true;
}
Spawn::~Spawn() {
  for (FiniteTimeAction* a : actions_) a->release();
}
Spawn* Spawn::clone() const {
  std::vector<FiniteTimeAction*> c;
  for (FiniteTimeAction* a : actions_) c.push_back(a->clone());
  return create(c);
}
Spawn* Spawn::reverse() const {
  std::vector<FiniteTimeAction*> r;
  for (FiniteTimeAction* a : actions_) {
    FiniteTimeAction* rv = a->reverse();
    // The caller gets null instead of a spawn with a member missing.
    if (!rv) return nullptr;
    r.push_back(rv);
  }
  return create(r);
}
void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  stopped_ = false;
  // Clears the flags of an earlier run; without this, members that finished then would be skipped
  // by update.
  finished_.assign(actions_.size(), false);
  for (FiniteTimeAction* a : actions_) {
    a->startWithTarget(target);
    if (stopped_) return;
  }
}
void Spawn::stop() {
  // The flag is set before the call, so a stop that arrives from inside a member's own stop does
  // not stop that member twice.
  for (size_t i = 0; i < actions_.size(); ++i)
    if (!finished_[i]) { finished_[i] = true; actions_[i]->stop(); }
  stopped_ = true;
  ActionInterval::stop();
}
void Spawn::update(float t) {
  if (stopped_ || !target_) return;
  for (size_t i = 0; i < actions_.size(); ++i) {
    if (finished_[i]) continue;
    FiniteTimeAction* a = actions_[i];
    float d = a->getDuration();
    // Converts the spawn's progress into the member's. With a spawn of 4 seconds and a member of
    // 1, t 0.125 is half a second and gives 0.5, and t 0.25 completes the member. A member without
    // length completes on the first update, which also avoids dividing by zero.
    float lt = (t >= 1 || d <= 0 || t * duration_ + kSlack >= d) ? 1.f : t * duration_ / d;
    a->update(lt);
    // If the update stopped this spawn, stop has already ended the unfinished members, this one
    // included. Going on would stop it a second time.
    if (stopped_) return;
    if (lt >= 1) {
      finished_[i] = true;
      a->stop();
    }
  }
}

// --- Repeat ----------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  Repeat* r = new Repeat();
  if (!r->init(action, times)) { delete r; return nullptr; }
  r->autorelease();
  return r;
}
bool Repeat::init(FiniteTimeAction* action, unsigned times) {
  // Zero runs are refused like a missing action, and create then returns null.
  if (!action || times == 0) return false;
  inner_ = action;
  times_ = times;
  ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
  return true;
}
Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }
Repeat* Repeat::reverse() const {
  FiniteTimeAction* r = inner_->reverse();
  return r ? create(r, times_) : nullptr;
}
void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  total_ = 0;
  stopped_ = false;
  // Set before the inner start, so a stop triggered from inside that call still reaches the inner
  // action.
  innerRunning_ = true;
  inner_->startWithTarget(target);
}
void Repeat::stop() {
  if (innerRunning_) { innerRunning_ = false; inner_->stop(); }
  stopped_ = true;
  ActionInterval::stop();
}
void Repeat::update(float t) {
  if (stopped_ || !target_) return;
  Node* target = target_;
  // Progress counted in runs: with 4 runs, t 0.625 gives 2.5, so two runs are complete and the
  // third is halfway. At the end the exact count is used.
  const float cycles = t >= 1 ? static_cast<float>(times_) : t * static_cast<float>(times_);
  // Finish every run the time has passed (each ends on its exact value, the next restarts
  // from where the node is, so relative actions add up over the runs).
  const float slack = inner_->getDuration() > 0 ? kSlack / inner_->getDuration() : 0.f;
  while (total_ < times_ && cycles + slack >= static_cast<float>(total_ + 1)) {
    inner_->update(1);
    if (stopped_) return;
    inner_->stop();
    innerRunning_ = false;
    ++total_;
    if (total_ < times_) {
      inner_->startWithTarget(target);
      innerRunning_ = true;
      if (stopped_) return;
    }
  }
  // A run ended within the slack leaves cycles just below total_, and the maximum keeps the next
  // run's progress from going negative. After the last run nothing is left to update.
  if (total_ < times_) inner_->update(std::max(0.f, cycles - static_cast<float>(total_)));
}
bool Repeat::isDone() const { return done_; }

// --- RepeatForever ---------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
  RepeatForever* r = new RepeatForever();
  if (!r->init(action)) { delete r; return nullptr; }
  r->autorelease();
  return r;
}
bool RepeatForever::init(ActionInterval* action) {
  if (!action) return false;
  inner_ = action;
  // The length reported is that of one run; the loop itself has no end.
  ActionInterval::initWithDuration(action->getDuration());
  return true;
}
RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }
RepeatForever* RepeatForever::reverse() const {
  // Reverses the single run and loops that. An inner action without a reverse gives null.
  ActionInterval* r = inner_->reverse();
  return r ? create(r) : nullptr;
}
void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  stopped_ = false;
  inner_->startWithTarget(target);
}
void RepeatForever::stop() {
  // A second stop leaves the inner action alone, since it has already been stopped.
  if (!stopped_) inner_->stop();
  stopped_ = true;
  ActionInterval::stop();
}
// Works on step with real frame time, not on progress, because an endless loop has no overall
// fraction. With an inner length of 1 and 1.03 elapsed, the next run begins with a step of 0.03.
void RepeatForever::step(float dt) {
  if (stopped_ || !target_) return;
  Node* target = target_;
  inner_->step(dt);
  // Carry the overshoot into the next run so the loop keeps its period. A zero-length
  // inner action runs once per frame.
  int guard = 0;
  // At most 64 restarts happen in one call, which bounds the work after a very long frame.
  // stopped_ is tested first because the inner step may have stopped this loop.
  while (!stopped_ && inner_->isDone() && guard++ < 64) {
    // Taken before stop and startWithTarget, which begin a new run.
    float over = inner_->getElapsed() - inner_->getDuration();
    inner_->stop();
    inner_->startWithTarget(target);
    if (stopped_ || inner_->getDuration() <= 0 || over <= 0) break;
    inner_->step(over);
  }
}

// --- ReverseTime -----------------------------------------------------------------------

ReverseTime* ReverseTime::create(FiniteTimeAction* action) {
  ReverseTime* r = new ReverseTime();
  if (!r->init(action)) { delete r; return nullptr; }
  r->autorelease();
  return r;
}
bool ReverseTime::init(FiniteTimeAction* action) {
  if (!action) return false;
  inner_ = action;
  ActionInterval::initWithDuration(action->getDuration());
  return true;
}
ReverseTime* ReverseTime::clone() const { return create(inner_->clone()); }
// Having no reverse also makes the reverse of a Sequence, Spawn or Repeat that contains it null.
ReverseTime* ReverseTime::reverse() const { return nullptr; }
void ReverseTime::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The node's state now becomes the inner action's state at progress 0, which is where this
  // action finishes.
  inner_->startWithTarget(target);
}
void ReverseTime::stop() {
  inner_->stop();
  ActionInterval::stop();
}
void ReverseTime::update(float t) {
  // Runs the inner action from its end to its start. Around a MoveBy of 100 from position 0, t 0
  // writes 100, t 0.25 writes 75 and t 1 writes 0.
  if (target_) inner_->update(1 - t);
}

}  // namespace qe
