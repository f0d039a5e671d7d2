#include "craft/Boss.h"

#include <cmath>

#include "app/DrawOrder.h"
#include "app/GameGlobal.h"
#include "craft/Bullets.h"
#include "effects/EffectManager.h"
#include "effects/EffectSprite3D.h"
#include "battle/GameControllers.h"
#include "battle/GameLayer.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/events/NotificationCentre.h"
#include "engine/platform/SettingsStore.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
// The cannons sit 28 degrees either side of the firing direction.
constexpr float kCannonSpread = 0.48869219f;
// Each turns pattern lifts the boss 70 points. Unchecked, a long fight carried it above the
// reach of the player's shots (removed above 1080) and the battle could never end; so a
// turn that would end above this height is flown mirrored and ends 70 lower, which keeps
// the whole hull (radius 150) on the screen.
constexpr float kTurnsRise = 70;
constexpr float kTurnsTop = 780;

void playEffect(const char* file) {
  qe::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

}  // namespace

Boss* Boss::create() { return qe::createWithInit<Boss>(); }

bool Boss::init() {
  if (!AirCraft::init()) return false;
  _score = 666;
  _alive = true;
  EffectSprite3D* hull = EffectSprite3D::createFromObjFileAndTexture("boss2.obj", "BANDERA.JPG");
  if (!hull) return false;
  hull->setScale(1);
  addChild(hull);
  hull->setGlobalZOrder(draw_depth::kCraft);
  hull->setRotation3D(qe::Vec3(180, 180, 0));
  _Model = hull;
  _type = kBoss;
  _HP = 2000;
  _radius = 150;

  const qe::Vec3 cannonPlaces[2] = {{40, -10, 10}, {-50, -10, 10}};
  qe::Node* cannons[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i) {
    // A missing cannon model leaves an empty mount; the hull alone still fights.
    EffectSprite3D* model = EffectSprite3D::createFromObjFileAndTexture("bossCannon.c3b", "boss.png");
    qe::Node* mount = qe::Node::create();
    addChild(mount);
    if (model) {
      mount->addChild(model);
      model->setScale(10);
    }
    mount->setPosition3D(cannonPlaces[i]);
    cannons[i] = mount;
  }
  _Cannon1 = cannons[0];
  _Cannon2 = cannons[1];
  _Cannon1->setRotation(-45);
  _Cannon2->setRotation(45);
  enterTheBattle();
  return true;
}

void Boss::enterTheBattle() {
  setRotation3D(qe::Vec3(100, 0, 0));
  setScale(0.2f);
  runAction(qe::Sequence::create(
      qe::Spawn::create(qe::EaseSineOut::create(qe::MoveTo::create(4, qe::Vec2(200, 500))),
                        qe::EaseSineOut::create(qe::ScaleTo::create(4, 1)),
                        qe::EaseBackOut::create(qe::RotateBy::create(4.5f, qe::Vec3(-100, 0, 0)))),
      qe::CallFunc::create([this] { startShooting(); }), qe::CallFunc::create([this] { _turns(); })));
}

void Boss::_turns() {
  const float up = getPositionY() + kTurnsRise > kTurnsTop ? -1.f : 1.f;
  runAction(qe::Sequence::create(
      qe::EaseSineInOut::create(qe::MoveBy::create(2, qe::Vec2(200, 20 * up))),
      qe::EaseSineInOut::create(qe::MoveBy::create(4, qe::Vec2(-400, 30 * up))),
      qe::EaseSineInOut::create(qe::MoveBy::create(2, qe::Vec2(200, 20 * up)))));
  runAction(qe::Sequence::create(
      qe::EaseQuadraticInOut::create(qe::RotateBy::create(1, -20.f)),
      qe::EaseQuadraticInOut::create(qe::RotateBy::create(2, 40.f)), qe::DelayTime::create(2),
      qe::EaseQuadraticInOut::create(qe::RotateBy::create(2, -40.f)),
      qe::EaseQuadraticInOut::create(qe::RotateBy::create(1, 20.f)), qe::DelayTime::create(2),
      qe::CallFunc::create([this] { _next(); })));
}

