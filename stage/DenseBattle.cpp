#include "DenseBattle.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BattleStage.h"
#include "battle/GameControllers.h"
#include "battle/GameLayer.h"
#include "craft/BigDude.h"
#include "craft/Bullets.h"
#include "craft/Fodder.h"
#include "craft/Player.h"
#include "craft/Tank.h"
#include "effects/EffectManager.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"

namespace stage {

namespace {

// The level-0 ground with its turret group replaced by 20 turrets on the stretch of map
// that is on screen at the start (10 fixed, 5 patrolling up and down, 5 left and right).
std::string denseGround(const std::string& assetDir) {
  std::ifstream in(assetDir + "/tim0.tmx");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string map = ss.str();
  const size_t open = map.find("<objectgroup");
  const size_t close = map.find("</objectgroup>");
  if (open == std::string::npos || close == std::string::npos) return {};
  const size_t body = map.find('>', open) + 1;
  // Map height in pixels: 180 rows of 64 in the generated ground.
  const std::string rows = "height=\"";
  const int mapRows = std::stoi(map.substr(map.find(rows, map.find("<map")) + rows.size()));
  const int mapHeight = mapRows * 64;
  std::string objects = "\n";
  for (int i = 0; i < DenseBattle::kTurrets; ++i) {
    const char* type = i < 10 ? "tank" : i < 15 ? "htank" : "vtank";
    const int x = 32 + (i % 5) * 120;
    const int nodeY = 380 + (i / 5) * 180;  // 380 to 920 above the map's foot
    objects += "  <object id=\"" + std::to_string(100 + i) + "\" name=\"enemy\" type=\"" + type + "\" x=\"" +
               std::to_string(x) + "\" y=\"" + std::to_string(mapHeight - nodeY) +
               "\" width=\"64\" height=\"64\"/>\n";
  }
  return map.substr(0, body) + objects + " " + map.substr(close);
}

float r01() { return qe::Random::rand01(); }

}  // namespace

DenseBattle::DenseBattle(const std::string& assetDir) {
  char tmpl[] = "/tmp/qarvo-dense-stage-XXXXXX";
  scratch_ = mkdtemp(tmpl) ? tmpl : "/tmp";
  const std::string ground = denseGround(assetDir);
  if (ground.empty()) {
    error_ = "tim0.tmx missing or without its turret group: build the assets target";
    return;
  }
  std::ofstream(scratch_ + "/tim0.tmx") << ground;
  qe::FileUtils::getInstance()->setSearchPaths({scratch_, "res"});
  qe::SettingsStore::getInstance()->setIntegerForKey("disLeve", 0);

  auto* sm = qe::SceneManager::getInstance();
  sm->setRenderer(qe::Renderer::getInstance());
  layer_ = startBattle(7);
  if (!layer_) {
    error_ = "the battle scene could not be built (assets missing?)";
    return;
  }
  if (turrets() != kTurrets) {
    error_ = "the dense ground did not place its 20 turrets";
    return;
  }
  // Enemies are placed here, not by the waves; the turrets keep their firing ticks.
  layer_->unschedule(&GameLayer::gameMaster);
  stepFrames(180);  // past the player's entrance
  player_ = layer_->getPlayer();
  qe::Random::seed(11);
  topUp();
}

DenseBattle::~DenseBattle() {
  std::error_code ec;
  std::filesystem::remove_all(scratch_, ec);
}

int DenseBattle::turrets() const {
  return layer_ ? static_cast<int>(layer_->getTanks().size() + layer_->getHTanks().size()) : 0;
}

void DenseBattle::step(float dt) {
  qe::SceneManager::getInstance()->step(dt);
  topUp();
}

// Enemies in a band above the player, so shots reach them and they drift through it.
void DenseBattle::spawnCraft(int type) {
  AirCraft* c = nullptr;
  if (type == kBigDude) {
    auto* g = dynamic_cast<BigDude*>(EnemyController::showCaseEnemy(kBigDude));
    if (!g) return;
    g->setScale(1);
    g->setRotation3D(qe::Vec3(0, 0, 0));
    g->showFinished();
    c = g;
  } else {
    c = EnemyController::spawnEnemy(type);
  }
  if (!c) return;
  c->setPosition(40 + r01() * 560, 450 + r01() * 480);
  if (auto* f = dynamic_cast<Fodder*>(c)) {
    f->setTurnRate(30 * qe::Random::randMinus1_1());
    f->setRotation(180 + 20 * qe::Random::randMinus1_1());  // climbing slowly back up
    if (type == kFodderLeader) {
      f->setTarget(player_);
      f->schedule(&Fodder::shoot, 1 + r01(), 90, 0);
    }
  }
}

void DenseBattle::topUp() {
  // A mix like a busy wave, held kind by kind: craft leave fast and pickups (which shots
  // pass over) drift for half a minute, so topping up the total alone would soon leave
  // a field of coins. Pickups over their share go back to their pools.
  struct Share {
    int type;
    size_t count;
  };
  static const Share kMix[] = {{kFodder, 16}, {kFodderLeader, 10}, {kBigDude, 2},
                               {kCoiln, 6},   {kCoiln1, 3},        {kWeapenChange, 3}};
  static_assert(16 + 10 + 2 + 6 + 3 + 3 == kEnemies);
  auto share = [](int type) -> size_t {
    for (const Share& s : kMix)
      if (s.type == type) return s.count;
    return 0;
  };
  size_t have[kEntityTypeCount] = {};
  auto& enemies = EnemyController::enemies;
  for (int j = static_cast<int>(enemies.size()) - 1; j >= 0; --j) {
    const int type = enemies.at(static_cast<size_t>(j))->getType();
    if (++have[type] > share(type)) {
      EnemyController::erase(j);
      --have[type];
    }
  }
  for (const Share& s : kMix)
    for (size_t n = have[s.type]; n < s.count; ++n) spawnCraft(s.type);

  // Slow shots that stay in the field, and missiles that keep coming back.
  while (BulletController::bullets.size() < kProjectiles) {
    const size_t n = BulletController::bullets.size();
    if (n % 15 == 0) {
      if (Bullet* m = BulletController::spawnBullet(kMissile, {20 + r01() * 600, 300}, {0, 200}))
        m->setRotation(qe::Random::randMinus1_1() * 45);
    } else if (n % 2) {
      BulletController::spawnBullet(kPlayerBullet, {20 + r01() * 600, 40 + r01() * 900},
                                    {qe::Random::randMinus1_1() * 5, qe::Random::randMinus1_1() * 5});
    } else {
      BulletController::spawnBullet(n % 4 ? kBullet : kTKBullet, {20 + r01() * 600, 550 + r01() * 400},
                                    {qe::Random::randMinus1_1() * 5, qe::Random::randMinus1_1() * 5});
    }
  }
  // Each kind of effect asked for every 12 frames: about six of each showing at once.
  if (frame_ % 12 == 0) {
    const qe::Vec2 at(40 + r01() * 560, 100 + r01() * 800);
    EffectManager::createExplosion(at);
    EffectManager::createBigExplosion(at + qe::Vec2(30, 30));
    EffectManager::createCoiExplosion(at + qe::Vec2(-30, 0));
    EffectManager::createCoi1Explosion(at + qe::Vec2(0, -30));
    EffectManager::createEnumeSpear("power.png", at + qe::Vec2(30, -30));
  }
  // The battle must not end under the measurement, nor the turrets fall to the shots.
  player_->setHP(100000);
  for (AirCraft* t : layer_->getTanks()) t->setHP(100000);
  for (AirCraft* t : layer_->getHTanks()) t->setHP(100000);
  GameLayer::isDie = false;
  ++frame_;
}

}  // namespace stage
