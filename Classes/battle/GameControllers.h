#pragma once
// The process-wide registries and pools of combatants, and the per-frame collision pass.
// Lists are walked from the last entry to the first so the current one can be removed.
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"

namespace qe {
class Node;
}
class Bullet;
class Missile;
class AirCraft;
class Player;
class Fodder;
class FodderLeader;
class BigDude;
class Boss;
class WeapenChange;
class Coiln1;
class Coiln;

class BulletController {
 public:
  static bool init(qe::Node* bulletLayer);  // false for a null layer
  static void reset();                      // forgets the layer, empties bullets
  // kind 0 player shot, 1 missile (pooled), 2 enemy shot, 3 turret shot; else null.
  static Bullet* spawnBullet(int kind, qe::Vec2 pos, qe::Vec2 vec);
  static void erase(Bullet* b);
  static void erase(int index);

  static qe::Node* _bulletLayer;
  // Never destroyed: recycled missiles live until the process ends.
  static qe::Vector<Bullet*>& bullets;
  static qe::Vector<Missile*>& _missilePool;
};

class EnemyController {
 public:
  static const float EnemyMoveDist;  // -400 points per second

  static bool init(qe::Node* enemyLayer);
  static void reset();  // forgets the layer, empties enemies; pools stay
  // A pooled craft of that code (already reset) or a new one; null for other codes.
  static AirCraft* createOrGet(int type);
  static AirCraft* spawnEnemy(int type);     // into enemies, onto the layer
  static AirCraft* showCaseEnemy(int type);  // into showCaseEnemies, onto the layer
  static void erase(int index);              // enemies[index] back to its pool, reset

  static qe::Node* _enemyLayer;
  static qe::Vector<AirCraft*>& enemies;
  static qe::Vector<AirCraft*>& showCaseEnemies;
  static qe::Vector<Fodder*>& _fodderPool;
  static qe::Vector<FodderLeader*>& _fodderLPool;
  static qe::Vector<BigDude*>& _bigDudePool;
  static qe::Vector<Boss*>& _bossPool;
  static qe::Vector<WeapenChange*>& _weapPool;
  static qe::Vector<Coiln1*>& _coiln1Pool;
  static qe::Vector<Coiln*>& _coilnPool;
};

// A pass's copy of BulletController::bullets, one reference per projectile, so projectiles
// erased during the pass stay valid objects until it ends. Callers keep `held` between
// passes and clear it at the end: its storage stays, so a warm pass copies without
// allocating (a qe::Vector gives its storage up when cleared).
void holdBullets(std::vector<qe::RefPtr<Bullet>>& held);

class GameController {
 public:
  // The collision pass: projectiles against their targets, then every enemy and pickup
  // (pool returns with the coin drop, movement, bounds, contact, pickups).
  static void update(float dt, Player* player);

  static const qe::Rect kBulletBounds;  // (-120, -60, 800, 1140)
  static const qe::Rect kEnemyBounds;   // (-280, -60, 960, 1340)
};