void Boss::_next() { nextWith(qe::Random::rand01()); }

void Boss::nextWith(float u) {
  const int n = static_cast<int>(2 * u);
  if (n == 0)
    _turns();
  else
    _dash();
}

void Boss::_dash() {
  const float s = qe::Random::rand01() > 0.5f ? -1.f : 1.f;
  qe::PointArray* path = qe::PointArray::create({{0, 0},
                                                 {80 * s, -300},
                                                 {500 * s, -900},
                                                 {700 * s, -600},
                                                 {500 * s, 400},
                                                 {0, 0}});
  runAction(qe::Sequence::create(
      qe::DelayTime::create(0.5f),
      qe::EaseSineOut::create(qe::CardinalSplineBy::create(5.5f, path, 0))));
  // Ends half a second before the path: the next pattern overlaps the end of the swoop.
  runAction(qe::Sequence::create(
      qe::EaseSineInOut::create(qe::RotateBy::create(0.5f, qe::Vec3(0, 30 * s, 0))),
      qe::RotateBy::create(2.5f, qe::Vec3(-30, 45 * s, -90 * s)),
      qe::RotateBy::create(1.f, qe::Vec3(0, -35 * s, -200 * s)),
      qe::EaseSineInOut::create(qe::RotateBy::create(1.5f, qe::Vec3(30, -40 * s, -70 * s))),
      qe::CallFunc::create([this] { _next(); })));
}

void Boss::startShooting() {
  qe::log(qe::LogPriority::Debug, "Boss", "startShooting");
  schedule(&Boss::shoot, 0.15f, 6, 0);
}

void Boss::startShooting(float) {
  if (GameLayer::isDie) {
    unschedule(static_cast<void (Boss::*)(float)>(&Boss::startShooting));
    return;
  }
  qe::log(qe::LogPriority::Debug, "Boss", "startShooting fd");
  startShooting();
}

void Boss::shoot(float) {
  if (GameLayer::isDie) return;
  Bullet* first = BulletController::spawnBullet(kBullet, _getCannon1Position(), _getCannon1Vector());
  showMuzzle();
  if (first) first->setRotation(_Cannon1->getRotation() + 180);
  if (Bullet* shot = BulletController::spawnBullet(kBullet, _getCannon2Position(), _getCannon2Vector()))
    shot->setRotation(_Cannon2->getRotation() + 180);
  playEffect("boom.mp3");
  // Only the first shot of a burst really schedules this: later ones just set its interval
  // again, so the next burst starts 3 s after the first shot of this one.
  schedule(static_cast<void (Boss::*)(float)>(&Boss::startShooting), 1, 0, 3);
}

void Boss::showMuzzle() {
  // A flash still showing (a long frame ran two shots before its dismissal) goes first.
  dismissMuzzle(0);
  qe::Sprite* flashes[2] = {qe::Sprite::createWithSpriteFrameName("flash.png"),
                            qe::Sprite::createWithSpriteFrameName("flash.png")};
  qe::Node* mounts[2] = {_Cannon1, _Cannon2};
  for (int i = 0; i < 2; ++i) {
    if (!flashes[i]) continue;
    flashes[i]->setScale(0.4f);
    flashes[i]->setPosition(3, -30);
    flashes[i]->setRotation(-35);
    mounts[i]->addChild(flashes[i]);
  }
  _muzzle1 = flashes[0];
  _muzzle2 = flashes[1];
  scheduleOnce(&Boss::dismissMuzzle, 0.1f);
}

void Boss::dismissMuzzle(float) {
  if (_muzzle1) _muzzle1->removeFromParent();
  if (_muzzle2) _muzzle2->removeFromParent();
  _muzzle1 = nullptr;
  _muzzle2 = nullptr;
}

void Boss::createRandomExplosion() {
  playEffect("explodeEffect.mp3");
  const float u1 = qe::Random::randMinus1_1();
  const float u2 = qe::Random::randMinus1_1();
  EffectManager::createBigExplosion(getPosition() + qe::Vec2(200 * u1, 200 * u2));
}

