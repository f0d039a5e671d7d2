#pragma once
// Everything that flies, shoots or can be hit in a battle. The battle core tells entities
// apart only by their type code, never by class.
#include "craft/EntityKinds.h"  // the type codes
#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace qe {
class Sprite3D;
}

class GameEntity : public qe::Node {
 public:
  ~GameEntity() override;

  qe::Node* getModel() const { return _Model; }
  float getRadius() const { return _radius; }
  int getType() const { return _type; }
  void setType(int type) { _type = type; }

  // Moves along the heading: rotation in degrees, clockwise, 0 = up the screen.
  void forward(float dist);
  // Turns by -turn degrees (positive turns anticlockwise), then moves.
  void forward(float dist, float turn);

  // Gives a model a black (or any) outline, or updates the one it already has. A null
  // model logs a warning; a model that is not an EffectSprite3D is left alone.
  static void UseOutlineEffect(qe::Sprite3D* sprite, float width, qe::Color3B color);

 protected:
  // Fields start zeroed: a build step only sets what it needs.
  qe::Node* _Model = nullptr;  // child of this node; the scene graph owns it
  float _radius = 0;
  int _type = 0;
};

class AirCraft : public GameEntity {
 public:
  // Returns true when this hit left the hit points at or below zero (die() has run then).
  // Does not look at the alive flag: every further lethal hit dies again.
  virtual bool hurt(float damage);
  // The ordinary death: sound, big explosion, score to the HUD, alive cleared.
  virtual void die();
  // Straight-line move along the heading; dt is unused here.
  virtual void move(float dist, float dt);
  // Back to alive; subclasses restore their hit points too.
  virtual void reset();

  bool alive() const { return _alive; }
  float getHP() const { return _HP; }
  void setHP(float hp) { _HP = hp; }
  int getScore() const { return _score; }

 protected:
  void dumpFields(qe::JsonWriter& out) const override;

  bool _alive = false;
  float _HP = 0;
  int _score = 0;
};

// Adds `score` to the battle HUD (tag 100 of the running scene), writes the label text and
// pulses the label. Shared by AirCraft::die, the gunship's fall and the boss's end. Does
// nothing when no HUD is running (a craft killed outside a battle).
void addScoreToHud(int score);
