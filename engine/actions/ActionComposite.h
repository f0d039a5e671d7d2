#pragma once
// Time and composition: delays, sequences, parallel groups (spawns), repeats and
// playing an action backwards.
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace qe {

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
