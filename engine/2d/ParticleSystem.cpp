/*
 * Turns a particle definition into moving textured quads. A value map or plist is checked into a
 * ParticleConfig, init allocates particles_ and quads_ at full size, update emits, ages and moves
 * particles, and draw writes a quad for each live one into a single command. Live particles fill
 * the first count_ slots in no fixed order, because an expired one is overwritten by the last.
 * active_ gates emission only, so a stopped system plays out what it has. The batch node at the
 * end hands its texture to the particle systems added to it.
 */
#include "engine/2d/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/2d/Quad.h"
#include "engine/base/FileUtils.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/base/PlistReader.h"
#include "engine/base/Random.h"
#include "engine/formats/Particle.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace qe {
namespace {
constexpr const char* kTag = "ParticleSystem";
constexpr float kDegToRad = 0.017453292f;
// No definition the game ships comes near this; it keeps a damaged file from asking
// for gigabytes.
constexpr int kMaxTotal = 100000;

// Returns false for a number it doesn't list and leaves out as it was, so the caller can report
// the bad value.
bool blendFactorFromGl(int gl, BlendFactor& out) {
  switch (gl) {
    case 0: out = BlendFactor::Zero; return true;
    case 1: out = BlendFactor::One; return true;
    case 0x300: out = BlendFactor::SrcColor; return true;
    case 0x301: out = BlendFactor::OneMinusSrcColor; return true;
    case 0x302: out = BlendFactor::SrcAlpha; return true;
    case 0x303: out = BlendFactor::OneMinusSrcAlpha; return true;
    case 0x304: out = BlendFactor::DstAlpha; return true;
    case 0x305: out = BlendFactor::OneMinusDstAlpha; return true;
    case 0x306: out = BlendFactor::DstColor; return true;
    case 0x307: out = BlendFactor::OneMinusDstColor; return true;
    default: return false;
  }
}

// The number and order of these calls in addParticle decide how a given seed scatters the
// particles; adding, dropping or moving one changes the draws that follow.
float rnd() { return Random::randMinus1_1(); }

// Adding 0.5 before the cast rounds to the nearest step: 0.5 becomes 128, not 127.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
}  // namespace

