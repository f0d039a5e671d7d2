#include "battle/GameControllers.h"

#include <nlohmann/json.hpp>

#include "craft/BigDude.h"
#include "craft/Boss.h"
#include "craft/Bullets.h"
#include "effects/EffectManager.h"
#include "craft/Fodder.h"
#include "craft/GameEntity.h"
#include "app/GameGlobal.h"
#include "effects/Pickups.h"
#include "craft/Player.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/StateRegistry.h"

// The lists are process-wide and deliberately never destroyed: recycled craft and missiles
// hold an extra reference for the life of the process, and tearing them down during static
// destruction would run node destructors after the engine is gone.
template <class T>
static qe::Vector<T*>& foreverList() {
  return *new qe::Vector<T*>();
}

qe::Node* BulletController::_bulletLayer = nullptr;
qe::Vector<Bullet*>& BulletController::bullets = foreverList<Bullet>();
qe::Vector<Missile*>& BulletController::_missilePool = foreverList<Missile>();

const float EnemyController::EnemyMoveDist = -400.0f;
qe::Node* EnemyController::_enemyLayer = nullptr;
qe::Vector<AirCraft*>& EnemyController::enemies = foreverList<AirCraft>();
qe::Vector<AirCraft*>& EnemyController::showCaseEnemies = foreverList<AirCraft>();
qe::Vector<Fodder*>& EnemyController::_fodderPool = foreverList<Fodder>();
qe::Vector<FodderLeader*>& EnemyController::_fodderLPool = foreverList<FodderLeader>();
qe::Vector<BigDude*>& EnemyController::_bigDudePool = foreverList<BigDude>();
qe::Vector<Boss*>& EnemyController::_bossPool = foreverList<Boss>();
qe::Vector<WeapenChange*>& EnemyController::_weapPool = foreverList<WeapenChange>();
qe::Vector<Coiln1*>& EnemyController::_coiln1Pool = foreverList<Coiln1>();
qe::Vector<Coiln*>& EnemyController::_coilnPool = foreverList<Coiln>();

const qe::Rect GameController::kBulletBounds(-120, -60, 800, 1140);
const qe::Rect GameController::kEnemyBounds(-280, -60, 960, 1340);

