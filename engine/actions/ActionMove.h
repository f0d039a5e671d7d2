#pragma once
// Moves and jumps, relative (By) and absolute (To).
//
// Relative moves stack: several running at once on one node add up, and a position set by
// game code in between is kept (the action continues from there).

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace qe {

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
  void update(float t) override;
  const char* getTypeName() const override { return "JumpTo"; }

 protected:
  Vec2 end_;
  Vec2 origin_;  // start before any drift
};

}  // namespace qe