// Fills c from the map, with a default for a missing key. On failure error holds the reason and c
// may be partly filled, so callers must discard it.
bool ParticleConfig::fromValueMap(const ValueMap& m, ParticleConfig& c, std::string& error) {
  using namespace particle;
  // A value that isn't finite counts as missing, which keeps NaN and infinity out of the
  // simulation.
  auto f = [&](const char* key, float def) {
    const Value& v = valueAt(m, key);
    if (v.isNull()) return def;
    float x = v.asFloat();
    return std::isfinite(x) ? x : def;
  };
  auto i = [&](const char* key, int def) {
    const Value& v = valueAt(m, key);
    return v.isNull() ? def : v.asInt();
  };
  c = ParticleConfig();
  // Read as a float so the range is checked before the cast to int. A missing key gives 0 and is
  // refused; 10.7 becomes 10.
  float total = f(kMaxParticles, 0);
  if (!(total >= 1 && total <= kMaxTotal)) {
    error = std::string("'") + kMaxParticles + "' must be 1.." + std::to_string(kMaxTotal);
    return false;
  }
  c.maxParticles = static_cast<int>(total);
  c.duration = f(kDuration, -1);
  c.life = f(kLifespan, 1);
  c.lifeVar = f(kLifespanVariance, 0);
  if (c.life < 0) {
    error = std::string("'") + kLifespan + "' is negative";
    return false;
  }
  // Without a rate, the full count is spread over one lifetime: 100 particles living 2 s give 50 a
  // second. A life of 0 gives a rate of 0, and update then emits nothing.
  c.emissionRate = valueAt(m, kEmissionRate).isNull() ? (c.life > 0 ? float(c.maxParticles) / c.life : 0)
                                                      : f(kEmissionRate, 0);
  c.angle = f(kAngle, 90);
  c.angleVar = f(kAngleVariance, 0);
  c.emitterMode = i(kEmitterType, kEmitterGravity);
  if (c.emitterMode != kEmitterGravity && c.emitterMode != kEmitterRadius) {
    error = std::string("unknown '") + kEmitterType + "' " + std::to_string(c.emitterMode);
    return false;
  }
  c.gravity = {f(kGravityX, 0), f(kGravityY, 0)};
  c.speed = f(kSpeed, 0);
  c.speedVar = f(kSpeedVariance, 0);
  c.radialAccel = f(kRadialAccel, 0);
  c.radialAccelVar = f(kRadialAccelVariance, 0);
  c.tangentialAccel = f(kTangentialAccel, 0);
  c.tangentialAccelVar = f(kTangentialAccelVariance, 0);
  // The start radius comes from the maximum and the end radius from the minimum, so particles
  // normally travel inwards.
  c.startRadius = f(kMaxRadius, 0);
  c.startRadiusVar = f(kMaxRadiusVariance, 0);
  c.endRadius = f(kMinRadius, 0);
  c.endRadiusVar = f(kMinRadiusVariance, 0);
  c.rotatePerSecond = f(kRotatePerSecond, 0);
  c.rotatePerSecondVar = f(kRotatePerSecondVariance, 0);
  c.startSize = f(kStartSize, 0);
  c.startSizeVar = f(kStartSizeVariance, 0);
  // The default of -1 means the size stays as it started; addParticle tests for exactly this
  // value.
  c.endSize = f(kFinishSize, -1);
  c.endSizeVar = f(kFinishSizeVariance, 0);
  c.startColor = {f(kStartColorRed, 1), f(kStartColorGreen, 1), f(kStartColorBlue, 1), f(kStartColorAlpha, 1)};
  c.startColorVar = {f(kStartColorVarianceRed, 0), f(kStartColorVarianceGreen, 0), f(kStartColorVarianceBlue, 0),
                     f(kStartColorVarianceAlpha, 0)};
  c.endColor = {f(kFinishColorRed, 1), f(kFinishColorGreen, 1), f(kFinishColorBlue, 1), f(kFinishColorAlpha, 1)};
  c.endColorVar = {f(kFinishColorVarianceRed, 0), f(kFinishColorVarianceGreen, 0), f(kFinishColorVarianceBlue, 0),
                   f(kFinishColorVarianceAlpha, 0)};
  c.startSpin = f(kRotationStart, 0);
  c.startSpinVar = f(kRotationStartVariance, 0);
  c.endSpin = f(kRotationEnd, 0);
  c.endSpinVar = f(kRotationEndVariance, 0);
  c.posVar = {f(kSourcePositionVarianceX, 0), f(kSourcePositionVarianceY, 0)};
  int src = i(kBlendFuncSource, kGlSrcAlpha), dst = i(kBlendFuncDestination, kGlOneMinusSrcAlpha);
  if (!blendFactorFromGl(src, c.blend.src) || !blendFactorFromGl(dst, c.blend.dst)) {
    // The source factor is tried again here only to find out which of the two numbers to name in
    // the message.
    error = "unknown blend factor " + std::to_string(blendFactorFromGl(src, c.blend.src) ? dst : src);
    return false;
  }
  c.positionType = i(kPositionType, kPositionFree);
  if (c.positionType < kPositionFree || c.positionType > kPositionGrouped) {
    error = std::string("unknown '") + kPositionType + "' " + std::to_string(c.positionType);
    return false;
  }
  c.textureFile = valueAt(m, kTextureFileName).asString();
  return true;
}

// --- creation ---------------------------------------------------------------------------

ParticleSystem* ParticleSystem::create(const ValueMap& definition) {
  return createWithInit<ParticleSystem>(definition);
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  return createWithInit<ParticleSystem>(plistFile);
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int total) {
  ParticleConfig c;
  c.maxParticles = std::clamp(total, 1, kMaxTotal);
  // While the rate is 0 update emits nothing, so the system stays empty.
  c.emissionRate = 0;
  return createWithInit<ParticleSystem>(c);
}

