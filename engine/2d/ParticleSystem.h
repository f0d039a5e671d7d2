#pragma once
// Particle systems built from definition dictionaries (keys and units in
// engine/formats/Particle.h): gravity and radius emitters, colour, size and spin over
// each particle's life, free / relative / grouped positions. All random draws come from
// qe::Random, so a seed replays a system exactly. Particle storage is allocated when the
// total changes, never per frame.
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace qe {

class Texture2D;

// The definition as numbers (what a dictionary turns into).
struct ParticleConfig {
  int maxParticles = 0;
  float duration = -1;
  float emissionRate = 0;
  float life = 1, lifeVar = 0;
  float angle = 90, angleVar = 0;
  int emitterMode = 0;  // particle::kEmitterGravity or kEmitterRadius
  // gravity mode
  Vec2 gravity;
  float speed = 0, speedVar = 0;
  float radialAccel = 0, radialAccelVar = 0;
  float tangentialAccel = 0, tangentialAccelVar = 0;
  // radius mode
  float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0;
  float rotatePerSecond = 0, rotatePerSecondVar = 0;
  // appearance
  float startSize = 0, startSizeVar = 0, endSize = -1, endSizeVar = 0;
  Color4F startColor, startColorVar{0, 0, 0, 0}, endColor, endColorVar{0, 0, 0, 0};
  float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
  Vec2 posVar;
  BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
  int positionType = 0;  // particle::kPosition*
  std::string textureFile;

  // Reads a definition; false with `error` set (naming the key) for a dictionary that is
  // not one (no positive total, negative lifespan, unknown blend factor or mode).
  static bool fromValueMap(const ValueMap& map, ParticleConfig& out, std::string& error);
};

class ParticleSystem : public Node {
 public:
  enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };
  static constexpr float DURATION_INFINITY = -1;

  // From a definition dictionary (a copy is fine: nothing refers back to it). The texture
  // named by the definition is loaded when there is one; otherwise set one later.
  // Null (and a log line) for a dictionary that is not a particle definition.
  static ParticleSystem* create(const ValueMap& definition);
  // From a definition file (property list); null when it cannot be read.
  static ParticleSystem* create(const std::string& plistFile);
  // An empty emitter with room for `total` particles (tests, code-built effects).
  static ParticleSystem* createWithTotalParticles(int total);
  ParticleSystem() = default;
  using Node::init;  // keep the base's init visible beside this overload
  bool init(const ValueMap& definition);
  bool init(const std::string& plistFile);
  bool init(const ParticleConfig& config);

  // --- life --------------------------------------------------------------------------
  // Starts emitting afresh: every live particle is dropped, the elapsed time restarts.
  void resetSystem();
  // Stops emitting; live particles finish their lives.
  void stopSystem();
  bool isActive() const { return active_; }
  bool isFull() const { return count_ == config_.maxParticles; }
  // Removes the system from its parent once it has stopped and its last particle died.
  void setAutoRemoveOnFinish(bool v) { autoRemove_ = v; }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }
  float getElapsed() const { return elapsed_; }
  int getParticleCount() const { return count_; }

  // --- emitter settings --------------------------------------------------------------
  // Reallocates the particle storage and restarts the system.
  void setTotalParticles(int total);
  int getTotalParticles() const { return config_.maxParticles; }
  void setEmissionRate(float rate) { config_.emissionRate = rate; }
  float getEmissionRate() const { return config_.emissionRate; }
  void setDuration(float d) { config_.duration = d; }
  float getDuration() const { return config_.duration; }
  void setPositionType(PositionType t) { config_.positionType = static_cast<int>(t); }
  PositionType getPositionType() const { return static_cast<PositionType>(config_.positionType); }
  void setSourcePosition(const Vec2& p) { source_ = p; }
  const Vec2& getSourcePosition() const { return source_; }
  void setPosVar(const Vec2& v) { config_.posVar = v; }
  void setGravity(const Vec2& g) { config_.gravity = g; }
  void setSpeed(float s) { config_.speed = s; }
  void setSpeedVar(float s) { config_.speedVar = s; }
  void setAngle(float a) { config_.angle = a; }
  void setAngleVar(float a) { config_.angleVar = a; }
  void setLife(float l) { config_.life = l; }
  void setLifeVar(float l) { config_.lifeVar = l; }
  void setStartSize(float s) { config_.startSize = s; }
  void setEndSize(float s) { config_.endSize = s; }
  void setStartColor(const Color4F& c) { config_.startColor = c; }
  void setEndColor(const Color4F& c) { config_.endColor = c; }
  const ParticleConfig& getConfig() const { return config_; }
  ParticleConfig& editConfig() { return config_; }

  // --- look --------------------------------------------------------------------------
  // rect: pixels of the texture (origin top-left), e.g. a sprite frame's rectangle.
  void setTextureWithRect(Texture2D* texture, const Rect& rect);
  void setTexture(Texture2D* texture);
  Texture2D* getTexture() const { return texture_.get(); }
  void setBlendFunc(const BlendFunc& b) { config_.blend = b; }
  const BlendFunc& getBlendFunc() const { return config_.blend; }
  void setBlendAdditive(bool additive);
  bool isBlendAdditive() const;

  // What dumps report: the definition's file or key (set by whoever built it).
  void setDefinitionName(const std::string& n) { definitionName_ = n; }
  const std::string& getDefinitionName() const { return definitionName_; }

  // Particle positions as drawn (node space), for tests.
  Vec2 getParticlePosition(int i) const;
  float getParticleSize(int i) const { return particles_[size_t(i)].size; }
  Color4F getParticleColor(int i) const { return particles_[size_t(i)].color; }
  float getParticleRotation(int i) const { return particles_[size_t(i)].rotation; }

  void update(float dt) override;
  void draw(Renderer& renderer, const Mat4& transform, uint32_t flags) override;
  void dumpFields(JsonWriter& w) const override;

 private:
  struct Particle {
    Vec2 pos, startPos;
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float timeToLive = 0;
    // gravity mode
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // radius mode
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
  };
  void allocate();
  void addParticle();
  Vec2 emitterReference() const;
  BlendFunc effectiveBlend() const;

  ParticleConfig config_;
  std::vector<Particle> particles_;
  std::vector<V3F_C4B_T2F_Quad> quads_;
  int count_ = 0;
  float emitCounter_ = 0, elapsed_ = 0;
  bool active_ = true, autoRemove_ = false;
  Vec2 source_;
  RefPtr<Texture2D> texture_;
  Rect texRect_;
  std::string definitionName_;
  Mat4 worldAtUpdate_;  // emitter's world transform when particles were last emitted
  TrianglesCommand command_;
};

// Holds particle systems that share one texture. The renderer batches consecutive quads
// of one texture and blend function, so the systems of a batch node draw in one call.
class ParticleBatchNode : public Node {
 public:
  static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity = 500);
  static ParticleBatchNode* create(const std::string& textureFile, int capacity = 500);
  ParticleBatchNode() = default;
  using Node::init;  // keep the base's init visible beside this overload
  bool init(Texture2D* texture, int capacity);
  // A system with another texture is given the batch's (whole) texture.
  void addChild(Node* child) override;
  void addChild(Node* child, int localZOrder) override;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  Texture2D* getTexture() const { return texture_.get(); }
  int getCapacity() const { return capacity_; }

 private:
  void adopt(Node* child);
  RefPtr<Texture2D> texture_;
  int capacity_ = 0;
};

}  // namespace qe
