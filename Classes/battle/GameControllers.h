#pragma once
// The process-wide registries and pools of combatants, and the per-frame collision pass:
// the registries in GameControllers.cpp, the pools in GameControllersPools.cpp, the
// collision pass in GameControllersCollision.cpp. Lists are walked from the last entry to
// the first so the current one can be removed.
#include <vector>

#include "craft/EntityKinds.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"

namespace qe {
class Node;
}
class AirCraft;
class Player;
#define QARVO_FORWARD_CLASS(constant, code, Class, ...) class Class;
QARVO_ENTITY_KINDS(QARVO_FORWARD_CLASS, QARVO_FORWARD_CLASS)
#undef QARVO_FORWARD_CLASS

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
  // One pool per POOLED row of craft/EntityKinds.h, named in the row (`_fodderPool` for
  // Fodder, ...): idle craft of that kind, handed out again last in, first out.
#define QARVO_DECLARE_POOL(constant, code, Class, role, pool, ...) static qe::Vector<Class*>& pool;
  QARVO_ENTITY_KINDS(QARVO_DECLARE_POOL, QARVO_KIND_SKIP)
#undef QARVO_DECLARE_POOL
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