bool ParticleSystem::init(const ValueMap& definition) {
  ParticleConfig c;
  std::string error;
  if (!ParticleConfig::fromValueMap(definition, c, error)) {
    log(LogPriority::Error, kTag, "not a particle definition: %s", error.c_str());
    return false;
  }
  return init(c);
}

bool ParticleSystem::init(const std::string& plistFile) {
  std::string error;
  ValueMap map = PlistReader::readDictionary(plistFile, &error);
  // Failure is judged by the error text, not by an empty map. An empty map goes on to
  // fromValueMap, which refuses it for lacking a particle count.
  if (!error.empty()) {
    log(LogPriority::Error, kTag, "%s", error.c_str());
    return false;
  }
  ParticleConfig c;
  if (!ParticleConfig::fromValueMap(map, c, error)) {
    log(LogPriority::Error, kTag, "%s: not a particle definition: %s", plistFile.c_str(), error.c_str());
    return false;
  }
  // A definition file names its texture relative to itself.
  if (!c.textureFile.empty() && c.textureFile.find('/') == std::string::npos)
    c.textureFile = FileUtils::directoryOf(plistFile) + c.textureFile;
  if (!init(c)) return false;
  definitionName_ = plistFile;
  return true;
}

bool ParticleSystem::init(const ParticleConfig& config) {
  if (!Node::init()) return false;
  config_ = config;
  // Must come before the texture is set, because setTexture writes its coordinates into the quads
  // allocated here.
  allocate();
  if (!config_.textureFile.empty()) {
    // The game usually gives the texture from a sprite frame afterwards, so a missing
    // file is only worth a warning.
    if (Texture2D* tex = TextureCache::getInstance()->addImage(config_.textureFile)) setTexture(tex);
    else logOnce(LogPriority::Warn, kTag, "texture '%s' of a particle definition cannot be loaded", config_.textureFile.c_str());
  }
  scheduleUpdate();
  return true;
}

// Replaces both arrays, so the live particles are lost.
void ParticleSystem::allocate() {
  particles_.assign(size_t(config_.maxParticles), Particle());
  quads_.assign(size_t(config_.maxParticles), V3F_C4B_T2F_Quad{});
  count_ = 0;
  // Fresh quads have no texture coordinates: a system resized after it got its texture
  // would otherwise draw every particle from one corner texel, usually blank.
  if (texture_) setTextureWithRect(texture_, texRect_);
}

// --- life -------------------------------------------------------------------------------

void ParticleSystem::resetSystem() {
  // Restarts emission from time zero and drops the live particles at once, unlike stopSystem,
  // which lets them run out.
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
  count_ = 0;
}

void ParticleSystem::stopSystem() {
  active_ = false;
  elapsed_ = config_.duration;
  emitCounter_ = 0;
}

void ParticleSystem::setTotalParticles(int total) {
  // Changing the total also restarts a stopped system. The emission rate isn't recalculated: at 50
  // a second and a life of 2 s, about 100 particles stay alive even if the total is raised to 200.
  config_.maxParticles = std::clamp(total, 1, kMaxTotal);
  allocate();
  resetSystem();
}

// --- texture and blending ---------------------------------------------------------------

void ParticleSystem::setTexture(Texture2D* texture) {
  // A null is ignored here and the old texture stays, whereas setTextureWithRect stores the null
  // and draw then shows nothing.
  if (!texture) return;
  setTextureWithRect(texture, Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh())));
}

void ParticleSystem::setTextureWithRect(Texture2D* texture, const Rect& rect) {
  texture_ = texture;
  texRect_ = rect;
  if (!texture) return;
  const float tw = float(texture->getPixelsWide()), th = float(texture->getPixelsHigh());
  // Texture coordinates are the same for every particle: fill them once.
  for (auto& q : quads_) quad::setTexCoords(q, rect, tw, th, false);
}

