#pragma once
// Ground turrets carried by the ground map: Tank_1 is built from two 3D models, Tank_H
// from two sprites and patrols. Both aim their barrel at the player once a second.
#include "craft/GameEntity.h"

// The hit square shared by both turret kinds, for a point already in the turret's own
// space: (-50,-50)..(50,50), edges included. A hit writes its local point to the debug log.
bool turretHitSquare(qe::Vec2 local);

// What both kinds are in a battle: a turret's code, hit points (from the stored level),
// reach and score, its barrel, and its hit test for a point in the battle layer's space:
// the square (-50,-50)..(50,50) of the turret's own node space, edges included.
class Turret : public AirCraft {
 public:
  bool iscollsion(qe::Vec2 position);
  qe::Node* getBarrel() const { return _barrel; }

 protected:
  void becomeTurret(qe::Node* model, qe::Node* barrel);

 private:
  qe::Node* _barrel = nullptr;
};

class Tank_1 : public Turret {
 public:
  static Tank_1* create();
  bool init() override;
};

class Tank_H : public Turret {
 public:
  static Tank_H* create();
  bool init() override;
};
