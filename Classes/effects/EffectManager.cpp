#include "effects/EffectManager.h"

#include <nlohmann/json.hpp>

#include "effects/ParticleManager.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/Actions.h"
#include "engine/platform/StateRegistry.h"

qe::Node* EffectManager::_effectLayer = nullptr;
qe::Vector<SmallExplosion*> EffectManager::_smallExplPool;
qe::Vector<BigExplosion*> EffectManager::_bigExplPool;
qe::Vector<CoilnExplosion*> EffectManager::_conExplPool;
qe::Vector<Coiln1Explosion*> EffectManager::_con1ExplPool;
qe::Vector<EnumeSpear*> EffectManager::_conEnumeSpear;
qe::Vector<qe::Node*> EffectManager::_showing;

namespace {

// Every effect ever built, holding the permanent reference: effects live until the process
// ends, and at exit they are still reachable from here.
qe::Vector<qe::Node*>& everyEffect() {
  static qe::Vector<qe::Node*> all;
  return all;
}

// A child of the registered layer that tells the manager when the layer leaves the stage:
// the layer does not own the manager's registration, so without this a later request would
// add effects to a freed layer, and effects still showing would lose their pending recycle
// with the layer and never come back.
class EffectLayerWatch : public qe::Node {
 public:
  static EffectLayerWatch* create() { return qe::createWithInit<EffectLayerWatch>(); }
  void onExit() override {
    qe::Node* layer = getParent();
    qe::Node::onExit();
    if (layer) EffectManager::layerGone(layer);
  }
};

const char* const kWatchName = "EffectLayerWatch";

void registerDump() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  qe::StateRegistry::getInstance().registerProvider("effects", [](nlohmann::json& out) {
    out["layer"] = EffectManager::_effectLayer != nullptr;
    out["showing"] = EffectManager::showing().size();
    out["pools"] = {{"small", EffectManager::_smallExplPool.size()},
                    {"big", EffectManager::_bigExplPool.size()},
                    {"coin", EffectManager::_conExplPool.size()},
                    {"coin1", EffectManager::_con1ExplPool.size()},
                    {"spear", EffectManager::_conEnumeSpear.size()}};
  });
}

// Takes the last idle effect of a pool, or builds one with the permanent reference.
template <class T, class Make>
T* takeOrBuild(qe::Vector<T*>& pool, Make make) {
  if (!pool.empty()) {
    qe::RefPtr<T> e(pool.back());
    pool.popBack();
    // An effect reclaimed from a layer that left the stage may still hang on that layer.
    if (e->getParent()) e->removeFromParentAndCleanup(false);
    return e.get();  // still held by everyEffect()
  }
  T* e = make();
  if (e) everyEffect().pushBack(e);
  return e;
}

// A particle system from the registered definition, textured from a sprite frame.
qe::ParticleSystem* makeSystem(const char* key, const char* frameName) {
  qe::SpriteFrame* frame = qe::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  qe::ParticleSystem* ps = qe::ParticleSystem::create(ParticleManager::getInstance()->GetPlistData(key));
  if (!ps) return nullptr;
  if (frame) ps->setTextureWithRect(frame->getTexture(), frame->getRect());
  return ps;
}

void attachEffect(qe::Node* effect, qe::Node* layer, int z, qe::Vec2 position) {
  layer->addChild(effect, z);
  effect->setPosition(position);
}

// The jumping sprite of the pickup bursts: up and back, played once.
void runHop(qe::Node* sprite, qe::Vec2 hop) {
  if (!sprite) return;
  sprite->runAction(qe::Sequence::create(qe::MoveBy::create(0.8f, hop), qe::MoveBy::create(0.8f, -hop)));
}

qe::Sprite* makeSprite(const std::string& frameName, float scale, qe::Node* parent) {
  qe::Sprite* s = qe::Sprite::createWithSpriteFrameName(frameName);
  if (!s) return nullptr;
  s->setScale(scale);
  parent->addChild(s);
  return s;
}

}  // namespace

void EffectManager::setLayer(qe::Node* layer) {
  registerDump();
  _effectLayer = layer;
  if (layer && !layer->getChildByName(kWatchName)) {
    EffectLayerWatch* watch = EffectLayerWatch::create();
    watch->setVisible(false);
    layer->addChild(watch, 0, std::string(kWatchName));
  }
}