void ParticleSystem::setBlendAdditive(bool additive) {
  config_.blend = additive ? BlendFunc::ADDITIVE : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

bool ParticleSystem::isBlendAdditive() const {
  // Looks at the configured blend, not at the result of effectiveBlend, which may have replaced
  // SrcAlpha with One.
  return config_.blend.src == BlendFactor::SrcAlpha && config_.blend.dst == BlendFactor::One;
}

BlendFunc ParticleSystem::effectiveBlend() const {
  BlendFunc b = config_.blend;
  // Definitions are written for straight alpha; our textures with alpha are premultiplied
  // (and the renderer premultiplies vertex colours for them), so SrcAlpha would count
  // alpha twice.
  if (texture_ && texture_->hasPremultipliedAlpha() && b.src == BlendFactor::SrcAlpha) b.src = BlendFactor::One;
  return b;
}

// --- simulation -------------------------------------------------------------------------

Vec2 ParticleSystem::emitterReference() const {
  // The reference is stored in a new particle as startPos, so that later movement of the node can
  // be undone. FREE gives the node's origin in the world, RELATIVE its position in the parent, and
  // GROUPED zero, which leaves the particles attached to the node.
  switch (getPositionType()) {
    case PositionType::FREE: return worldAtUpdate_.transformPoint(Vec2(0, 0));
    case PositionType::RELATIVE: return getPosition();
    case PositionType::GROUPED: break;
  }
  return Vec2();
}

void ParticleSystem::addParticle() {
  // The caller must make sure a slot is free; update does so by limiting the number emitted to
  // maxParticles - count_.
  Particle& p = particles_[size_t(count_++)];
  const ParticleConfig& c = config_;
  p.timeToLive = std::max(0.f, c.life + c.lifeVar * rnd());
  // The draws are made one by one, in the order they always had on x86_64 (the last
  // argument first): a call's arguments have no order of their own, and ARM's compilers
  // take them first to last, so a seed would scatter the particles differently there.
  const float dy = rnd(), dx = rnd();
  p.pos = source_ + Vec2(c.posVar.x * dx, c.posVar.y * dy);

  auto colour = [](Color4F base, Color4F var) {
    const float da = rnd(), db = rnd(), dg = rnd(), dr = rnd();
    return Color4F(std::clamp(base.r + var.r * dr, 0.f, 1.f), std::clamp(base.g + var.g * dg, 0.f, 1.f),
                   std::clamp(base.b + var.b * db, 0.f, 1.f), std::clamp(base.a + var.a * da, 0.f, 1.f));
  };
  Color4F start = colour(c.startColor, c.startColorVar);
  Color4F end = colour(c.endColor, c.endColorVar);
  // Turns a total change into a change per second: from size 10 to 30 over 2 s, inv is 0.5 and
  // deltaSize is 10. A particle with no lifetime gets rates of zero instead of a division by zero,
  // and update removes it in the same call.
  const float inv = p.timeToLive > 0 ? 1.f / p.timeToLive : 0.f;
  p.color = start;
  p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv, (end.a - start.a) * inv};

  float startSize = std::max(0.f, c.startSize + c.startSizeVar * rnd());
  p.size = startSize;
  // This branch also makes one random draw fewer, which shifts the draws after it.
  if (c.endSize == -1) {
    p.deltaSize = 0;
  } else {
    float endSize = std::max(0.f, c.endSize + c.endSizeVar * rnd());
    p.deltaSize = (endSize - startSize) * inv;
  }
  float startSpin = c.startSpin + c.startSpinVar * rnd();
  float endSpin = c.endSpin + c.endSpinVar * rnd();
  p.rotation = startSpin;
  p.deltaRotation = (endSpin - startSpin) * inv;
  p.startPos = emitterReference();

  float a = (c.angle + c.angleVar * rnd()) * kDegToRad;
  // Gravity mode stores a velocity: an angle of 90 degrees at speed 100 gives about (0, 100).
  // Radius mode stores polar coordinates instead, and update replaces pos with a point worked out
  // from them.
  if (c.emitterMode == particle::kEmitterGravity) {
    float speed = c.speed + c.speedVar * rnd();
    p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
    p.radialAccel = c.radialAccel + c.radialAccelVar * rnd();
    p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * rnd();
  } else {
    float startRadius = c.startRadius + c.startRadiusVar * rnd();
    float endRadius = c.endRadius + c.endRadiusVar * rnd();
    p.radius = startRadius;
    p.deltaRadius = (endRadius - startRadius) * inv;
    p.angle = a;
    // Holds radians per second despite its name, to match p.angle.
    p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * rnd()) * kDegToRad;
  }
}

