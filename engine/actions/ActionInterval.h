#pragma once
// Interval actions: moves, curves, rotations, scaling, fades, tints, progress, delays and
// the composites (sequence, parallel group, repeat).
//
// Relative moves and rotations stack: several running at once on one node add up, and a
// position set by game code in between is kept (the action continues from there).
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace qe {

// --- moves ----------------------------------------------------------------------------

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  static MoveBy* create(float duration, const Vec3& delta);
  bool initWithDuration(float duration, const Vec3& delta);
  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "MoveBy"; }

 protected:
  Vec3 delta_;
  Vec3 start_;     // start, shifted by whatever else moved the node meanwhile
  Vec3 previous_;  // what this action last set
  bool is3D_ = false;
};

class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  static MoveTo* create(float duration, const Vec3& position);
  bool initWithDuration(float duration, const Vec3& position);
  MoveTo* clone() const override;
  MoveTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "MoveTo"; }

 protected:
  Vec3 end_;
  Vec3 origin_;  // start before any drift
};

class JumpBy : public ActionInterval {
 public:
  static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
  bool initWithDuration(float duration, const Vec2& delta, float height, int jumps);
  JumpBy* clone() const override;
  JumpBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "JumpBy"; }

 protected:
  Vec2 delta_, start_, previous_;
  float height_ = 0;
  int jumps_ = 1;
};

class JumpTo : public JumpBy {
 public:
  static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
  JumpTo* clone() const override;
  JumpTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  const char* getTypeName() const override { return "JumpTo"; }

 protected:
  Vec2 end_;
};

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
  const char* getTypeName() const override { return "BezierTo"; }

 protected:
  BezierConfig absolute_;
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

// --- rotations ------------------------------------------------------------------------

// 2D: to an angle by the shortest way (difference brought into -180..180).
// 3D: each axis the same way.
class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float duration, float degrees);
  static RotateTo* create(float duration, const Vec3& degrees3D);
  bool initWithDuration(float duration, const Vec3& degrees, bool is3D);
  RotateTo* clone() const override;
  RotateTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "RotateTo"; }

 protected:
  Vec3 end_, start_, diff_;
  bool is3D_ = false;
};

// Relative; stacks like MoveBy.
class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float deltaDegrees);
  static RotateBy* create(float duration, const Vec3& delta3D);
  bool initWithDuration(float duration, const Vec3& delta, bool is3D);
  RotateBy* clone() const override;
  RotateBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "RotateBy"; }

 protected:
  Vec3 delta_, start_, previous_;
  bool is3D_ = false;
};

// --- scale ----------------------------------------------------------------------------

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float s);
  static ScaleTo* create(float duration, float sx, float sy);
  static ScaleTo* create(float duration, float sx, float sy, float sz);
  bool initWithDuration(float duration, float sx, float sy, float sz);
  ScaleTo* clone() const override;
  ScaleTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "ScaleTo"; }

 protected:
  Vec3 end_, start_, delta_;
};

// Multiplies the scale at the start.
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float s);
  static ScaleBy* create(float duration, float sx, float sy);
  static ScaleBy* create(float duration, float sx, float sy, float sz);
  ScaleBy* clone() const override;
  ScaleBy* reverse() const override;
  void startWithTarget(Node* target) override;
  const char* getTypeName() const override { return "ScaleBy"; }

 protected:
  Vec3 factor_;
};

// --- appearance -----------------------------------------------------------------------

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  bool initWithDuration(float duration, uint8_t opacity);
  FadeTo* clone() const override;
  FadeTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "FadeTo"; }

 protected:
  uint8_t to_ = 255, from_ = 255;
};

// To 255; reverse is FadeOut.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  FadeIn* clone() const override;
  FadeTo* reverse() const override;
  const char* getTypeName() const override { return "FadeIn"; }
};

// To 0; reverse is FadeIn.
class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  FadeOut* clone() const override;
  FadeTo* reverse() const override;
  const char* getTypeName() const override { return "FadeOut"; }
};

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, const Color3B& color);
  static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, Color3B(r, g, b)); }
  bool initWithDuration(float duration, const Color3B& color);
  TintTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "TintTo"; }

 protected:
  Color3B to_, from_;
};

// Relative change per channel.
class TintBy : public ActionInterval {
 public:
  static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
  bool initWithDuration(float duration, int16_t dr, int16_t dg, int16_t db);
  TintBy* clone() const override;
  TintBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "TintBy"; }

 protected:
  int16_t d_[3] = {0, 0, 0};
  int16_t from_[3] = {0, 0, 0};
};

// Toggles visibility `blinks` times; restores the visibility it found at the end.
class Blink : public ActionInterval {
 public:
  static Blink* create(float duration, int blinks);
  bool initWithDuration(float duration, int blinks);
  Blink* clone() const override;
  Blink* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
  const char* getTypeName() const override { return "Blink"; }

