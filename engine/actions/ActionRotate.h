#pragma once
// Rotations, 2D (about z) and 3D (about x, y, z).
//
// Relative rotations stack like relative moves: several at once add up, and an angle set
// by game code in between is kept.

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace qe {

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

}  // namespace qe