void ParticleSystem::update(float dt) {
  // Emission comes before the movement below, so a new particle is already aged and moved by the
  // full dt in the call that creates it.
  if (active_ && config_.emissionRate > 0) {
    const float rate = 1.0f / config_.emissionRate;
    // Time isn't saved up while the system is full, otherwise a burst would follow as soon as
    // slots came free.
    if (count_ < config_.maxParticles) emitCounter_ += dt;
    if (emitCounter_ < 0) emitCounter_ = 0;
    // rate is the seconds per particle. At 50 a second, 0.05 s on the counter gives 2.5, so 2 are
    // emitted and about 0.01 s is carried over to the next frame. The limit of 1e9 keeps the cast
    // within the range of int.
    int emit = std::min(config_.maxParticles - count_, static_cast<int>(std::min(emitCounter_ / rate, 1e9f)));
    if (emit > 0) {
      // emitterReference reads this matrix for the particles added below, so it has to be
      // refreshed first; one lookup serves the whole group.
      if (getPositionType() == PositionType::FREE) worldAtUpdate_ = getNodeToWorldTransform();
      for (int k = 0; k < emit; ++k) addParticle();
      emitCounter_ -= rate * float(emit);
    }
    elapsed_ += dt;
    if (elapsed_ < 0) elapsed_ = 0;
    // Checked after emitting, so the frame that passes the duration still gives its particles.
    if (config_.duration != DURATION_INFINITY && config_.duration < elapsed_) stopSystem();
  }

  const bool gravity = config_.emitterMode == particle::kEmitterGravity;
  for (int i = 0; i < count_;) {
    Particle& p = particles_[size_t(i)];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // Swap the last live particle in; storage never shrinks or grows here.
      p = particles_[size_t(count_ - 1)];
      --count_;
      // i stays where it is, because the particle just moved into this slot hasn't been updated
      // yet.
      continue;
    }
    if (gravity) {
      // Stays zero for a particle exactly on the origin, which has no outward direction.
      // Tangential is radial turned a quarter anticlockwise: (1, 0) gives (0, 1).
      Vec2 radial;
      if (p.pos.x != 0 || p.pos.y != 0) radial = p.pos.normalized();
      Vec2 tangential(-radial.y, radial.x);
      Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity;
      // The velocity changes first and the new velocity moves the particle; swapping these lines
      // would alter the paths.
      p.dir += accel * dt;
      p.pos += p.dir * dt;
    } else {
      p.angle += p.degreesPerSecond * dt;
      p.radius += p.deltaRadius * dt;
      // The position is rebuilt from angle and radius on each step, so these particles follow a
      // change of source_. Both parts are negated: angle 0 and radius 10 give source_ + (-10, 0).
      p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius) + source_;
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    ++i;
  }

  // The parent may hold the last reference, so keep holds the system alive until removal has
  // finished. An emitter that is still active stays even when it has no particles.
  if (!active_ && count_ == 0 && autoRemove_ && getParent()) {
    RefPtr<ParticleSystem> keep(this);
    removeFromParentAndCleanup(true);
  }
}

Vec2 ParticleSystem::getParticlePosition(int i) const {
  // i must be below count_. The offsets match those in draw, but the FREE case takes the node's
  // transform itself instead of receiving one.
  const Particle& p = particles_[size_t(i)];
  switch (getPositionType()) {
    case PositionType::FREE: return p.pos + getModelViewTransform().inverse().transformPoint(p.startPos);
    case PositionType::RELATIVE: return p.pos + (p.startPos - getPosition());
    case PositionType::GROUPED: break;
  }
  return p.pos;
}

// --- drawing ----------------------------------------------------------------------------

