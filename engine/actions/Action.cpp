#include "engine/actions/Action.h"

namespace qe {
namespace {
// Float sums of frame times land a hair off the durations the game asks for; an action is
// done when it is within this of its end.
constexpr float kSlack = 1e-5f;
}  // namespace

void Action::startWithTarget(Node* target) {
  target_ = target;
  originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float d) {
  duration_ = d > 0 ? d : 0;
  elapsed_ = 0;
  done_ = false;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
  done_ = false;
}

void ActionInterval::step(float dt) {
  if (done_) return;
  elapsed_ += dt;
  float t;
  if (duration_ <= 0 || elapsed_ + kSlack >= duration_) {
    t = 1;
    done_ = true;
  } else {
    t = elapsed_ / duration_;
    if (t < 0) t = 0;
  }
  update(t);
}

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(float) {
  if (done_) return;
  done_ = true;
  update(1);
}

}  // namespace qe
