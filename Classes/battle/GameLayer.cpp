#include "battle/GameLayer.h"

#include <vector>

#include <nlohmann/json.hpp>

#include "craft/Bullets.h"
#include "effects/EffectManager.h"
#include "battle/GameControllers.h"
#include "craft/GameEntity.h"
#include "battle/GameMap.h"
#include "effects/ParticleManager.h"
#include "effects/Pickups.h"
#include "craft/Player.h"
#include "craft/Tank.h"
#include "engine/2d/MotionStreak.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/TMXTiledMap.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/StateRegistry.h"
#include "engine/scene/SceneManager.h"

bool GameLayer::isDie = false;

namespace {

constexpr float kScrollSpeed = 200.0f;  // pixels a second, once the ramp is over
constexpr float kScrollRamp = 3.0f;     // each frame's share is spread over this long
constexpr float kRadToDeg = 57.29578f;

// The layer the dump reports on: the battle that is on stage, if any.
GameLayer* s_onStage = nullptr;

float fullPixelHeight(qe::TMXTiledMap* map) {
  return map->getMapSize().height * map->getTileSize().height;
}

qe::Vec2 worldPositionOf(qe::Node* node) {
  qe::Node* parent = node->getParent();
  return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

void registerBattleState() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  qe::StateRegistry::getInstance().registerProvider("battle", [](nlohmann::json& out) {
    out["isDie"] = GameLayer::isDie;
    GameLayer* layer = s_onStage;
    if (!layer) return;
    out["levelIndex"] = layer->getLevelIndex();
    out["battleClock"] = layer->getBattleClock();
    out["bossSpawned"] = layer->isBossSpawned();
    out["remainingScroll"] = layer->getRemainingScroll();
    out["nextMapCreated"] = layer->getNextScrollMap() != nullptr;
    out["tanks"] = layer->getTanks().size();
    out["htanks"] = layer->getHTanks().size();
    out["player"] = layer->getPlayer() != nullptr;
  });
}

}  // namespace

GameLayer* GameLayer::create() { return qe::createWithInit<GameLayer>(); }

GameLayer::~GameLayer() {
  if (s_onStage == this) s_onStage = nullptr;
}

bool GameLayer::init() {
  if (!Layer::init()) return false;
  registerBattleState();

  _battleClock = 0;
  _bossSpawned = false;
  _nextMapCreated = false;
  _nextMap = nullptr;
  _winSize = qe::SceneManager::getInstance()->getWinSize();
  _currentMap = nullptr;
  _remainingScroll = 0;

  _levelIndex = qe::SettingsStore::getInstance()->getIntegerForKey("disLeve", 0);
  // Past the last card a ground is drawn at random. A negative value (only a damaged store
  // holds one) has no map of its own either, so it is drawn the same way instead of
  // naming a ground that does not exist.
  if (_levelIndex > 3 || _levelIndex < 0) _levelIndex = qe::Random::randInt(0, 4);

  _gameMap = GameMap::createMapLayer(_levelIndex);
  addChild(_gameMap);
  initlandobj(_gameMap);

  _currentMap = qe::TMXTiledMap::create("level01.tmx");
  if (_currentMap) {
    addChild(_currentMap, 0);
    _currentMap->setPosition(qe::Vec2(0, 0));
    _remainingScroll = fullPixelHeight(_currentMap) - 200;
    _currentMap->runAction(qe::MoveBy::create(kScrollRamp, qe::Vec2(0, -200)));
  } else {
    qe::log(qe::LogPriority::Error, "GameLayer", "level01.tmx cannot be loaded: no scrolling map");
  }

  foldClouds();

  // The loading screen registers these before the first battle; a battle started some
  // other way (a host's --start, a test) registers whatever is still missing.
  registerBattleParticles();

  _player = Player::create();
  if (_player) {
    _streak = qe::MotionStreak::create(0.4f, 1, 15, qe::Color3B::WHITE, "streak.png");
    _rStreak = qe::MotionStreak::create(0.4f, 1, 15, qe::Color3B::WHITE, "streak.png");
    for (qe::MotionStreak* s : {_streak, _rStreak}) {
      if (s) s->setBlendAdditive(true);
    }
    _player->setTrail(_streak);
    _player->setRTrail(_rStreak);
    if (_streak) addChild(_streak);
    if (_rStreak) addChild(_rStreak);

    _emissionPart = qe::ParticleSystem::create(ParticleManager::getInstance()->GetPlistData("emissionPart"));
    if (_emissionPart) {
      _emissionPart->setDefinitionName("emissionPart");
      if (qe::SpriteFrame* frame = qe::SpriteFrameCache::getInstance()->getSpriteFrameByName("engine.jpg")) {
        _emissionPart->setTextureWithRect(frame->getTexture(), frame->getRect());
      }
      _player->setEmissionPart(_emissionPart);
      addChild(_emissionPart, 4);
      _emissionPart->setPositionType(qe::ParticleSystem::PositionType::FREE);
    }
    addChild(_player, 5);
  } else {
    qe::log(qe::LogPriority::Error, "GameLayer", "the player's craft cannot be built: a battle without a player");
  }

  EffectManager::setLayer(this);

  schedule(&GameLayer::gameMaster, 5.0f);
  schedule(&GameLayer::tankShoot, 1.0f);
  schedule(&GameLayer::htankShoot, 1.0f);

  BulletController::init(this);
  EnemyController::init(this);

  scheduleUpdate();

  if (_player) {
    _player->setPosition(qe::Vec2(240, -900));
    auto* flyIn = qe::Spawn::create(
        qe::EaseBackOut::create(qe::MoveTo::create(1.7f, qe::Vec2(240, 200))),
        qe::EaseSineOut::create(qe::RotateBy::create(1.7f, qe::Vec3(0, 720, 0))));
    _player->runAction(qe::Sequence::create(qe::DelayTime::create(0.75f), flyIn,
                                            qe::CallFunc::create([this] { schedulePlayer(); })));
  }
  return true;
}

