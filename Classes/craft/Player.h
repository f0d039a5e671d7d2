#pragma once
// The craft the user flies: relative dragging (or a controller), banking, automatic guns,
// missile series started by coins.
#include "craft/GameEntity.h"

namespace qe {
class MotionStreak;
class ParticleSystem;
class Touch;
class Event;
class Controller;
class EventListenerTouchOneByOne;
class EventListenerController;
}  // namespace qe

class Player : public AirCraft {
 public:
  static Player* create();  // null when the model cannot be loaded
  bool init() override;
  void update(float dt) override;  // level-out and held controller input

  virtual bool onTouchBegan(qe::Touch* touch, qe::Event* event);
  virtual void onTouchMoved(qe::Touch* touch, qe::Event* event);
  virtual void onTouchEnded(qe::Touch* touch, qe::Event* event);
  virtual qe::MotionStreak* getTrail() const { return _trail; }
  virtual void setTrail(qe::MotionStreak* trail) { _trail = trail; }
  virtual qe::MotionStreak* getRTrail() const { return _rTrail; }
  virtual void setRTrail(qe::MotionStreak* trail) { _rTrail = trail; }
  virtual qe::ParticleSystem* getEmissionPart() const { return _emissionPart; }
  virtual void setEmissionPart(qe::ParticleSystem* part) { _emissionPart = part; }

  void setTargetAngle(float angle) { targetAngle = angle; }
  float getTargetAngle() const { return targetAngle; }

  // Moves the craft together with its trails and emission part. Not an override of the
  // node's own setter: actions that move the node (the entrance) leave the trails alone.
  // (By value, so it hides the node's virtual setter instead of overriding it.)
  void setPosition(qe::Vec2 pos);

  void shoot(float dt);
  void shootMissile(float dt);
  void stop();  // cancels shoot and shootMissile
  bool hurt(float damage) override;
  void die() override;
  // A test aid the host turns on (--invulnerable): hits still land and flash, but they take
  // no hit points, so a check of the clock, the waves or the boss does not hang on the
  // craft's luck. Off unless a host sets it.
  static void setInvulnerable(bool on) { invulnerable = on; }
  void hideWarningLayer(qe::Node* node);

  void onKeyRepeat();
  void onAxisRepeat();
  void onKeyDown(qe::Controller* controller, int keyCode, qe::Event* event);
  void onKeyUp(qe::Controller* controller, int keyCode, qe::Event* event);
  void onAxisEvent(qe::Controller* controller, int keyCode, qe::Event* event);

  int getMissileCounter() const { return _missileCounter; }
  qe::Vec2 getTrailOffset() const { return _trailOffset; }
  qe::Vec2 getRTrailOffset() const { return _rTrailOffset; }

  static const float rollSpeed;            // 1.5
  static const float returnSpeed;          // 10
  static const float maxRoll;              // 75
  static const float rollReturnThreshold;  // 1.02

 protected:
  void dumpFields(qe::JsonWriter& out) const override;

 private:
  static bool invulnerable;
  // Bank by a sideways step, then move by `offset`, clamped to the screen.
  void steer(qe::Vec2 offset);

  qe::MotionStreak* _trail = nullptr;  // not owned: children of the battle layer
  qe::MotionStreak* _rTrail = nullptr;
  qe::ParticleSystem* _emissionPart = nullptr;
  float targetAngle = 0;
  qe::Vec2 _trailOffset;
  qe::Vec2 _rTrailOffset;
  int _missileCounter = 0;
  float keyX = 0, keyY = 0;
  float axisX = 0, axisY = 0;
};
