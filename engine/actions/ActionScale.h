/*
 * Declares two timed scalings that share one update: ScaleTo aims at fixed values, and ScaleBy
 * works out its end values from the node when it starts.
 */
#pragma once
// Scaling to a scale and by a factor.

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace qe {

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
  // start_ and delta_ are valid only once startWithTarget has run; before that, end_.z may be NaN
  // for a 2D scale.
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
  // The factors as given, unchanged by a start, unlike end_.
  Vec3 factor_;
};

}  // namespace qe