void GameLayer::onEnter() {
  Layer::onEnter();
  s_onStage = this;
}

void GameLayer::onExit() {
  if (s_onStage == this) s_onStage = nullptr;
  Layer::onExit();
}

void GameLayer::foldClouds() {
  // The clouds would otherwise be a blended pass over most of the screen, the costliest
  // thing the battle draws on a software rasteriser; folded, they cost a texture read in
  // the draws of the ground and of what lies between it and them (turrets, trails), which
  // stay under them as in their own passes.
  qe::TMXLayer* clouds[2] = {};
  size_t count = 0;
  for (qe::TMXTiledMap* m : {_currentMap, _nextMap})
    if (m && m->getLayerCount() == 1)
      for (qe::Node* child : m->getChildren())
        if (auto* layer = dynamic_cast<qe::TMXLayer*>(child)) {
          clouds[count++] = layer;
          break;
        }
  qe::TMXTiledMap* ground = _gameMap ? _gameMap->getTileMap() : nullptr;
  if (!ground) return;
  for (qe::Node* child : ground->getChildren())
    if (auto* layer = dynamic_cast<qe::TMXLayer*>(child)) layer->setOverlays({clouds, count});
}

void GameLayer::schedulePlayer() {
  if (_player) _player->scheduleUpdate();
}

void GameLayer::update(float dt) {
  checkCoiln();

  if (_currentMap) {
    _currentMap->runAction(qe::MoveBy::create(kScrollRamp, qe::Vec2(0, -kScrollSpeed * dt)));
    _remainingScroll -= kScrollSpeed * dt;

    if (_remainingScroll <= _winSize.height) {
      if (!_nextMapCreated) {
        _nextMap = qe::TMXTiledMap::create("level01.tmx");
        if (_nextMap) {
          addChild(_nextMap, 0);
          _nextMap->setPosition(qe::Vec2(0, _winSize.height));
        }
        _nextMapCreated = true;
        foldClouds();
      }
      if (_nextMap) _nextMap->runAction(qe::MoveBy::create(kScrollRamp, qe::Vec2(0, -kScrollSpeed * dt)));
    }

    if (_remainingScroll <= 0) {
      _remainingScroll = fullPixelHeight(_currentMap);
      _currentMap->removeFromParentAndCleanup(true);
      _currentMap = _nextMap;
      _nextMap = nullptr;
      _nextMapCreated = false;
      foldClouds();
    }
  }

  _gameMap->setPositionY(_gameMap->getPositionY() - 0.5f);

  if (!isDie) {
    if (_player) GameController::update(dt, _player);
    return;
  }

  // The battle is over: take the player out and stand still. Unscheduling the frame loop
  // itself means this runs once.
  if (_player) {
    _player->stop();
    for (qe::Node* n : {static_cast<qe::Node*>(_player), static_cast<qe::Node*>(_streak),
                        static_cast<qe::Node*>(_rStreak), static_cast<qe::Node*>(_emissionPart)}) {
      if (n) removeChild(n, true);
    }
    _player = nullptr;
    _streak = nullptr;
    _rStreak = nullptr;
    _emissionPart = nullptr;
  }
  stopAllActions();
  unscheduleUpdate();
  unscheduleAllCallbacks();
}

