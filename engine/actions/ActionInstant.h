/*
 * Declares actions that carry at most one setting and apply it in a single update. Objects come
 * from the static create functions, which call init once before handing the action out; after that
 * the setting stays fixed and is read by clone and update. Most reverses are copies, because the
 * effect has no opposite, while showing and hiding build each other.
 */
#pragma once
// Instant actions: call-backs, show/hide, place, remove-self.
#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace qe {

class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> fn);
  // Takes the callable by value and moves it in, so a caller passing a temporary pays for no extra
  // copy of its captures.
  bool init(std::function<void()> fn) { fn_ = std::move(fn); return true; }
  CallFunc* clone() const override;
  CallFunc* reverse() const override { return clone(); }
  void update(float t) override;
  const char* getTypeName() const override { return "CallFunc"; }

 private:
  // Copied by clone, so captures held by value are duplicated, while captured pointers and
  // references still lead to the same objects.
  std::function<void()> fn_;
};

// The call-back receives the target.
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> fn);
  bool init(std::function<void(Node*)> fn) { fn_ = std::move(fn); return true; }
  CallFuncN* clone() const override;
  CallFuncN* reverse() const override { return clone(); }
  void update(float t) override;
  const char* getTypeName() const override { return "CallFuncN"; }

 private:
  std::function<void(Node*)> fn_;
};

// Removes the target from its parent (with clean-up by default).
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true);
  bool init(bool cleanup) { cleanup_ = cleanup; return true; }
  RemoveSelf* clone() const override;
  RemoveSelf* reverse() const override { return clone(); }
  void update(float t) override;
  const char* getTypeName() const override { return "RemoveSelf"; }

 private:
  bool cleanup_ = true;
};

class Show : public ActionInstant {
 public:
  static Show* create();
  bool init() { return true; }
  Show* clone() const override;
  // Returns the common base because the opposite action is a Hide, which is not a Show.
  ActionInstant* reverse() const override;
  void update(float t) override;
  const char* getTypeName() const override { return "Show"; }
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  bool init() { return true; }
  Hide* clone() const override;
  ActionInstant* reverse() const override;
  void update(float t) override;
  const char* getTypeName() const override { return "Hide"; }
};

class ToggleVisibility : public ActionInstant {
 public:
  static ToggleVisibility* create();
  bool init() { return true; }
  ToggleVisibility* clone() const override;
  // Toggling is its own opposite, so a copy serves as the reverse.
  ToggleVisibility* reverse() const override { return clone(); }
  void update(float t) override;
  const char* getTypeName() const override { return "ToggleVisibility"; }
};

// Has no reverse of its own: the node's earlier position is not recorded, so there is nothing to
// go back to.
class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& pos);
  bool init(const Vec2& pos) { pos_ = pos; return true; }
  Place* clone() const override;
  void update(float t) override;
  const char* getTypeName() const override { return "Place"; }

 private:
  Vec2 pos_;
};

}  // namespace qe