namespace {

const char* const kUnit = "Classes/GameControllers";

void playEffect(const char* file) {
  qe::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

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
      out["pools"] = {{"fodder", EnemyController::_fodderPool.size()},
                      {"fodderLeader", EnemyController::_fodderLPool.size()},
                      {"bigDude", EnemyController::_bigDudePool.size()},
                      {"boss", EnemyController::_bossPool.size()},
                      {"weapenChange", EnemyController::_weapPool.size()},
                      {"coiln1", EnemyController::_coiln1Pool.size()},
                      {"coiln", EnemyController::_coilnPool.size()}};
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

// Last in, first out; a new craft gets the extra reference that keeps it for the process.
template <class T>
AirCraft* takeOrCreate(qe::Vector<T*>& pool) {
  if (!pool.empty()) {
    T* craft = pool.back();  // the extra reference outlives the pool's
    pool.popBack();
    return craft;
  }
  T* craft = T::create();
  if (craft) craft->retain();
  return craft;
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
  dropFromPlay<Bullet>(bullets, [](const Bullet* b) { return b->getType() == kMissile; });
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
  dropFromPlay<AirCraft>(enemies, [](const AirCraft*) { return true; });
}

AirCraft* EnemyController::createOrGet(int type) {
  switch (type) {
    case kFodder: return takeOrCreate(_fodderPool);
    case kFodderLeader: return takeOrCreate(_fodderLPool);
    case kBigDude: return takeOrCreate(_bigDudePool);
    case kBoss: return takeOrCreate(_bossPool);
    case kWeapenChange: return takeOrCreate(_weapPool);
    case kCoiln1: return takeOrCreate(_coiln1Pool);
    case kCoiln: return takeOrCreate(_coilnPool);
    default: return nullptr;
  }
}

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
  switch (craft->getType()) {
    case kFodder: _fodderPool.pushBack(static_cast<Fodder*>(craft)); break;
    case kFodderLeader: _fodderLPool.pushBack(static_cast<FodderLeader*>(craft)); break;
    case kBigDude: _bigDudePool.pushBack(static_cast<BigDude*>(craft)); break;
    case kBoss: _bossPool.pushBack(static_cast<Boss*>(craft)); break;
    case kWeapenChange: _weapPool.pushBack(static_cast<WeapenChange*>(craft)); break;
    case kCoiln1: _coiln1Pool.pushBack(static_cast<Coiln1*>(craft)); break;
    case kCoiln: _coilnPool.pushBack(static_cast<Coiln*>(craft)); break;
    default: break;
  }
  enemies.erase(static_cast<size_t>(index));
  craft->removeFromParentAndCleanup(false);
  craft->reset();
}

// ---- the collision pass ----------------------------------------------------------------

namespace {

bool touches(const GameEntity* a, const GameEntity* b) {
  return a->getPosition().distance(b->getPosition()) < a->getRadius() + b->getRadius();
}

bool isPickup(int type) { return type == kCoiln || type == kCoiln1 || type == kWeapenChange; }

}  // namespace

void holdBullets(std::vector<qe::RefPtr<Bullet>>& held) {
  held.clear();
  held.reserve(BulletController::bullets.size());
  for (Bullet* b : BulletController::bullets) held.emplace_back(b);
}

namespace {

// A player's shot against the enemies, last to first: the first one it touches takes its
// damage and uses it up, unless that is a pickup, which shots pass over. True when used up.
bool playerShotHits(Bullet* b, qe::Vec2 p) {
  auto& enemies = EnemyController::enemies;
  for (int j = static_cast<int>(enemies.size()) - 1; j >= 0; --j) {
    AirCraft* e = enemies.at(static_cast<size_t>(j));
    if (!touches(b, e)) continue;
    if (isPickup(e->getType())) return false;
    const bool destroyed = e->hurt(b->getDamage());
    if (!destroyed) {
      if (b->getType() == kMissile) {
        EffectManager::createExplosion(p);
        playEffect("boom2.mp3");
      } else {
        playEffect("hit.mp3");
      }
    }
    BulletController::erase(b);
    return true;
  }
  return false;
}

// Every projectile, last to first: gone once out of bounds, else against its target, else on.
void projectilePass(float dt, Player* player) {
  auto& bullets = BulletController::bullets;
  for (int i = static_cast<int>(bullets.size()) - 1; i >= 0; --i) {
    if (static_cast<size_t>(i) >= bullets.size()) continue;
    Bullet* b = bullets.at(static_cast<size_t>(i));
    const qe::Vec2 p = b->getPosition();
    if (!GameController::kBulletBounds.containsPoint(p)) {
      BulletController::erase(i);
      continue;
    }
    if (b->getOwner() == kOwnerPlayer) {
      if (playerShotHits(b, p)) continue;
      if (b->getType() == kMissile)
        static_cast<Missile*>(b)->update(dt);
      else
        b->setPosition(p + b->getVector() * dt);
      continue;
    }
    if (touches(b, player)) {
      player->hurt(b->getDamage());
      BulletController::erase(b);
      EffectManager::createExplosion(player->getPosition());
      return;  // one hostile hit a frame; the rest wait for the next
    }
    b->setPosition(p + b->getVector() * dt);
  }
}

// A craft shot down goes back to its pool; any but a coin leaves a coin half the time.
void retire(int j) {
  AirCraft* e = EnemyController::enemies.at(static_cast<size_t>(j));
  const qe::Vec2 at = e->getPosition();
  const int type = e->getType();
  EnemyController::erase(j);
  if (type != kCoiln && qe::Random::randInt(0, 1) == 1) {
    if (AirCraft* coin = EnemyController::spawnEnemy(kCoiln)) coin->setPosition(at);
  }
}

void moveCraft(AirCraft* e, float dt, Player* player) {
  switch (e->getType()) {
    case kBigDude: static_cast<BigDude*>(e)->update(dt, player); break;
    case kBoss: static_cast<Boss*>(e)->update(dt, player); break;
    default: e->move(EnemyController::EnemyMoveDist * dt, dt); break;
  }
}

// A pickup the player touched is collected; true when it was one (which ends the pass).
bool collect(int j, AirCraft* e, Player* player) {
  GameGlobal* global = GameGlobal::getGlobalInstance();
  switch (e->getType()) {
    case kCoiln:
      global->setJinbi(2);
      EnemyController::erase(j);
      EffectManager::createCoiExplosion(player->getPosition());
      // A running series only gets its interval set again; its count goes on.
      if (qe::Random::randInt(1, 3) == 2) player->schedule(&Player::shootMissile, 1.5f);
      return true;
    case kCoiln1:
      global->setJinbi(4);
      EnemyController::erase(j);
      EffectManager::createCoi1Explosion(player->getPosition());
      return true;
    case kWeapenChange:
      global->setBulletLevel(global->getBulletLevel() + 1);
      EnemyController::erase(j);
      EffectManager::createEnumeSpear("power.png", player->getPosition());
      return true;
    default: return false;
  }
}

// A craft rammed by the player: both take 50; all but the boss and gunships leave play.
void ram(int j, AirCraft* e, Player* player) {
  auto& enemies = EnemyController::enemies;
  const int type = e->getType();
  player->hurt(50);
  e->hurt(50);
  if (type != kBoss && type != kBigDude) {
    // hurt may already have moved a dying craft elsewhere; erase only what is still here
    if (static_cast<size_t>(j) < enemies.size() && enemies.at(static_cast<size_t>(j)) == e)
      EnemyController::erase(j);
  }
}

// Every enemy and pickup, last to first: shot down, moved, out of bounds (the boss never
// is), touching the player. The first pickup collected ends the pass.
void craftPass(float dt, Player* player) {
  auto& enemies = EnemyController::enemies;
  for (int j = static_cast<int>(enemies.size()) - 1; j >= 0; --j) {
    if (static_cast<size_t>(j) >= enemies.size()) continue;
    AirCraft* e = enemies.at(static_cast<size_t>(j));
    if (!e->alive()) {
      retire(j);
      continue;
    }
    moveCraft(e, dt, player);
    if (!GameController::kEnemyBounds.containsPoint(e->getPosition()) && e->getType() != kBoss) {
      EnemyController::erase(j);
      continue;
    }
    if (!touches(e, player)) continue;
    if (collect(j, e, player)) return;
    ram(j, e, player);
  }
}

}  // namespace

void GameController::update(float dt, Player* player) {
  // Projectiles removed during the pass stay valid objects until it ends. Never destroyed,
  // like the lists it copies.
  static auto& held = *new std::vector<qe::RefPtr<Bullet>>();
  holdBullets(held);
  projectilePass(dt, player);
  craftPass(dt, player);
  held.clear();
}