// --- ground turrets ---------------------------------------------------------------------

void GameLayer::initlandobj(GameMap* map) {
  qe::TMXObjectGroup* group = map ? map->getGroup() : nullptr;
  if (!group) {
    qe::log(qe::LogPriority::Warn, "GameLayer", "ground map has no object group \"enemy\": no turrets placed");
    return;
  }
  const qe::Size tile = map->getTileSize();
  for (const qe::Value& object : group->getObjects()) {
    const qe::ValueMap& dict = object.asValueMap();
    const qe::Value& vx = qe::valueAt(dict, "x");
    const qe::Value& vy = qe::valueAt(dict, "y");
    const qe::Value& vname = qe::valueAt(dict, "name");
    const qe::Value& vtype = qe::valueAt(dict, "type");
    if (vx.isNull() || vy.isNull() || vname.isNull() || vtype.isNull()) continue;

    const float x = vx.asFloat();
    const float y = vy.asFloat();
    if (vname.asString() != "enemy") continue;
    const std::string type = vtype.asString();
    const qe::Vec2 pos(static_cast<float>(x + tile.width * 0.5), static_cast<float>(y - tile.height * 0.5));

    if (type == "tank") {
      Tank_1* tank = Tank_1::create();
      if (!tank) continue;
      _tanks.pushBack(tank);
      tank->setPosition(pos);
      map->addChild(tank);
    } else if (type == "htank" || type == "vtank") {
      Tank_H* tank = Tank_H::create();
      if (!tank) continue;
      _htanks.pushBack(tank);
      tank->setPosition(pos);
      map->addChild(tank);
      qe::ActionInterval* patrol;
      if (type == "htank") {
        patrol = qe::MoveBy::create(12.8f, qe::Vec2(0, 550));
      } else {
        tank->setRotation(90);
        patrol = qe::MoveBy::create(13.8f, qe::Vec2(300, 0));
      }
      tank->runAction(qe::RepeatForever::create(qe::Sequence::create(patrol, patrol->reverse())));
    }
  }
}

void GameLayer::tankShoot(float) {
  if (!_player) return;
  const qe::Vec2 target = _player->getPosition();
  for (size_t i = 0; i < _tanks.size(); ++i) {
    Tank_1* tank = _tanks.at(i);
    const qe::Vec2 w = worldPositionOf(tank);
    if (!(w.y > 0 && w.y < 1334)) continue;
    const float theta = (w - target).angle();
    if (qe::Node* barrel = tank->getBarrel()) barrel->runAction(qe::RotateTo::create(1, 15 - theta * kRadToDeg));
    if (qe::Random::randInt(1, 3) == 1) {
      Bullet* shot = BulletController::spawnBullet(kTKBullet, w, qe::Vec2(-500 * std::cos(theta), -500 * std::sin(theta)));
      if (shot) shot->setRotation(-theta * kRadToDeg - 90);
    }
  }
}

void GameLayer::htankShoot(float) {
  if (!_player) return;
  const qe::Vec2 target = _player->getPosition();
  for (size_t i = 0; i < _htanks.size(); ++i) {
    Tank_H* tank = _htanks.at(i);
    const qe::Vec2 w = worldPositionOf(tank);
    if (!(w.y > 0 && w.y < 1334)) continue;
    const float theta = (w - target).angle();
    if (qe::Random::randInt(1, 3) == 1) {
      Bullet* shot = BulletController::spawnBullet(kTKBullet, w, qe::Vec2(-500 * std::cos(theta), -500 * std::sin(theta)));
      if (shot) shot->setRotation(-theta * kRadToDeg - 90);
    }
    if (qe::Node* barrel = tank->getBarrel()) barrel->runAction(qe::RotateTo::create(1, -theta * kRadToDeg - 90));
  }
}

