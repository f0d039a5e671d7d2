/*
 * Changes a node's opacity, colour or visibility as progress comes in. startWithTarget() records
 * what the node has at that moment, so it must run before the first update(t), which works from
 * that record and not from the node's current value. Other changes made to the same property
 * meanwhile are therefore overwritten. Once stop() has cleared the target, update() does nothing.
 */
#include "engine/actions/ActionAppearance.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/IntervalSupport.h"
#include "engine/scene/Node.h"

namespace qe {

using interval::lerp;
using interval::make;

FadeTo* FadeTo::create(float d, uint8_t o) { return make<FadeTo>(d, o); }
bool FadeTo::initWithDuration(float d, uint8_t o) {
  ActionInterval::initWithDuration(d);
  to_ = o;
  return true;
}
FadeTo* FadeTo::clone() const { return create(duration_, to_); }
void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getOpacity();
}
void FadeTo::update(float t) {
  if (!target_) return;
  // Past either end (an easing that overshoots) as far as opacity goes.
  float v = t == 1 ? to_ : lerp(from_, to_, t);
  // Clamped before the cast because a byte would wrap: 0 to 200 at t = 1.4 gives 280, which is
  // held at 255.
  target_->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 255.f))));
}

FadeIn* FadeIn::create(float d) { return make<FadeIn>(d, uint8_t{255}); }
FadeIn* FadeIn::clone() const { return create(duration_); }
// Goes to 0, not back to the opacity found at the start: a node faded in from 100 ends at 0.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }
FadeOut* FadeOut::create(float d) { return make<FadeOut>(d, uint8_t{0}); }
FadeOut* FadeOut::clone() const { return create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

TintTo* TintTo::create(float d, const Color3B& c) { return make<TintTo>(d, c); }
bool TintTo::initWithDuration(float d, const Color3B& c) {
  ActionInterval::initWithDuration(d);
  to_ = c;
  return true;
}
TintTo* TintTo::clone() const { return create(duration_, to_); }
void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getColor();
}
void TintTo::update(float t) {
  if (!target_) return;
  // Past either end (an easing that overshoots) as far as a channel goes.
  auto ch = [t](uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(std::clamp<long>(std::lround(lerp(a, b, t)), 0, 255));
  };
  target_->setColor(t == 1 ? to_ : Color3B(ch(from_.r, to_.r), ch(from_.g, to_.g), ch(from_.b, to_.b)));
}

TintBy* TintBy::create(float d, int16_t dr, int16_t dg, int16_t db) { return make<TintBy>(d, dr, dg, db); }
bool TintBy::initWithDuration(float d, int16_t dr, int16_t dg, int16_t db) {
  ActionInterval::initWithDuration(d);
  d_[0] = dr; d_[1] = dg; d_[2] = db;
  return true;
}
TintBy* TintBy::clone() const { return create(duration_, d_[0], d_[1], d_[2]); }
TintBy* TintBy::reverse() const {
  // Negating an int16_t yields an int, hence the casts. A clamped channel does not come back to
  // its start: 200 + 100 stops at 255, and -100 from there gives 155.
  return create(duration_, static_cast<int16_t>(-d_[0]), static_cast<int16_t>(-d_[1]), static_cast<int16_t>(-d_[2]));
}
void TintBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  Color3B c = target->getColor();
  from_[0] = c.r; from_[1] = c.g; from_[2] = c.b;
}
void TintBy::update(float t) {
  if (!target_) return;
  auto ch = [t](int16_t from, int16_t d) {
    return static_cast<uint8_t>(std::clamp<long>(std::lround(from + d * t), 0, 255));
  };
  // Computed from the recorded start, so two of these running together do not add up as relative
  // moves do.
  target_->setColor(Color3B(ch(from_[0], d_[0]), ch(from_[1], d_[1]), ch(from_[2], d_[2])));
}

Blink* Blink::create(float d, int blinks) { return make<Blink>(d, blinks); }
bool Blink::initWithDuration(float d, int blinks) {
  ActionInterval::initWithDuration(d);
  blinks_ = blinks < 1 ? 1 : blinks;
  return true;
}
Blink* Blink::clone() const { return create(duration_, blinks_); }
Blink* Blink::reverse() const { return clone(); }
void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  originalVisible_ = target->isVisible();
}
void Blink::update(float t) {
  if (!target_) return;
  if (t >= 1) { target_->setVisible(originalVisible_); return; }
  // With 2 blinks a slice is 0.5: the node has the opposite visibility up to t = 0.25, its own
  // until 0.5, then the same again.
  float slice = 1.0f / static_cast<float>(blinks_);
  float m = std::fmod(t, slice);
  target_->setVisible(m > slice / 2 ? originalVisible_ : !originalVisible_);
}
// Also covers a blink cut off midway. The restore comes first because the base stop() clears
// target_.
void Blink::stop() {
  if (target_) target_->setVisible(originalVisible_);
  ActionInterval::stop();
}

}  // namespace qe
