/*
 * Fixes the goal or the change when an action is created and leaves the starting value open until
 * it is started on a node. Clones therefore carry the parameters but not the recorded start, and
 * can run on another node. Timing comes from ActionInterval; the classes here supply the start,
 * the update and, where one exists, the reverse.
 */
#pragma once
// Opacity and colour over time: fades, tints and blinking.
#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace qe {

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  bool initWithDuration(float duration, uint8_t opacity);
  FadeTo* clone() const override;
  // The goal alone does not tell where the node came from, so there is nothing to build a reverse
  // from.
  FadeTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "FadeTo"; }

 protected:
  uint8_t to_ = 255, from_ = 255;
};

// To 255; reverse is FadeOut.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  FadeIn* clone() const override;
  // Typed as the common base because FadeOut is declared further down and is not a FadeIn.
  FadeTo* reverse() const override;
  const char* getTypeName() const override { return "FadeIn"; }
};

// To 0; reverse is FadeIn.
class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  FadeOut* clone() const override;
  FadeTo* reverse() const override;
  const char* getTypeName() const override { return "FadeOut"; }
};

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, const Color3B& color);
  static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, Color3B(r, g, b)); }
  bool initWithDuration(float duration, const Color3B& color);
  TintTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "TintTo"; }

 protected:
  Color3B to_, from_;
};

// Relative change per channel.
class TintBy : public ActionInterval {
 public:
  static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
  bool initWithDuration(float duration, int16_t dr, int16_t dg, int16_t db);
  TintBy* clone() const override;
  TintBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  const char* getTypeName() const override { return "TintBy"; }

 protected:
  // Signed and wider than a byte, since a change can run from -255 to 255.
  int16_t d_[3] = {0, 0, 0};
  // Same width as the change, filled from the node's colour at the start.
  int16_t from_[3] = {0, 0, 0};
};

// Toggles visibility `blinks` times; restores the visibility it found at the end.
class Blink : public ActionInterval {
 public:
  static Blink* create(float duration, int blinks);
  bool initWithDuration(float duration, int blinks);
  Blink* clone() const override;
  Blink* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;
  const char* getTypeName() const override { return "Blink"; }

 protected:
  // At least 1, because update() divides by it.
  int blinks_ = 1;
  bool originalVisible_ = true;
};

}  // namespace qe