void GameLayer::erase(int index) {
  if (index < 0 || static_cast<size_t>(index) >= _tanks.size()) return;
  qe::RefPtr<Tank_1> tank(_tanks.at(index));
  _tanks.erase(static_cast<size_t>(index));
  tank->removeFromParentAndCleanup(false);
}

void GameLayer::herase(int index) {
  if (index < 0 || static_cast<size_t>(index) >= _htanks.size()) return;
  qe::RefPtr<Tank_H> tank(_htanks.at(index));
  _htanks.erase(static_cast<size_t>(index));
  tank->removeFromParentAndCleanup(false);
}

namespace {

// Drops of a destroyed turret: a second-kind coin where it stood, a weapon pickup 40 to
// the left.
void dropTurretLoot(qe::Vec2 w) {
  if (AirCraft* coin = EnemyController::spawnEnemy(kCoiln1)) coin->setPosition(w);
  if (AirCraft* weapon = EnemyController::spawnEnemy(kWeapenChange)) weapon->setPosition(w + qe::Vec2(-40, 0));
}

// A turret as one pass sees it. Nothing moves a turret while the pass runs, so its world
// position and its world-to-turret transform are worked out once per pass instead of once
// per shot and turret (each is a walk up the parents and an inverse): the same numbers
// iscollsion would get, at a fraction of the cost in a dense frame.
struct TurretView {
  qe::Mat4 toLocal;
  qe::Vec2 world;
};

template <class T>
void viewTurrets(const qe::Vector<T*>& list, std::vector<TurretView>& out) {
  out.clear();
  for (T* t : list) out.push_back({t->getWorldToNodeTransform(), worldPositionOf(t)});
}

// Kept between frames so a warm pass does not allocate.
struct TurretPassScratch {
  std::vector<qe::RefPtr<Bullet>> shots;
  std::vector<TurretView> tanks, htanks;
};
TurretPassScratch& turretPassScratch() {
  static auto* scratch = new TurretPassScratch();
  return *scratch;
}

}  // namespace

void GameLayer::checkCoiln() {
  if (_tanks.empty() && _htanks.empty()) return;
  TurretPassScratch& scratch = turretPassScratch();
  // The copy keeps every projectile alive while shots are erased below.
  std::vector<qe::RefPtr<Bullet>>& shots = scratch.shots;
  holdBullets(shots);
  bool viewed = false;
  for (size_t k = shots.size(); k-- > 0;) {
    Bullet* shot = shots[k].get();
    const qe::Vec2 p = shot->getPosition();
    if (shot->getOwner() != kOwnerPlayer || !GameController::kBulletBounds.containsPoint(p)) continue;
    if (!viewed) {
      viewTurrets(_tanks, scratch.tanks);
      viewTurrets(_htanks, scratch.htanks);
      viewed = true;
    }

    bool usedUp = false;
    for (size_t j = _tanks.size(); j-- > 0 && !usedUp;) {
      const TurretView& view = scratch.tanks[j];
      if (!turretHitSquare(view.toLocal.transformPoint(p))) continue;
      Tank_1* tank = _tanks.at(j);
      const qe::Vec2 w = view.world;
      tank->hurt(shot->getDamage());
      BulletController::erase(shot);
      EffectManager::createExplosion(w);
      if (!tank->alive()) {
        erase(static_cast<int>(j));
        scratch.tanks.erase(scratch.tanks.begin() + static_cast<ptrdiff_t>(j));
        dropTurretLoot(w);
      }
      usedUp = true;
    }
    for (size_t j = _htanks.size(); j-- > 0 && !usedUp;) {
      const TurretView& view = scratch.htanks[j];
      if (!turretHitSquare(view.toLocal.transformPoint(p))) continue;
      Tank_H* tank = _htanks.at(j);
      const qe::Vec2 w = view.world;
      tank->hurt(shot->getDamage());
      BulletController::erase(shot);
      EffectManager::createExplosion(w);
      if (!tank->alive()) {
        herase(static_cast<int>(j));
        scratch.htanks.erase(scratch.htanks.begin() + static_cast<ptrdiff_t>(j));
        dropTurretLoot(w);
      }
      usedUp = true;
    }
  }
  shots.clear();
}
