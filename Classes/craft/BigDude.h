#pragma once
// The heavy gunship: enters with the wave director's animation, then stays, turns to face
// the player and fires pairs of shots; when destroyed it falls for 2 s before it explodes.
#include "craft/GameEntity.h"

class BigDude : public AirCraft {
 public:
  // Null when the model cannot be created.
  static BigDude* create();
  bool init() override;

  // One volley from the two muzzles; cancels its own schedule once the battle is lost.
  virtual void shoot(float dt);
  // Starts the fall: out of the registry, no longer hittable.
  void die() override;
  void reset() override;

  // End of the entrance: joins the enemy registry and starts firing.
  void showFinished();
  // One step of turning towards the player, at most 50 degrees a second.
  void update(float dt, qe::Node* player);
  using AirCraft::update;
  // End of the fall: big explosion, score, back into the pool.
  void fall();

 protected:
  float _turnRate = 0;  // aim turn rate, degrees per second (50 after the build step)
};
