#pragma once
// Pooled explosions and pickup bursts. Building an effect copies particle definitions and
// allocates particle buffers, so finished effects go back into a pool per kind and the
// one returned last is shown next.
#include <string>

#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/scene/Node.h"

namespace qe {
class ParticleSystem;
class Sprite;
}

class SmallExplosion;
class BigExplosion;
class CoilnExplosion;
class Coiln1Explosion;
class EnumeSpear;

class EffectManager {
 public:
  // The battle layer registers itself while it is built; a later registration replaces
  // the earlier one. When the registered layer leaves the stage the registration is
  // cleared and the effects still showing on it go back to their pools.
  static void setLayer(qe::Node* layer);
  static qe::Node* getLayer() { return _effectLayer; }

  // Each request does nothing while no layer is registered.
  static void createExplosion(qe::Vec2 position);
  static void createBigExplosion(qe::Vec2 position);
  static void createCoiExplosion(qe::Vec2 position);
  static void createCoi1Explosion(qe::Vec2 position);
  // A pooled effect keeps the frame it was built with; frameName matters only for a new one.
  static void createEnumeSpear(std::string frameName, qe::Vec2 position);

  // The end of a showing: an effect calls this from its recycle, and the layer watch for
  // effects still showing when their layer goes away. Idempotent.
  static void giveBack(qe::Node* effect);
  static void markShowing(qe::Node* effect);
  // The registered layer (or another one effects were shown on) left the stage: effects
  // still showing there go back to their pools, and a matching registration is cleared.
  static void layerGone(qe::Node* layer);
  // Effects currently attached to a layer (for the state dump and the tests).
  static const qe::Vector<qe::Node*>& showing() { return _showing; }

  static qe::Node* _effectLayer;
  static qe::Vector<SmallExplosion*> _smallExplPool;
  static qe::Vector<BigExplosion*> _bigExplPool;
  static qe::Vector<CoilnExplosion*> _conExplPool;
  static qe::Vector<Coiln1Explosion*> _con1ExplPool;
  static qe::Vector<EnumeSpear*> _conEnumeSpear;

 private:
  static qe::Vector<qe::Node*> _showing;
};

class SmallExplosion : public qe::Node {
 public:
  static SmallExplosion* create();
  bool init() override;
  ~SmallExplosion() override;
  void createExplosion(qe::Node* layer, qe::Vec2 position);
  void recycle(float elapsed);

 private:
  qe::ParticleSystem* m_smoke = nullptr;
  qe::ParticleSystem* m_flare = nullptr;
};

class BigExplosion : public qe::Node {
 public:
  static BigExplosion* create();
  bool init() override;
  ~BigExplosion() override;
  void createExplosion(qe::Node* layer, qe::Vec2 position);
  void recycle(float elapsed);

 private:
  qe::ParticleSystem* m_smoke = nullptr;
  qe::ParticleSystem* m_glow = nullptr;
  qe::ParticleSystem* m_debris = nullptr;
};

class CoilnExplosion : public qe::Node {
 public:
  static CoilnExplosion* create();
  bool init() override;
  ~CoilnExplosion() override;
  void createExplosion(qe::Node* layer, qe::Vec2 position);
  void recycle(float elapsed);

 private:
  qe::Sprite* m_sprite = nullptr;
};

class Coiln1Explosion : public qe::Node {
 public:
  static Coiln1Explosion* create();
  bool init() override;
  ~Coiln1Explosion() override;
  void createExplosion(qe::Node* layer, qe::Vec2 position);
  void recycle(float elapsed);

 private:
  qe::Sprite* m_sprite = nullptr;
};

class EnumeSpear : public qe::Node {
 public:
  static EnumeSpear* creat(std::string frameName);
  bool init(std::string frameName);
  bool init() override;
  ~EnumeSpear() override;
  void createEnumeSpear(qe::Node* layer, qe::Vec2 position);
  void recycle(float elapsed);
  const std::string& getFrameName() const { return m_frameName; }

 private:
  std::string m_frameName;
  qe::Sprite* m_sprite = nullptr;
};
