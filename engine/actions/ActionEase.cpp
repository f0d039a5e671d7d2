/*
 * Reshapes the progress of a wrapped interval action. The wrapper's inherited step keeps the time
 * and calls update, which bends t through the subclass's curve and passes it to the inner action's
 * update. The inner action's own step is not called, so its elapsed time stays at zero. The macros
 * below generate the classes that tie a curve to its reverse.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

namespace qe {

namespace easing {
namespace {
constexpr float kPi = 3.14159265358979323846f;
// Sets how far the back curves overshoot: backIn dips to about -0.1 near t = 0.42.
constexpr float kBack = 1.70158f;
// Every curve meets its ends exactly, so an eased action ends on its exact value.
inline bool atEnd(float t, float& out) {
  if (t <= 0) { out = 0; return true; }
  if (t >= 1) { out = 1; return true; }
  return false;
}
}  // namespace

float linear(float t) { return t; }
float sineIn(float t) { float e; return atEnd(t, e) ? e : 1 - std::cos(t * kPi / 2); }
float sineOut(float t) { float e; return atEnd(t, e) ? e : std::sin(t * kPi / 2); }
float sineInOut(float t) { float e; return atEnd(t, e) ? e : -0.5f * (std::cos(kPi * t) - 1); }
float quadIn(float t) { float e; return atEnd(t, e) ? e : t * t; }
float quadOut(float t) { float e; return atEnd(t, e) ? e : -t * (t - 2); }
float quadInOut(float t) {
  float e;
  if (atEnd(t, e)) return e;
  t *= 2;
  if (t < 1) return 0.5f * t * t;
  t -= 1;
  // Mirrors the first half around (0.5, 0.5): t = 0.75 becomes 0.5 here and gives 0.875, while t =
  // 0.25 gives 0.125.
  return -0.5f * (t * (t - 2) - 1);
}
float cubicInOut(float t) {
  float e;
  if (atEnd(t, e)) return e;
  t *= 2;
  if (t < 1) return 0.5f * t * t * t;
  t -= 2;
  return 0.5f * (t * t * t + 2);
}
float backIn(float t) { float e; return atEnd(t, e) ? e : t * t * ((kBack + 1) * t - kBack); }
float backOut(float t) {
  float e;
  if (atEnd(t, e)) return e;
  t -= 1;
  return t * t * ((kBack + 1) * t + kBack) + 1;
}
float backInOut(float t) {
  float e;
  if (atEnd(t, e)) return e;
  // Each half is scaled by 0.5, which would halve the overshoot; the larger factor brings it back
  // to about 0.1.
  const float s = kBack * 1.525f;
  t *= 2;
  if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
  t -= 2;
  return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}
// 2^-10 is about 0.00098, so the subtraction lets the curve leave 0 almost without a jump. Just
// before the end it is near 0.999, and atEnd supplies the exact 1.
float expoIn(float t) { float e; return atEnd(t, e) ? e : std::pow(2.f, 10 * (t - 1)) - 0.001f; }
float expoOut(float t) { float e; return atEnd(t, e) ? e : 1 - std::pow(2.f, -10 * t); }
float powIn(float t, float rate) { float e; return atEnd(t, e) ? e : std::pow(t, rate); }
float powOut(float t, float rate) { float e; return atEnd(t, e) ? e : 1 - std::pow(1 - t, rate); }
float powInOut(float t, float rate) {
  float e;
  if (atEnd(t, e)) return e;
  t *= 2;
  if (t < 1) return 0.5f * std::pow(t, rate);
  // With rate 2, t = 0.75 gives 1 - 0.5 * 0.5^2 = 0.875.
  return 1 - 0.5f * std::pow(2 - t, rate);
}
}  // namespace easing

// The duration is copied here, so changing the inner action's duration afterwards does not affect
// the wrapper.
bool ActionEase::initWithAction(ActionInterval* inner) {
  if (!inner) return false;
  inner_ = inner;
  ActionInterval::initWithDuration(inner->getDuration());
  return true;
}
// The inner action needs its target before the first update reaches it.
void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}
void ActionEase::stop() {
  inner_->stop();
  ActionInterval::stop();
}
// The back curves leave 0..1, so the inner action can be given progress such as -0.1 or 1.1.
void ActionEase::update(float t) { inner_->update(ease(t)); }

namespace {
template <class T>
T* makeEase(ActionInterval* inner) {
  T* a = new T();
  // The object is deleted before it joins the autorelease pool, so a null inner action leaves
  // nothing behind.
  if (!a->initWithAction(inner)) { delete a; return nullptr; }
  a->autorelease();
  return a;
}
}  // namespace

// Undoing an eased action takes the reversed inner action and the mirrored curve 1 - f(1 - t). For
// sineIn that is sineOut, which is why In and Out name each other below and the InOut curves name
// themselves. An inner action without a reverse makes the result null.
#define QE_DEFINE_EASE(Name, Reverse, Curve)                                           \
  Name* Name::create(ActionInterval* inner) { return makeEase<Name>(inner); }          \
  Name* Name::clone() const { return create(inner_->clone()); }                        \
  ActionEase* Name::reverse() const {                                                  \
    ActionInterval* r = inner_->reverse();                                             \
    return r ? static_cast<ActionEase*>(Reverse::create(r)) : nullptr;                 \
  }                                                                                    \
  float Name::ease(float t) const { return easing::Curve(t); }

QE_DEFINE_EASE(EaseSineIn, EaseSineOut, sineIn)
QE_DEFINE_EASE(EaseSineOut, EaseSineIn, sineOut)
QE_DEFINE_EASE(EaseSineInOut, EaseSineInOut, sineInOut)
QE_DEFINE_EASE(EaseQuadraticIn, EaseQuadraticOut, quadIn)
QE_DEFINE_EASE(EaseQuadraticOut, EaseQuadraticIn, quadOut)
QE_DEFINE_EASE(EaseQuadraticInOut, EaseQuadraticInOut, quadInOut)
QE_DEFINE_EASE(EaseBackIn, EaseBackOut, backIn)
QE_DEFINE_EASE(EaseBackOut, EaseBackIn, backOut)
QE_DEFINE_EASE(EaseBackInOut, EaseBackInOut, backInOut)
QE_DEFINE_EASE(EaseExponentialIn, EaseExponentialOut, expoIn)
QE_DEFINE_EASE(EaseExponentialOut, EaseExponentialIn, expoOut)
#undef QE_DEFINE_EASE

#define QE_DEFINE_RATE_EASE(Name, Reverse, Curve)                                      \
  Name* Name::create(ActionInterval* inner, float rate) {                              \
    Name* a = makeEase<Name>(inner);                                                   \
    if (a) a->rate_ = rate;                                                            \
    return a;                                                                          \
  }                                                                                    \
  Name* Name::clone() const { return create(inner_->clone(), rate_); }                 \
  ActionEase* Name::reverse() const {                                                  \
    ActionInterval* r = inner_->reverse();                                             \
    return r ? static_cast<ActionEase*>(Reverse::create(r, rate_)) : nullptr;          \
  }                                                                                    \
  float Name::ease(float t) const { return easing::Curve(t, rate_); }

QE_DEFINE_RATE_EASE(EaseIn, EaseOut, powIn)
QE_DEFINE_RATE_EASE(EaseOut, EaseIn, powOut)
QE_DEFINE_RATE_EASE(EaseInOut, EaseInOut, powInOut)
#undef QE_DEFINE_RATE_EASE

}  // namespace qe
