#pragma once
// Progress actions: a percentage (0..100) driven over time, for progress bars.

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace qe {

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

}  // namespace qe