void EffectManager::layerGone(qe::Node* layer) {
  if (_effectLayer == layer) _effectLayer = nullptr;
  // Walk a copy: giving back edits the list.
  qe::Vector<qe::Node*> shown = _showing;
  for (qe::Node* e : shown) {
    if (e->getParent() != layer) continue;
    // The layer's clean-up would stop the bursts' hops half way and leave the sprite
    // displaced for every later showing: settle it now.
    for (qe::Node* child : e->getChildren()) {
      child->stopAllActions();
      child->setPosition(qe::Vec2(0, 0));
    }
    giveBack(e);
  }
}

void EffectManager::giveBack(qe::Node* effect) {
  const ptrdiff_t i = _showing.getIndex(effect);
  if (i < 0) return;  // already idle
  qe::RefPtr<qe::Node> keep(effect);
  _showing.erase(static_cast<size_t>(i));
  if (auto* e = dynamic_cast<SmallExplosion*>(effect)) {
    e->unschedule(&SmallExplosion::recycle);
    _smallExplPool.pushBack(e);
  } else if (auto* e = dynamic_cast<BigExplosion*>(effect)) {
    e->unschedule(&BigExplosion::recycle);
    _bigExplPool.pushBack(e);
  } else if (auto* e = dynamic_cast<CoilnExplosion*>(effect)) {
    e->unschedule(&CoilnExplosion::recycle);
    _conExplPool.pushBack(e);
  } else if (auto* e = dynamic_cast<Coiln1Explosion*>(effect)) {
    e->unschedule(&Coiln1Explosion::recycle);
    _con1ExplPool.pushBack(e);
  } else if (auto* e = dynamic_cast<EnumeSpear*>(effect)) {
    e->unschedule(&EnumeSpear::recycle);
    _conEnumeSpear.pushBack(e);
  }
}

void EffectManager::markShowing(qe::Node* effect) {
  if (!_showing.contains(effect)) _showing.pushBack(effect);
}

void EffectManager::createExplosion(qe::Vec2 position) {
  if (!_effectLayer) return;
  SmallExplosion* e = takeOrBuild(_smallExplPool, [] { return SmallExplosion::create(); });
  if (e) e->createExplosion(_effectLayer, position);
}

void EffectManager::createBigExplosion(qe::Vec2 position) {
  if (!_effectLayer) return;
  BigExplosion* e = takeOrBuild(_bigExplPool, [] { return BigExplosion::create(); });
  if (e) e->createExplosion(_effectLayer, position);
}

void EffectManager::createCoiExplosion(qe::Vec2 position) {
  if (!_effectLayer) return;
  CoilnExplosion* e = takeOrBuild(_conExplPool, [] { return CoilnExplosion::create(); });
  if (e) e->createExplosion(_effectLayer, position);
}

void EffectManager::createCoi1Explosion(qe::Vec2 position) {
  if (!_effectLayer) return;
  Coiln1Explosion* e = takeOrBuild(_con1ExplPool, [] { return Coiln1Explosion::create(); });
  if (e) e->createExplosion(_effectLayer, position);
}

void EffectManager::createEnumeSpear(std::string frameName, qe::Vec2 position) {
  if (!_effectLayer) return;
  EnumeSpear* e = takeOrBuild(_conEnumeSpear, [&] { return EnumeSpear::creat(frameName); });
  if (e) e->createEnumeSpear(_effectLayer, position);
}

// --- SmallExplosion ---------------------------------------------------------------------

SmallExplosion* SmallExplosion::create() { return qe::createWithInit<SmallExplosion>(); }

bool SmallExplosion::init() {
  if (!qe::Node::init()) return false;
  m_smoke = makeSystem("toonSmoke", "toonSmoke.png");
  m_flare = makeSystem("flare", "toonFlare.png");
  // Totals, rates and the smoke's scale are set at each showing.
  for (qe::ParticleSystem* ps : {m_smoke, m_flare}) {
    if (!ps) continue;
    addChild(ps);
    ps->setRotation3D(qe::Vec3(30, 0, 0));
  }
  return true;
}

SmallExplosion::~SmallExplosion() = default;

void SmallExplosion::createExplosion(qe::Node* layer, qe::Vec2 position) {
  // Setting the total restarts the system, which replays the puff.
  if (m_smoke) {
    m_smoke->setTotalParticles(8);
    m_smoke->setEmissionRate(1e10f);
    m_smoke->setScale(0.7f);
  }
  if (m_flare) {
    m_flare->setTotalParticles(5);
    m_flare->setEmissionRate(1e10f);
  }
  attachEffect(this, layer, 7, position);
  EffectManager::markShowing(this);
  scheduleOnce(&SmallExplosion::recycle, 1.5f);
}

