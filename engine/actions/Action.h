#pragma once
// Actions change a node over time. An action runs on one target; to run the same action on
// several nodes, clone it. reverse() of a relative action gives the action that undoes it
// (a new auto-released object); absolute actions have no reverse and return null.
// When an interval action ends, the node holds its exact end value.
#include <cstdint>

#include "engine/base/Ref.h"

namespace qe {

class Node;

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;

  // A fresh copy that has not started (auto-released).
  virtual Action* clone() const = 0;
  // The undoing action, or null when there is none (auto-released).
  virtual Action* reverse() const { return nullptr; }

  virtual bool isDone() const { return true; }
  virtual void startWithTarget(Node* target);
  // Called once when the action ends or is removed.
  virtual void stop();
  // Advances by dt seconds.
  virtual void step(float dt) = 0;
  // Applies progress t in 0..1 (eased wrappers pass eased t).
  virtual void update(float t) = 0;

  Node* getTarget() const { return target_; }
  void setTarget(Node* t) { target_ = t; }
  // The node the action was run on (the target of a wrapped inner action is the same).
  Node* getOriginalTarget() const { return originalTarget_; }
  int getTag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  // Type name for dumps.
  virtual const char* getTypeName() const = 0;

 protected:
  Action() = default;
  Node* target_ = nullptr;
  Node* originalTarget_ = nullptr;
  int tag_ = INVALID_TAG;
};

// Actions with a duration (instant ones have 0).
class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void setDuration(float d) { duration_ = d; }
  FiniteTimeAction* clone() const override = 0;
  FiniteTimeAction* reverse() const override { return nullptr; }

 protected:
  float duration_ = 0;
};

// Runs over its duration: step() accumulates time and calls update(elapsed / duration),
// with update(1) exactly once at the end. The first step already counts its dt: an action
// of 1 s started before a frame ends after 1 s of frames.
class ActionInterval : public FiniteTimeAction {
 public:
  bool initWithDuration(float d);
  bool isDone() const override { return done_; }
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  float getElapsed() const { return elapsed_; }
  ActionInterval* clone() const override = 0;
  ActionInterval* reverse() const override { return nullptr; }

 protected:
  float elapsed_ = 0;
  bool done_ = false;
};

// Happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
 public:
  bool isDone() const override { return done_; }
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  ActionInstant* clone() const override = 0;
  ActionInstant* reverse() const override { return nullptr; }

 protected:
  bool done_ = false;
};

}  // namespace qe
