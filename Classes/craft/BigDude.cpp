#include "craft/BigDude.h"

#include <algorithm>
#include <cmath>

#include "app/DrawOrder.h"
#include "app/GameGlobal.h"
#include "craft/Bullets.h"
#include "effects/EffectManager.h"
#include "effects/EffectSprite3D.h"
#include "battle/GameControllers.h"
#include "battle/GameLayer.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

BigDude* BigDude::create() { return qe::createWithInit<BigDude>(); }

bool BigDude::init() {
  if (!AirCraft::init()) return false;
  _score = 20;
  _alive = true;
  _turnRate = 50;
  EffectSprite3D* model = EffectSprite3D::createFromObjFileAndTexture("4hao.obj", "PolyShipPaint.JPG");
  if (!model) return false;
  model->setScale(1);
  addChild(model);
  model->setGlobalZOrder(draw_depth::kCraft);
  model->setRotation3D(qe::Vec3(180, 180, 90));
  _Model = model;
  _type = kBigDude;
  _HP = 15 + 3 * GameGlobal::storedLevel("disLeve");
  _radius = 40;
  return true;
}

void BigDude::showFinished() {
  // Retain across the move so dropping the show-case entry cannot free us mid-way.
  qe::RefPtr<BigDude> keep(this);
  EnemyController::enemies.pushBack(this);
  EnemyController::showCaseEnemies.eraseObject(this);
  // The interval is drawn once, between 1 and 3 s, and then stays fixed for this run of volleys,
  // so gunships arriving together rarely fire in step. A draw of 0.5 gives one volley every 2 s.
  schedule(&BigDude::shoot, 2 * qe::Random::rand01() + 1, 90, 0);
}

// Rotation 0 faces straight down. A player directly below gives g = 90 degrees and wanted = 0; one
// to the lower left at 45 degrees gives wanted = 45. At dt = 0.02 the step is limited to 1 degree.
// dt must not be negative, or the clamp bounds would cross.
void BigDude::update(float dt, qe::Node* player) {
  const float g = (getPosition() - player->getPosition()).angle();
  const float wanted = (180.f - g * 57.29578f) - 90.f;
  const float r = getRotation();
  // Deliberately not wrapped into -180..180: the gunship may swing the long way round.
  const float c = std::clamp(wanted - r, -_turnRate * dt, _turnRate * dt);
  setRotation(r + c);
}

void BigDude::shoot(float) {
  if (GameLayer::isDie) {
    unschedule(&BigDude::shoot);
    return;
  }
  const qe::Vec2 pos = getPosition();
  // Everything below follows the current heading, not the player's position, so a player who
  // outruns the turn is missed. At rotation 0, theta is 90 degrees: the muzzles lie at about (35,
  // -35) and (-35, -35) from the centre, and vec is (0, -500), straight down.
  const float theta = (90.f - getRotation()) * 0.017453292f;
  const qe::Vec2 muzzles[2] = {
      pos + qe::Vec2(std::cos(theta + 0.7853982f) * -50.f, std::sin(theta + 0.7853982f) * -50.f),
      pos + qe::Vec2(std::cos(theta - 0.7853982f) * -50.f, std::sin(theta - 0.7853982f) * -50.f),
  };
  const qe::Vec2 vec(std::cos(theta) * -500.f, std::sin(theta) * -500.f);
  for (const qe::Vec2& m : muzzles) {
    Bullet* shot = BulletController::spawnBullet(kBullet, m, vec);
    if (shot) shot->setRotation(-(theta * 57.29578f) - 90.f);
  }
  qe::AudioEngine::getInstance()->playEffect("boom.mp3", false, 1.0f, 0.0f, 1.0f);
}

void BigDude::die() {
  qe::AudioEngine::getInstance()->playEffect("boom2.mp3", false, 1.0f, 0.0f, 1.0f);
  _alive = false;
  qe::RefPtr<BigDude> keep(this);
  EnemyController::enemies.eraseObject(this);
  // Out of the collision pass while it falls, but still drawn on the enemy layer.
  if (!EnemyController::showCaseEnemies.contains(this)) EnemyController::showCaseEnemies.pushBack(this);
  const qe::Vec2 pos = getPosition();
  EffectManager::createExplosion(pos);
  const qe::Vec2 end(pos.x, pos.y - 200);
  qe::log(qe::LogPriority::Debug, "BigDude", "now X: %f Y:%f \n", pos.x, pos.y);
  qe::log(qe::LogPriority::Debug, "BigDude", "now X: %f Y:%f \n", end.x, end.y);
  unscheduleAllCallbacks();
  // Drawn one by one, last axis first as x86_64's compiler always took them: a call's
  // arguments have no order of their own (ARM's compilers take them first to last).
  const float tz = qe::Random::rand01(), ty = qe::Random::rand01(), tx = qe::Random::rand01();
  const qe::Vec3 tumble(360 + 600 * tx, 360 + 600 * ty, 360 + 600 * tz);
  runAction(qe::Sequence::create(
      qe::Spawn::create(qe::EaseSineOut::create(qe::MoveTo::create(2, end)),
                        qe::EaseSineOut::create(qe::ScaleTo::create(2, 0.3f)),
                        qe::RotateBy::create(2, tumble)),
      qe::CallFunc::create([this] { fall(); })));
}

void BigDude::fall() {
  qe::AudioEngine::getInstance()->playEffect("explodeEffect.mp3", false, 1.0f, 0.0f, 1.0f);
  EffectManager::createBigExplosion(getPosition());
  // The score counts at the explosion, not at the hit.
  addScoreToHud(_score);
  _alive = false;
  // The steps below detach the gunship, pool it and drop its show-case entry; this reference keeps
  // it valid until reset has run.
  qe::RefPtr<BigDude> keep(this);
  removeFromParentAndCleanup(false);
  EnemyController::_bigDudePool.pushBack(this);
  EnemyController::showCaseEnemies.eraseObject(this);
  reset();
}

void BigDude::reset() {
  AirCraft::reset();
  _HP = 15;
}
