#pragma once
// Projectiles. Ordinary shots fly straight (the collision pass moves them by their vector);
// the missile steers itself once a frame.
#include "craft/GameEntity.h"

namespace qe {
class ParticleSystem;
}

class Bullet : public GameEntity {
 public:
  static Bullet* create();  // enemy craft shot; null when its picture is missing
  bool init() override;

  virtual void reset();  // rotation back to 0
  virtual float getDamage() const { return _damage; }
  virtual void setDamage(float damage) { _damage = damage; }
  virtual int getOwner() const { return _owner; }
  virtual void setOwner(int owner) { _owner = owner; }

  void setVector(qe::Vec2 vec) { _vector = vec; }
  qe::Vec2 getVector() const { return _vector; }

 protected:
  // Sprite model plus the two-particle flare behind it, shared by Bullet and TKBullet.
  bool initHostileShot(qe::Node* sprite, int type);

  float _damage = 0;
  int _owner = 0;
  qe::Vec2 _vector;
};

class PlayerBullet : public Bullet {
 public:
  static PlayerBullet* create();
  bool init() override;
};

class TKBullet : public Bullet {
 public:
  static TKBullet* create();
  bool init() override;
};

class Missile : public Bullet {
 public:
  static Missile* create();
  bool init() override;

  virtual GameEntity* getTarget() const { return _target; }
  virtual void setTarget(GameEntity* target) { _target = target; }

  // Target cleared and speed 0; rotation and spin are kept.
  void reset() override;
  // The homing step; the collision pass calls it once a frame in place of a straight move.
  void update(float dt) override;

  float getSpeed() const { return _speed; }
  float getSpinRate() const { return _spinRate; }
  float getSpinAngle() const { return _spinAngle; }
  float getTurnRate() const { return _turnRate; }

 protected:
  GameEntity* _target = nullptr;  // not owned
  float _accel = 0;
  float _turnRate = 0;
  float _spinRate = 0;
  float _spinAngle = 0;
  float _speed = 0;
};
