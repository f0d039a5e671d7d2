#pragma once
// The end-of-level enemy: an entrance, then sideways turns or a swoop chosen at random,
// two cannons that track the player and fire bursts, and a long explosive death that
// advances the stored level and announces the won battle.
#include <string>

#include "craft/Fodder.h"

namespace qe {
class Sprite;
}

class Boss : public Fodder {
 public:
  // Null when the hull model cannot be created. The build step ends by starting the
  // entrance, which the engine holds until the boss is attached to the running scene.
  static Boss* create();
  bool init() override;

  void die() override;
  // Back into the pool (a battle left while the boss was in play): the next battle gets a
  // fresh boss, with its full hit points and its entrance.
  void reset() override;
  // One double shot; nothing once the battle is lost. dt is ignored.
  void shoot(float dt) override;

  void enterTheBattle();
  void _turns();
  void _next();
  void _dash();
  void startShooting();
  void startShooting(float dt);
  void showMuzzle();
  void dismissMuzzle(float dt);
  void createRandomExplosion();
  void dying();
  void dead();
  // Aims both cannons at the player; called every frame while the boss is in play.
  void update(float dt, qe::Node* player);
  using Fodder::update;

  qe::Vec2 _getCannon1Position();
  qe::Vec2 _getCannon2Position();
  qe::Vec2 _getCannon1Vector();
  qe::Vec2 _getCannon2Vector();

  qe::Node* getCannon1() const { return _Cannon1; }
  qe::Node* getCannon2() const { return _Cannon2; }

 protected:
  // _next with a given draw; the public one draws u itself.
  void nextWith(float u);

  qe::Node* _Cannon1 = nullptr;
  qe::Node* _Cannon2 = nullptr;
  qe::Sprite* _muzzle1 = nullptr;
  qe::Sprite* _muzzle2 = nullptr;

  friend class BossTestAccess;
};
