#pragma once
// The basic enemy craft of the formations and its leader variant. Fodder is also the base
// of the boss and the pickups, which use none of its movement.
#include "craft/GameEntity.h"

class Fodder : public AirCraft {
 public:
  // Null when the model cannot be created.
  static Fodder* create();
  bool init() override;

  virtual int getMoveMode();
  virtual void setMoveMode(int mode);
  virtual float getTurnRate();
  // Also switches to the turning mode and banks the craft (resets its 2D heading to 0).
  virtual void setTurnRate(float rate);
  // One aimed shot at the target's current position; nothing once the battle is lost or
  // the target is dead. dt is ignored (it is the scheduler's argument).
  virtual void shoot(float dt);
  virtual AirCraft* getTarget();
  virtual void setTarget(AirCraft* target);

  void move(float distance, float dt) override;
  void reset() override;

 protected:
  int _moveMode = 0;
  float _turnRate = 0;
  AirCraft* _target = nullptr;  // not owned
};

class FodderLeader : public Fodder {
 public:
  static FodderLeader* create();
  bool init() override;
  void reset() override;
};
