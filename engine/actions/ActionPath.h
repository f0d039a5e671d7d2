#pragma once
// Moves along curves: cubic Bézier paths and cardinal splines through control points.
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace qe {

struct BezierConfig {
  Vec2 controlPoint1, controlPoint2, endPosition;
};

// Cubic Bézier from the current position; the points are relative to it.
class BezierBy : public ActionInterval {
 public:
  static BezierBy* create(float duration, const BezierConfig& c);
  bool initWithDuration(float duration, const BezierConfig& c);
  BezierBy* clone() const override;
  BezierBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "BezierBy"; }

 protected:
  BezierConfig config_;
  Vec2 start_, previous_;
};

// Same, the points absolute.
class BezierTo : public BezierBy {
 public:
  static BezierTo* create(float duration, const BezierConfig& c);
  BezierTo* clone() const override;
  BezierTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "BezierTo"; }

 protected:
  BezierConfig absolute_;
  Vec2 origin_;  // start before any drift
};

// Control points of a spline path.
class PointArray : public Ref {
 public:
  static PointArray* create(size_t capacity = 0);
  static PointArray* create(std::initializer_list<Vec2> points);
  bool init(size_t capacity) { points_.reserve(capacity); return true; }
  void addControlPoint(const Vec2& p) { points_.push_back(p); }
  void insertControlPoint(const Vec2& p, size_t index);
  void replaceControlPoint(const Vec2& p, size_t index);
  void removeControlPointAtIndex(size_t index);
  // Clamped to the ends.
  Vec2 getControlPointAtIndex(ptrdiff_t index) const;
  size_t count() const { return points_.size(); }
  const std::vector<Vec2>& getControlPoints() const { return points_; }
  PointArray* clone() const;
  PointArray* reverse() const;

 private:
  std::vector<Vec2> points_;
};

// Cardinal-spline point of four control points at local t; tension 0 is Catmull-Rom,
// 1 gives straight segments.
Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t);

// Follows a cardinal spline through absolute points, evenly timed per segment.
class CardinalSplineTo : public ActionInterval {
 public:
  static CardinalSplineTo* create(float duration, PointArray* points, float tension);
  bool initWithDuration(float duration, PointArray* points, float tension);
  CardinalSplineTo* clone() const override;
  CardinalSplineTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  PointArray* getPoints() const { return points_.get(); }
  float getTension() const { return tension_; }
  const char* getTypeName() const override { return "CardinalSplineTo"; }

 protected:
  // Where the path point p puts the node.
  virtual void updatePosition(const Vec2& p);
  RefPtr<PointArray> points_;
  float tension_ = 0;
  float deltaT_ = 0;
  Vec2 accumulated_;  // drift from other movers
  Vec2 previous_;
};

// The points are relative to the position at the start.
class CardinalSplineBy : public CardinalSplineTo {
 public:
  static CardinalSplineBy* create(float duration, PointArray* points, float tension);
  CardinalSplineBy* clone() const override;
  CardinalSplineBy* reverse() const override;
  void startWithTarget(Node* target) override;
  const char* getTypeName() const override { return "CardinalSplineBy"; }

 protected:
  void updatePosition(const Vec2& p) override;
  Vec2 start_;
};

}  // namespace qe
