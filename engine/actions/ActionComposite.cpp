/*
 * Runs actions inside other actions. Sequence, Spawn, Repeat and ReverseTime turn their own
 * progress into that of their members and call the members' update() directly, while RepeatForever
 * passes time on through step(). A member is started on the target, updated, brought to its end
 * and then stopped. Calls into a member can stop the enclosing composite, so stopped_ is checked
 * again after many of them before work goes on.
 */
#include "engine/actions/ActionComposite.h"

#include <algorithm>

#include "engine/actions/IntervalSupport.h"
#include "engine/scene/Node.h"

namespace qe {
namespace {

// Members of composites end within this many seconds of their end, like whole actions do
// (frame-time sums land a hair short: 48 x 1/60 < 0.8).
constexpr float kSlack = 1e-5f;

}  // namespace

DelayTime* DelayTime::create(float d) {
  DelayTime* a = new DelayTime();
  a->initWithDuration(d);
  a->autorelease();
  return a;
}
DelayTime* DelayTime::clone() const { return create(duration_); }
// A delay is its own reverse, which lets a sequence with pauses in it be reversed.
DelayTime* DelayTime::reverse() const { return create(duration_); }

// --- Sequence --------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  Sequence* s = new Sequence();
  // Not yet auto-released at this point, so a failed object is deleted directly.
  if (!s->init(actions)) { delete s; return nullptr; }
  s->autorelease();
  return s;
}
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
  for (FiniteTimeAction* a : actions)
    if (a) { a->retain(); actions_.push_back(a); }
  if (actions_.empty()) return false;
  // Member durations are read once, here. For 1, 0 and 3 s the total is 4 and the ends are 0.25,
  // 0.25 and 1; a later setDuration() on a member does not move them.
  float total = 0;
  for (FiniteTimeAction* a : actions_) total += a->getDuration();
  ActionInterval::initWithDuration(total);
  float acc = 0;
  for (FiniteTimeAction* a : actions_) {
    acc += a->getDuration();
    ends_.push_back(total > 0 ? acc / total : 1.f);
  }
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
  for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
    FiniteTimeAction* a = (*it)->reverse();
    // A single member without a reverse leaves the whole sequence without one.
    if (!a) return nullptr;
    r.push_back(a);
  }
  return create(r);
}
// No member is started here. Each starts when its turn comes in update(), so it picks up the node
// as the members before it left it.
void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = -1;
  currentStarted_ = false;
  finishedAll_ = false;
  stopped_ = false;
}
void Sequence::stop() {
  // Members that ended earlier were already stopped by update(); only the running one is left.
  if (current_ >= 0 && currentStarted_ && !finishedAll_) actions_[static_cast<size_t>(current_)]->stop();
  stopped_ = true;
  currentStarted_ = false;
  ActionInterval::stop();
}
// Ends as many members as t has passed, then updates the one t falls in. With members of 1 and 3
// s, t = 0.5 ends the first (its end is 0.25) and gives the second (0.5 - 0.25) / 0.75, a third of
// its run. current_ only goes up, so a smaller t later does not return to an earlier member.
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
      if (stopped_) return;
    }
    const float begin = current_ == 0 ? 0.f : ends_[static_cast<size_t>(current_ - 1)];
    const float end = ends_[static_cast<size_t>(current_)];
    const bool last = current_ == n - 1;
    // The second test compares seconds, so the slack is the same however long the sequence is.
    const bool reached = t >= end || (t * duration_ + kSlack >= end * duration_);
    // The last member waits for t to reach 1, so it ends together with the sequence and not within
    // the slack before it.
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
    // A member started within the slack before its begin would get a slightly negative value; the
    // clamp makes it 0. The test on end avoids dividing by zero for a member without length.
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
    if (!rv) return nullptr;
    r.push_back(rv);
  }
  return create(r);
}
void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  stopped_ = false;
  finished_.assign(actions_.size(), false);
  for (FiniteTimeAction* a : actions_) {
    // All members start before the first update, so none of them sees the changes another makes
    // while updating.
    a->startWithTarget(target);
    if (stopped_) return;
  }
}
void Spawn::stop() {
  // The flag is set before the call, so a stop() that comes back in here does not stop the same
  // member twice.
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
    // Turns group progress into seconds and then into the member's own progress. In a 2 s group at
    // t = 0.25, a 1 s member gets 0.5; from t = 0.5 it gets 1 and is finished.
    float lt = (t >= 1 || d <= 0 || t * duration_ + kSlack >= d) ? 1.f : t * duration_ / d;
    a->update(lt);
    // stop() has already stopped the unfinished members, so nothing is left to do.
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
  // Set before the start, so that a stop() called from within it also stops the inner action.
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
  // Progress counted in runs: 3 times at t = 0.5 is 1.5, one run finished and the second halfway.
  // Past the end it is held at times_.
  const float cycles = t >= 1 ? static_cast<float>(times_) : t * static_cast<float>(times_);
  // Finish every run the time has passed (each ends on its exact value, the next restarts
  // from where the node is, so relative actions add up over the runs).
  const float slack = inner_->getDuration() > 0 ? kSlack / inner_->getDuration() : 0.f;
  // The slack is in runs here, not seconds. Without an inner duration the total is 0 too, so the
  // first step() brings t = 1 and all runs happen in it.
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
  // A run ended within the slack leaves cycles a hair below total_, hence the floor at 0.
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
  ActionInterval::initWithDuration(action->getDuration());
  return true;
}
RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }
RepeatForever* RepeatForever::reverse() const {
  ActionInterval* r = inner_->reverse();
  return r ? create(r) : nullptr;
}
void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  stopped_ = false;
  inner_->startWithTarget(target);
}
void RepeatForever::stop() {
  if (!stopped_) inner_->stop();
  stopped_ = true;
  ActionInterval::stop();
}
// The work is done here because update() is empty; a composite that calls update() on it does not
// advance the inner action.
void RepeatForever::step(float dt) {
  if (stopped_ || !target_) return;
  Node* target = target_;
  inner_->step(dt);
  // Carry the overshoot into the next run so the loop keeps its period. A zero-length
  // inner action runs once per frame.
  int guard = 0;
  // With a 0.5 s inner action and a 1.2 s frame, 0.7 s carries over, then 0.2 s, which the third
  // run keeps. The guard limits a frame to 64 restarts when the inner action is very short.
  while (!stopped_ && inner_->isDone() && guard++ < 64) {
    float over = inner_->getElapsed() - inner_->getDuration();
    inner_->stop();
    inner_->startWithTarget(target);
    // The overshoot can be slightly negative, since a run may end within the slack before its
    // duration.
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
ReverseTime* ReverseTime::reverse() const { return nullptr; }
void ReverseTime::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}
void ReverseTime::stop() {
  inner_->stop();
  ActionInterval::stop();
}
void ReverseTime::update(float t) {
  // The node goes to the inner action's end first and finishes at its start: a fade from 0 to 200
  // shows 150 at t = 0.25.
  if (target_) inner_->update(1 - t);
}

}  // namespace qe
