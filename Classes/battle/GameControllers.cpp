// The registries of combatants: the projectiles in flight and their missile pool, the
// enemies in play and on show, and what the headless dump shows of them. The pools of the
// enemy registry are in GameControllersPools.cpp, the collision pass in
// GameControllersCollision.cpp.
#include "battle/GameControllers.h"

#include <nlohmann/json.hpp>

#include "battle/GameControllersPools.h"
#include "craft/Bullets.h"
#include "craft/GameEntity.h"
#include "engine/base/Log.h"
#include "engine/platform/StateRegistry.h"

qe::Node* BulletController::_bulletLayer = nullptr;
qe::Vector<Bullet*>& BulletController::bullets = foreverList<Bullet>();
qe::Vector<Missile*>& BulletController::_missilePool = foreverList<Missile>();

const float EnemyController::EnemyMoveDist = -400.0f;
qe::Node* EnemyController::_enemyLayer = nullptr;
qe::Vector<AirCraft*>& EnemyController::enemies = foreverList<AirCraft>();
qe::Vector<AirCraft*>& EnemyController::showCaseEnemies = foreverList<AirCraft>();
// The pools are defined from the table of kinds in GameControllersPools.cpp.

namespace {

const char* const kUnit = "Classes/GameControllers";

template <class T>
nlohmann::json describe(const qe::Vector<T*>& list) {
  nlohmann::json out = nlohmann::json::array();
  for (T* e : list) {
    nlohmann::json j;
    j["type"] = e->getType();
    j["pos"] = {e->getPosition().x, e->getPosition().y};
    out.push_back(std::move(j));
  }
  return out;
}

// Shows the registries in the headless dump's "state".
struct RegisterState {
  RegisterState() {
    qe::StateRegistry::getInstance().registerProvider("BulletController", [](nlohmann::json& out) {
      out["bullets"] = describe(BulletController::bullets);
      out["missilePool"] = BulletController::_missilePool.size();
    });
    qe::StateRegistry::getInstance().registerProvider("EnemyController", [](nlohmann::json& out) {
      out["enemies"] = describe(EnemyController::enemies);
      out["showCaseEnemies"] = describe(EnemyController::showCaseEnemies);
      craft_pools::describe(out["pools"]);
    });
  }
};

void registerState() { static RegisterState once; }

// Empties a live list when a new battle starts. Recycled entries (everything in enemies,
// the missiles in bullets) carry a pool reference that would otherwise keep them for ever
// out of every list; it is given up at the frame's end, so the old battle's layer, which
// still holds them, decides when they go.
template <class T>
void dropFromPlay(qe::Vector<T*>& list, bool (*recycled)(const T*)) {
  for (T* e : list)
    if (recycled(e)) e->autorelease();
  list.clear();
}

}  // namespace

// ---- projectiles -----------------------------------------------------------------------

bool BulletController::init(qe::Node* bulletLayer) {
  if (!bulletLayer) return false;
  registerState();
  reset();
  _bulletLayer = bulletLayer;
  return true;
}

void BulletController::reset() {
  _bulletLayer = nullptr;
  // The old layer is being thrown away with its children.
  dropFromPlay<Bullet>(bullets, [](const Bullet* b) { return entityKind(b->getType()).recycled; });
}

Bullet* BulletController::spawnBullet(int kind, qe::Vec2 pos, qe::Vec2 vec) {
  Bullet* bullet = nullptr;
  switch (kind) {
    case kPlayerBullet:
      bullet = PlayerBullet::create();
      break;
    case kMissile:
      if (!_missilePool.empty()) {
        bullet = _missilePool.back();  // its extra reference keeps it alive
        _missilePool.popBack();
      } else {
        bullet = Missile::create();
        if (bullet) bullet->retain();  // pooled for the rest of the process
      }
      break;
    case kBullet:
      bullet = Bullet::create();
      if (bullet) bullet->setType(kBullet);
      break;
    case kTKBullet:
      bullet = TKBullet::create();
      if (bullet) bullet->setType(kTKBullet);
      break;
    default:
      return nullptr;
  }
  if (!bullet) return nullptr;
  bullets.pushBack(bullet);
  if (_bulletLayer) _bulletLayer->addChild(bullet, 1);
  bullet->setPosition(pos);
  bullet->setVector(vec);
  return bullet;
}

void BulletController::erase(Bullet* b) {
  if (!b) return;
  ptrdiff_t i = bullets.getIndex(b);
  if (i < 0) return;
  erase(static_cast<int>(i));
}

void BulletController::erase(int index) {
  if (index < 0 || static_cast<size_t>(index) >= bullets.size()) return;
  Bullet* b = bullets.at(static_cast<size_t>(index));
  if (b->getType() == kMissile) {
    auto* m = static_cast<Missile*>(b);
    _missilePool.pushBack(m);
    bullets.erase(static_cast<size_t>(index));
    m->removeFromParentAndCleanup(false);
    m->reset();
  } else {
    // Keep it alive until it is off its parent: the list may hold the last reference.
    qe::RefPtr<Bullet> hold(b);
    bullets.erase(static_cast<size_t>(index));
    b->removeFromParentAndCleanup(true);
  }
}

// ---- enemies ---------------------------------------------------------------------------

bool EnemyController::init(qe::Node* enemyLayer) {
  registerState();
  reset();
  _enemyLayer = enemyLayer;
  return true;
}

void EnemyController::reset() {
  _enemyLayer = nullptr;
  // Only pooled kinds ever enter enemies, each with its pool reference.
  dropFromPlay<AirCraft>(enemies, [](const AirCraft* e) { return entityKind(e->getType()).recycled; });
}

AirCraft* EnemyController::createOrGet(int type) { return craft_pools::take(type); }

AirCraft* EnemyController::spawnEnemy(int type) {
  if (!_enemyLayer) {
    qe::log(qe::LogPriority::Error, kUnit, "%s:%s:%d: no enemy layer registered", kUnit,
            "spawnEnemy", 239);
    return nullptr;
  }
  AirCraft* craft = createOrGet(type);
  if (!craft) return nullptr;
  enemies.pushBack(craft);
  _enemyLayer->addChild(craft);
  return craft;
}

AirCraft* EnemyController::showCaseEnemy(int type) {
  if (!_enemyLayer) {
    qe::log(qe::LogPriority::Error, kUnit, "%s:%s:%d: no enemy layer registered", kUnit,
            "showCaseEnemy", 251);
    return nullptr;
  }
  AirCraft* craft = createOrGet(type);
  if (!craft) return nullptr;
  showCaseEnemies.pushBack(craft);
  _enemyLayer->addChild(craft);
  return craft;
}

void EnemyController::erase(int index) {
  if (index < 0 || static_cast<size_t>(index) >= enemies.size()) return;
  AirCraft* craft = enemies.at(static_cast<size_t>(index));
  // Craft without a pool (a turret, say) may hold their last reference here.
  qe::RefPtr<AirCraft> hold(craft);
  craft_pools::giveBack(craft);
  enemies.erase(static_cast<size_t>(index));
  craft->removeFromParentAndCleanup(false);
  craft->reset();
}