void SmallExplosion::recycle(float) {
  // Without cleanup: whatever still runs on the effect carries on when it is shown again.
  removeFromParentAndCleanup(false);
  EffectManager::giveBack(this);
}

// --- BigExplosion -----------------------------------------------------------------------

BigExplosion* BigExplosion::create() { return qe::createWithInit<BigExplosion>(); }

bool BigExplosion::init() {
  if (!qe::Node::init()) return false;
  m_smoke = makeSystem("toonSmoke", "toonSmoke.png");
  m_glow = makeSystem("glow", "toonGlow.png");
  m_debris = makeSystem("debris", "toonFlare2.png");
  struct Setting {
    qe::ParticleSystem* ps;
    int total;
    float scale;
  };
  for (const Setting& s : {Setting{m_smoke, 10, 1.f}, Setting{m_glow, 3, 1.f}, Setting{m_debris, 20, 1.5f}}) {
    if (!s.ps) continue;
    addChild(s.ps);
    s.ps->setTotalParticles(s.total);
    s.ps->setEmissionRate(1e10f);
    s.ps->setScale(s.scale);
    s.ps->setRotation3D(qe::Vec3(30, 0, 0));
  }
  return true;
}

BigExplosion::~BigExplosion() = default;

void BigExplosion::createExplosion(qe::Node* layer, qe::Vec2 position) {
  layer->addChild(this, 6);
  for (qe::ParticleSystem* ps : {m_smoke, m_glow, m_debris})
    if (ps) ps->resetSystem();
  setPosition(position);
  EffectManager::markShowing(this);
  scheduleOnce(&BigExplosion::recycle, 1.2f);
}

void BigExplosion::recycle(float) {
  removeFromParentAndCleanup(false);
  EffectManager::giveBack(this);
}

// --- pickup bursts ----------------------------------------------------------------------

CoilnExplosion* CoilnExplosion::create() { return qe::createWithInit<CoilnExplosion>(); }

bool CoilnExplosion::init() {
  if (!qe::Node::init()) return false;
  m_sprite = makeSprite("c2.png", 0.15f, this);
  return true;
}

CoilnExplosion::~CoilnExplosion() = default;

void CoilnExplosion::createExplosion(qe::Node* layer, qe::Vec2 position) {
  layer->addChild(this, 7);
  runHop(m_sprite, qe::Vec2(0, 120));
  setPosition(position);
  EffectManager::markShowing(this);
  // Taken away before the fall back has ended.
  scheduleOnce(&CoilnExplosion::recycle, 1.2f);
}

void CoilnExplosion::recycle(float) {
  removeFromParentAndCleanup(false);
  EffectManager::giveBack(this);
}

Coiln1Explosion* Coiln1Explosion::create() { return qe::createWithInit<Coiln1Explosion>(); }

bool Coiln1Explosion::init() {
  if (!qe::Node::init()) return false;
  m_sprite = makeSprite("c4.png", 0.15f, this);
  return true;
}

Coiln1Explosion::~Coiln1Explosion() = default;

void Coiln1Explosion::createExplosion(qe::Node* layer, qe::Vec2 position) {
  layer->addChild(this, 7);
  runHop(m_sprite, qe::Vec2(0, 120));
  setPosition(position);
  EffectManager::markShowing(this);
  scheduleOnce(&Coiln1Explosion::recycle, 1.2f);
}

void Coiln1Explosion::recycle(float) {
  removeFromParentAndCleanup(false);
  EffectManager::giveBack(this);
}

EnumeSpear* EnumeSpear::creat(std::string frameName) {
  return qe::createWithInit<EnumeSpear>(std::move(frameName));
}

bool EnumeSpear::init(std::string frameName) {
  m_frameName = std::move(frameName);
  return init();
}

bool EnumeSpear::init() {
  if (!qe::Node::init()) return false;
  m_sprite = makeSprite(m_frameName, 1.0f, this);
  return true;
}

EnumeSpear::~EnumeSpear() = default;

void EnumeSpear::createEnumeSpear(qe::Node* layer, qe::Vec2 position) {
  layer->addChild(this, 7);
  runHop(m_sprite, qe::Vec2(-30, 120));
  setPosition(position);
  EffectManager::markShowing(this);
  scheduleOnce(&EnumeSpear::recycle, 1.2f);
}

void EnumeSpear::recycle(float) {
  removeFromParentAndCleanup(false);
  EffectManager::giveBack(this);
}
