/*
 * Drives a percentage on a node from one value to another. Starting the action looks up the node's
 * PercentageTarget side, and each update writes an interpolated value to it; ProgressTo differs
 * only in reading its first value from the bar at the start.
 */
#include "engine/actions/ActionProgress.h"

#include "engine/actions/IntervalSupport.h"
#include "engine/base/Assert.h"
#include "engine/scene/Node.h"

namespace qe {

using interval::lerp;
using interval::make;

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
  // A cast across to the second base class; it gives null for a node without a percentage, and
  // update then does nothing.
  bar_ = dynamic_cast<PercentageTarget*>(target);
  QE_ASSERT(bar_ != nullptr, "a progress action needs a node with a percentage");
}
void ProgressFromTo::update(float t) {
  // The exact end only at the action's end; an eased time past 1 midway overshoots (as
  // far as the bar goes).
  if (bar_ && target_) bar_->setPercentage(t == 1 ? to_ : lerp(from_, to_, t));
}

// The 0 is only a placeholder until startWithTarget reads the bar.
ProgressTo* ProgressTo::create(float d, float to) { return make<ProgressTo>(d, 0.f, to); }
ProgressTo* ProgressTo::clone() const { return create(duration_, to_); }
void ProgressTo::startWithTarget(Node* target) {
  ProgressFromTo::startWithTarget(target);
  if (bar_) from_ = bar_->getPercentage();
}

}  // namespace qe
