#include "craft/Bullets.h"

#include <algorithm>
#include <cmath>

#include "app/DrawOrder.h"
#include "effects/EffectSprite3D.h"
#include "battle/GameControllers.h"
#include "app/GameGlobal.h"
#include "effects/ParticleManager.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Random.h"

namespace {

constexpr float kDegToRad = 0.017453292f;

// A particle system from a copy of a registered definition, textured by a sprite frame.
// Null when the definition is missing: a projectile without its flare still flies.
qe::ParticleSystem* makeParticles(const char* key, const char* frameName) {
  ParticleManager* pm = ParticleManager::getInstance();
  if (!pm->hasPlistData(key)) return nullptr;
  qe::ParticleSystem* ps = qe::ParticleSystem::create(pm->GetPlistData(key));
  if (!ps) return nullptr;
  ps->setDefinitionName(key);  // dumps say which definition it came from
  // The frame's rectangle limits the particles to their own picture within a shared texture. If
  // the frame is not found, the system is still returned without this step.
  if (qe::SpriteFrame* frame = qe::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName))
    ps->setTextureWithRect(frame->getTexture(), frame->getRect());
  return ps;
}

// The shot's picture, or a blank of the picture's size when the file cannot be loaded: a
// damaged install then loses the look of its shots, not the shots (they still fly, hit and
// score, and what sits on them sits where it would). The texture cache reports the file the
// first time.
qe::Sprite* pictureOrBlank(const char* file, const qe::Rect& rect) {
  if (qe::Sprite* picture = qe::Sprite::create(file, rect)) return picture;
  qe::Sprite* blank = qe::Sprite::create();
  if (blank) blank->setTextureRect(rect);
  return blank;
}

// Grows by 3 per step of getBulpower: a value of 2 gives 16. The result is read when a shot is
// built, so a later change does not reach shots that already exist.
float hostileDamage() { return 10.0f + 3.0f * GameGlobal::getGlobalInstance()->getBulpower(); }

}  // namespace

// ---- Bullet ------------------------------------------------------------------------------

Bullet* Bullet::create() { return qe::createWithInit<Bullet>(); }

// Accepts a null sprite and reports failure, so callers can pass the result of Sprite::create
// straight in. GameEntity::init must already have succeeded.
bool Bullet::initHostileShot(qe::Node* sprite, int type) {
  if (!sprite) return false;
  _Model = sprite;
  addChild(sprite);
  _radius = 10;
  _type = type;
  _owner = kOwnerEnemy;
  _damage = hostileDamage();
  if (qe::ParticleSystem* flare = makeParticles("missileFlare", "toonFlare.png")) {
    // Centres the flare on the picture: the 24 x 32 sprite of TKBullet puts it at (12, 16). As a
    // child of the sprite at z-order -2, it travels with the shot and draws behind it.
    const qe::Size s = sprite->getContentSize();
    flare->setPosition(qe::Vec2(s.width / 2, s.height / 2));
    flare->setScale(2.5f);
    flare->setTotalParticles(2);
    flare->setPositionType(qe::ParticleSystem::PositionType::GROUPED);
    sprite->addChild(flare, -2);
  }
  // Scales the children as well, so the flare ends up at 2.5 * 1.5 = 3.75 times its size. _radius
  // stays 10.
  setScale(1.5f);
  return true;
}

bool Bullet::init() {
  if (!GameEntity::init()) return false;
  // The whole 24 x 24 picture.
  return initHostileShot(pictureOrBlank("Ebul.png", qe::Rect(0, 0, 24, 24)), kBullet);
}

// Clears the heading that the shooter gave the shot, as BigDude::shoot does after spawning one.
void Bullet::reset() { setRotation(0); }

// ---- PlayerBullet ------------------------------------------------------------------------

PlayerBullet* PlayerBullet::create() { return qe::createWithInit<PlayerBullet>(); }

