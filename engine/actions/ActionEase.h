/*
 * Declares the easing curves and the actions that apply them to another interval action.
 * ActionEase holds the inner action and forwards start, stop and progress to it, while a subclass
 * supplies the curve through ease() along with its own clone and reverse.
 */
#pragma once
// Easing: a wrapper that runs an inner interval action with its progress reshaped.
// The curves themselves are plain functions in qe::easing (f(0) = 0, f(1) = 1 exactly).
#include "engine/actions/ActionInterval.h"

namespace qe {

namespace easing {
// Returns t unchanged and, unlike the other curves, does not clamp it to 0..1.
float linear(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float quadIn(float t);
float quadOut(float t);
float quadInOut(float t);
float cubicInOut(float t);
// Overshoots past 1 and settles (back easing, overshoot 1.70158).
float backIn(float t);
// Climbs to about 1.1 before settling at 1; backIn is its mirror and first dips to about -0.1.
float backOut(float t);
float backInOut(float t);
float expoIn(float t);
float expoOut(float t);
// t^rate, 1-(1-t)^rate, and the two halves.
float powIn(float t, float rate);
float powOut(float t, float rate);
// The halves meet at 0.5 for any rate, and a rate of 1 is linear.
float powInOut(float t, float rate);
}  // namespace easing

// initWithAction must succeed before anything else is called, since starting, stopping and
// updating use the inner action without a null check.
class ActionEase : public ActionInterval {
 public:
  bool initWithAction(ActionInterval* inner);
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  ActionInterval* getInnerAction() const { return inner_.get(); }

 protected:
  // Gets the linear progress from update(); the result may lie outside 0..1.
  virtual float ease(float t) const = 0;
  // Holds a reference, so the inner action lives at least as long as the wrapper.
  RefPtr<ActionInterval> inner_;
};

// A new curve needs one line here and a matching QE_DEFINE_EASE line in the .cpp, which generates
// the bodies. #Name turns the class name into the string used in dumps.
#define QE_DECLARE_EASE(Name, Reverse)                                      \
  class Name : public ActionEase {                                          \
   public:                                                                  \
    static Name* create(ActionInterval* inner);                             \
    Name* clone() const override;                                           \
    ActionEase* reverse() const override;                                   \
    const char* getTypeName() const override { return #Name; }              \
                                                                            \
   protected:                                                               \
    float ease(float t) const override;                                     \
  };

QE_DECLARE_EASE(EaseSineIn, EaseSineOut)
QE_DECLARE_EASE(EaseSineOut, EaseSineIn)
QE_DECLARE_EASE(EaseSineInOut, EaseSineInOut)
QE_DECLARE_EASE(EaseQuadraticIn, EaseQuadraticOut)
QE_DECLARE_EASE(EaseQuadraticOut, EaseQuadraticIn)
QE_DECLARE_EASE(EaseQuadraticInOut, EaseQuadraticInOut)
QE_DECLARE_EASE(EaseBackIn, EaseBackOut)
QE_DECLARE_EASE(EaseBackOut, EaseBackIn)
QE_DECLARE_EASE(EaseBackInOut, EaseBackInOut)
QE_DECLARE_EASE(EaseExponentialIn, EaseExponentialOut)
QE_DECLARE_EASE(EaseExponentialOut, EaseExponentialIn)
#undef QE_DECLARE_EASE

// Power curves with a rate.
class EaseIn : public ActionEase {
 public:
  static EaseIn* create(ActionInterval* inner, float rate);
  EaseIn* clone() const override;
  ActionEase* reverse() const override;
  const char* getTypeName() const override { return "EaseIn"; }

 protected:
  float ease(float t) const override;
  // create() replaces this default with its argument, and clone() and reverse() carry the value
  // over.
  float rate_ = 2;
};

// Reverses to EaseIn with the same rate. At rate 2 and t = 0.5 this curve gives 0.75 and EaseIn
// gives 0.25.
class EaseOut : public ActionEase {
 public:
  static EaseOut* create(ActionInterval* inner, float rate);
  EaseOut* clone() const override;
  ActionEase* reverse() const override;
  const char* getTypeName() const override { return "EaseOut"; }

 protected:
  float ease(float t) const override;
  float rate_ = 2;
};

// Symmetric about the midpoint, so its reverse is another EaseInOut around the reversed inner
// action.
class EaseInOut : public ActionEase {
 public:
  static EaseInOut* create(ActionInterval* inner, float rate);
  EaseInOut* clone() const override;
  ActionEase* reverse() const override;
  const char* getTypeName() const override { return "EaseInOut"; }

 protected:
  float ease(float t) const override;
  float rate_ = 2;
};

}  // namespace qe
