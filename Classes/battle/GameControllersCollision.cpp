// The per-frame collision pass: projectiles against their targets, then every enemy and
// pickup in play (GameController::update).
#include "app/GameGlobal.h"
#include "battle/GameControllers.h"
#include "craft/BigDude.h"
#include "craft/Boss.h"
#include "craft/Bullets.h"
#include "craft/GameEntity.h"
#include "craft/Player.h"
#include "effects/EffectManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"

const qe::Rect GameController::kBulletBounds(-120, -60, 800, 1140);
const qe::Rect GameController::kEnemyBounds(-280, -60, 960, 1340);

namespace {

void playEffect(const char* file) {
  qe::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

bool touches(const GameEntity* a, const GameEntity* b) {
  return a->getPosition().distance(b->getPosition()) < a->getRadius() + b->getRadius();
}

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
    if (isPickupKind(e->getType())) return false;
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