bool PlayerBullet::init() {
  if (!GameEntity::init()) return false;
  qe::Sprite* sprite = pictureOrBlank("bullets.png", qe::Rect(54, 57, 36, 67));
  if (!sprite) return false;
  _Model = sprite;
  addChild(sprite);
  _radius = 10;
  _type = kPlayerBullet;
  _owner = kOwnerPlayer;
  _damage = 5;
  return true;
}

// ---- TKBullet ----------------------------------------------------------------------------

TKBullet* TKBullet::create() { return qe::createWithInit<TKBullet>(); }

bool TKBullet::init() {
  if (!GameEntity::init()) return false;
  return initHostileShot(pictureOrBlank("bullets.png", qe::Rect(5, 8, 24, 32)), kTKBullet);
}

// ---- Missile -----------------------------------------------------------------------------

Missile* Missile::create() { return qe::createWithInit<Missile>(); }

bool Missile::init() {
  if (!GameEntity::init()) return false;
  EffectSprite3D* model = EffectSprite3D::createFromObjFileAndTexture("daodan0.obj", "daodan0.png");
  if (!model) return false;
  _Model = model;
  addChild(model);
  _radius = 10;
  _type = kMissile;
  _owner = kOwnerPlayer;
  _damage = 20;

  _accel = 15;
  _turnRate = 180;
  _spinRate = 1400;
  _spinAngle = 0;
  _speed = 0;
  _target = nullptr;

  model->setScale(0.13f);
  model->setGlobalZOrder(draw_depth::kCraft);
  GameEntity::UseOutlineEffect(model, 0.01f, qe::Color3B(0, 0, 0));
  if (qe::Random::randMinus1_1() > 0) _spinRate = -_spinRate;

  if (qe::ParticleSystem* smoke = makeParticles("emission", "toonSmoke.png")) {
    smoke->setPositionType(qe::ParticleSystem::PositionType::GROUPED);
    smoke->setPosition(qe::Vec2(0, -60));
    addChild(smoke, 1);
  }
  if (qe::ParticleSystem* flare = makeParticles("missileFlare", "toonFlare.png")) {
    flare->setPositionType(qe::ParticleSystem::PositionType::GROUPED);
    flare->setPosition(qe::Vec2(0, -45));
    flare->setScale(2.5f);
    addChild(flare, 2);
  }
  return true;
}

// A reused missile chooses a fresh target and accelerates from rest again.
void Missile::reset() {
  setTarget(nullptr);
  _speed = 0;
}

void Missile::update(float dt) {
  auto& enemies = EnemyController::enemies;
  if (!_target && !enemies.empty())
    _target = enemies.at(static_cast<size_t>(qe::Random::randInt(0, static_cast<int>(enemies.size()) - 1)));

  const qe::Vec2 pos = getPosition();
  if (_target) {
    const qe::Vec2 d = pos - _target->getPosition();
    const float angle = -d.angle() * 57.29578f;
    const float wanted = angle - 90;
    // Only targets within 70 degrees of straight up are kept; this frame still turns
    // towards the dropped one.
    if (std::fabs(wanted) > 70) _target = nullptr;
    const float r = getRotation();
    const float limit = _turnRate * dt;
    const float turned = r + std::clamp(wanted - r, -limit, limit);
    setRotation(turned);
    const float rr = turned * kDegToRad;
    setPosition(pos + qe::Vec2(std::sin(rr) * _speed, std::cos(rr) * _speed) + _vector * dt);
    _vector = _vector * (1 - dt);
  } else {
    const float rr = getRotation() * kDegToRad;
    setPosition(pos + qe::Vec2(std::sin(rr) * _speed, std::cos(rr) * _speed) + _vector * dt);
    _vector = _vector * (1 - 0.5f * dt);
  }
  _spinAngle += _spinRate * dt;
  if (_Model) _Model->setRotation3D(qe::Vec3(0, _spinAngle, 0));
  _speed += _accel * dt;
}