void ParticleSystem::draw(Renderer& renderer, const Mat4& transform, uint32_t) {
  if (count_ == 0 || !texture_) return;
  const PositionType type = getPositionType();
  Mat4 toNode;
  // Brings world start points into node space, so that drawing with transform puts them back where
  // they were emitted. For a particle emitted at x = 100 by a node now at 130, the offset is -30,
  // and 130 - 30 is 100 again.
  if (type == PositionType::FREE) toNode = transform.inverse();
  const Vec2 nodePos = getPosition();
  const uint8_t opacity = getDisplayedOpacity();
  for (int i = 0; i < count_; ++i) {
    const Particle& p = particles_[size_t(i)];
    Vec2 c = p.pos;
    if (type == PositionType::FREE) c += toNode.transformPoint(p.startPos);
    else if (type == PositionType::RELATIVE) c += p.startPos - nodePos;
    const float h = p.size / 2;
    V3F_C4B_T2F_Quad& q = quads_[size_t(i)];
    if (p.rotation != 0) {
      // Clockwise spin, like node rotation.
      const float r = p.rotation * kDegToRad, cr = std::cos(r), sr = std::sin(r);
      // At 90 degrees cr is 0 and sr is 1, so the corner (-h, h) moves to (h, h): top left goes to
      // top right, which is clockwise.
      auto corner = [&](float x, float y) { return Vec3(c.x + x * cr + y * sr, c.y - x * sr + y * cr, 0); };
      q.bl.vertices = corner(-h, -h);
      q.br.vertices = corner(h, -h);
      q.tl.vertices = corner(-h, h);
      q.tr.vertices = corner(h, h);
    } else {
      quad::setRect(q, c.x - h, c.y - h, p.size, p.size);
    }
    // The particle's own alpha is scaled by the node's opacity in integer steps: 128 * 128 / 255
    // gives 64.
    Color4B col(toByte(p.color.r), toByte(p.color.g), toByte(p.color.b),
                static_cast<uint8_t>(toByte(p.color.a) * opacity / 255));
    quad::setColor(q, col);
  }
  // Only the first count_ quads were rewritten above; those behind them hold older positions and
  // are left out.
  command_.initQuads(getGlobalZOrder(), texture_.get(), effectiveBlend(), quads_.data(), uint32_t(count_), transform);
  renderer.addCommand(&command_);
}

void ParticleSystem::dumpFields(JsonWriter& w) const {
  if (!definitionName_.empty()) w.field("definition", definitionName_);
  w.field("particles", count_);
  w.field("total", config_.maxParticles);
  w.field("active", active_);
}

// --- batch node -------------------------------------------------------------------------

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity) {
  return createWithInit<ParticleBatchNode>(texture, capacity);
}

ParticleBatchNode* ParticleBatchNode::create(const std::string& textureFile, int capacity) {
  Texture2D* tex = TextureCache::getInstance()->addImage(textureFile);
  // A batch node isn't built without its texture, whereas a particle system only logs a warning
  // and carries on.
  if (!tex) return nullptr;
  return createWithTexture(tex, capacity);
}

bool ParticleBatchNode::init(Texture2D* texture, int capacity) {
  if (!Node::init()) return false;
  texture_ = texture;
  capacity_ = capacity;
  return true;
}

void ParticleBatchNode::adopt(Node* child) {
  auto* ps = dynamic_cast<ParticleSystem*>(child);
  // Children that aren't particle systems are left alone. One that already uses this texture is
  // skipped too, because setTexture would replace a part chosen with setTextureWithRect by the
  // whole image.
  if (ps && texture_ && ps->getTexture() != texture_.get()) ps->setTexture(texture_.get());
}

// An overload that left out adopt would let a particle system keep its own texture. The texture is
// handed over only on adding, so a later change on the child stays.
void ParticleBatchNode::addChild(Node* child) { adopt(child); Node::addChild(child); }
void ParticleBatchNode::addChild(Node* child, int z) { adopt(child); Node::addChild(child, z); }
void ParticleBatchNode::addChild(Node* child, int z, int tag) { adopt(child); Node::addChild(child, z, tag); }
void ParticleBatchNode::addChild(Node* child, int z, const std::string& name) {
  adopt(child);
  Node::addChild(child, z, name);
}

}  // namespace qe