 protected:
  int blinks_ = 1;
  bool originalVisible_ = true;
};

// What a progress action drives (the progress bar implements it). Percentages 0..100.
class PercentageTarget {
 public:
  virtual ~PercentageTarget() = default;
  virtual void setPercentage(float percentage) = 0;
  virtual float getPercentage() const = 0;
};

// The target must be a Node that is also a PercentageTarget (asserted).
class ProgressFromTo : public ActionInterval {
 public:
  static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
  bool initWithDuration(float duration, float from, float to);
  ProgressFromTo* clone() const override;
  ProgressFromTo* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "ProgressFromTo"; }

 protected:
  float from_ = 0, to_ = 100;
  PercentageTarget* bar_ = nullptr;
};

// From the bar's current percentage.
class ProgressTo : public ProgressFromTo {
 public:
  static ProgressTo* create(float duration, float toPercentage);
  ProgressTo* clone() const override;
  ProgressTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  const char* getTypeName() const override { return "ProgressTo"; }
};

// --- time and composition -------------------------------------------------------------

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  DelayTime* clone() const override;
  DelayTime* reverse() const override;
  void update(float) override {}
  const char* getTypeName() const override { return "DelayTime"; }
};

// One after the other. Null entries are skipped (so a trailing nullptr is harmless); an
// empty list gives null.
class Sequence : public ActionInterval {
 public:
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  static Sequence* create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
  }
  template <class... Ts, class = std::enable_if_t<(sizeof...(Ts) > 1) &&
                                                   (std::is_convertible_v<Ts, FiniteTimeAction*> && ...)>>
  static Sequence* create(Ts... actions) {
    return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
  }
  static Sequence* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }
  bool init(const std::vector<FiniteTimeAction*>& actions);

  Sequence* clone() const override;
  // The reversed members in reverse order (null if a member has no reverse).
  Sequence* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  size_t size() const { return actions_.size(); }
  const char* getTypeName() const override { return "Sequence"; }
  ~Sequence() override;

 private:
  std::vector<FiniteTimeAction*> actions_;  // retained
  std::vector<float> ends_;                 // cumulative end time of each member, 0..1
  int current_ = -1;                        // member running now
  bool currentStarted_ = false;
  bool finishedAll_ = false;
  bool stopped_ = false;  // a member's call-back stopped the whole sequence
};

// All at once; the group lasts as long as its longest member.
class Spawn : public ActionInterval {
 public:
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  static Spawn* create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
  }
  template <class... Ts, class = std::enable_if_t<(sizeof...(Ts) > 1) &&
                                                   (std::is_convertible_v<Ts, FiniteTimeAction*> && ...)>>
  static Spawn* create(Ts... actions) {
    return create(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
  }
  static Spawn* createWithTwoActions(FiniteTimeAction* a, FiniteTimeAction* b) { return create({a, b}); }
  bool init(const std::vector<FiniteTimeAction*>& actions);

  Spawn* clone() const override;
  Spawn* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  const char* getTypeName() const override { return "Spawn"; }
  ~Spawn() override;

 private:
  std::vector<FiniteTimeAction*> actions_;  // retained
  std::vector<bool> finished_;
  bool stopped_ = false;
};

// times runs of the inner action.
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  bool init(FiniteTimeAction* action, unsigned times);
  Repeat* clone() const override;
  Repeat* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  bool isDone() const override;
  FiniteTimeAction* getInnerAction() const { return inner_.get(); }
  const char* getTypeName() const override { return "Repeat"; }

 private:
  RefPtr<FiniteTimeAction> inner_;
  unsigned times_ = 1;
  unsigned total_ = 0;  // runs finished
  bool innerRunning_ = false;
  bool stopped_ = false;
};

// The inner action again and again; never done. Leftover time of a finished run carries
// into the next, so a loop does not drift.
class RepeatForever : public ActionInterval {
 public:
  static RepeatForever* create(ActionInterval* action);
  bool init(ActionInterval* action);
  RepeatForever* clone() const override;
  RepeatForever* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float) override {}
  bool isDone() const override { return false; }
  ActionInterval* getInnerAction() const { return inner_.get(); }
  const char* getTypeName() const override { return "RepeatForever"; }

 private:
  RefPtr<ActionInterval> inner_;
  bool stopped_ = false;
};

// Plays the inner action backwards in time.
class ReverseTime : public ActionInterval {
 public:
  static ReverseTime* create(FiniteTimeAction* action);
  bool init(FiniteTimeAction* action);
  ReverseTime* clone() const override;
  ReverseTime* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  const char* getTypeName() const override { return "ReverseTime"; }

 private:
  RefPtr<FiniteTimeAction> inner_;
};

}  // namespace qe