void Boss::die() {
  // The movement pattern ends here; the shooting cycle is a schedule and goes on.
  stopAllActions();
  std::vector<qe::FiniteTimeAction*> chain;
  for (int i = 0; i < 22; ++i)
    chain.push_back(qe::Sequence::create(qe::DelayTime::create(i * 0.15f),
                                         qe::CallFunc::create([this] { createRandomExplosion(); })));
  std::vector<qe::FiniteTimeAction*> finale;
  for (int i = 0; i < 15; ++i) finale.push_back(qe::CallFunc::create([this] { createRandomExplosion(); }));
  runAction(qe::Sequence::create(qe::Spawn::create(chain), qe::Spawn::create(finale),
                                 qe::CallFunc::create([this] { dead(); })));
  dying();
}

// A pooled craft keeps its actions and schedules for its next showing, and the fodder's reset
// leaves 10 hit points: a boss taken back after a lost battle would arrive in the replay
// with 10 hit points, no entrance, and the rest of the last battle's pattern and bursts.
void Boss::reset() {
  Fodder::reset();
  _HP = 2000;
  stopAllActions();
  unscheduleAllCallbacks();
  dismissMuzzle(0);
  _Cannon1->setRotation(-45);
  _Cannon2->setRotation(45);
  enterTheBattle();  // held until the pool hands it out and it is on stage again
}

void Boss::dying() {
  _alive = false;
  qe::RefPtr<Boss> keep(this);
  if (!EnemyController::showCaseEnemies.contains(this)) EnemyController::showCaseEnemies.pushBack(this);
  EnemyController::enemies.eraseObject(this);
}

void Boss::dead() {
  addScoreToHud(_score);
  qe::RefPtr<Boss> keep(this);
  EnemyController::showCaseEnemies.eraseObject(this);
  removeFromParentAndCleanup(true);
  // Out of play for good and in no pool, so the pool's extra reference would keep it for the
  // rest of the process with nothing able to reach it: one boss leaked for every battle won.
  // It goes at the frame's end instead, once its own death sequence has finished running.
  autorelease();
  qe::AudioEngine::getInstance()->stopBackgroundMusic(false);
  GameLayer::isDie = true;
  qe::SettingsStore* store = qe::SettingsStore::getInstance();
  const int level = GameGlobal::storedLevel("levelNum") + 1;
  store->setIntegerForKey("levelNum", level);
  store->setIntegerForKey("disLeve", level);
  qe::NotificationCentre::getInstance()->postNotification("ShowGameWin");
}

void Boss::update(float, qe::Node* player) {
  const float r = getRotation();
  const qe::Vec2 target = player->getPosition();
  const float g1 = (_getCannon1Position() - target).angle();
  _Cannon1->setRotation((90 - g1 * kRadToDeg) - r);
  const float g2 = (_getCannon2Position() - target).angle();
  _Cannon2->setRotation((90 - g2 * kRadToDeg) - r);
}

qe::Vec2 Boss::_getCannon1Position() {
  const float theta = (90 - getRotation()) * kDegToRad;
  return getPosition() +
         qe::Vec2(std::cos(theta + kCannonSpread) * -100, std::sin(theta + kCannonSpread) * -100);
}

qe::Vec2 Boss::_getCannon2Position() {
  const float theta = (90 - getRotation()) * kDegToRad;
  return getPosition() +
         qe::Vec2(std::cos(theta - kCannonSpread) * -100, std::sin(theta - kCannonSpread) * -100);
}

qe::Vec2 Boss::_getCannon1Vector() {
  const float phi = (90 - _Cannon1->getRotation() - getRotation()) * kDegToRad;
  return {std::cos(phi) * -500, std::sin(phi) * -500};
}

qe::Vec2 Boss::_getCannon2Vector() {
  const float phi = (90 - _Cannon2->getRotation() - getRotation()) * kDegToRad;
  return {std::cos(phi) * -500, std::sin(phi) * -500};
}
