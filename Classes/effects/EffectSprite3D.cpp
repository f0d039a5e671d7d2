/*
 * Gives a 3D model extra render passes, such as the outline, drawn before or after the model
 * itself. Each attached effect sits in a list sorted by order, with a heap slot holding its render
 * command and the transform for that draw. When the sprite is drawn, it copies the transform into
 * each slot and queues the command. Running the command later calls back into the effect, which
 * redraws the sprite's mesh with its own shader state. Effects are reference counted, while the
 * commands hold plain pointers to sprite, effect and slot, so all three must outlive a queued
 * command.
 */
#include "effects/EffectSprite3D.h"

#include <algorithm>
#include <new>

#include "engine/render/Mesh.h"
#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

const std::string Effect3DOutline::_vertShaderFile = "Shaders3D/OutLine.vert";
const std::string Effect3DOutline::_fragShaderFile = "Shaders3D/OutLine.frag";
const std::string Effect3DOutline::_keyInGLProgramCache = "Effect3DLibrary_Outline";

// ---- Effect3D ----------------------------------------------------------------------------

Effect3D::~Effect3D() {
  if (_glProgramState) _glProgramState->release();
}

// ---- Effect3DOutline ---------------------------------------------------------------------

Effect3DOutline* Effect3DOutline::create() { return qe::createWithInit<Effect3DOutline>(); }

// The program is looked up under one key, so every outline uses the same compiled shader. A failed
// build is not cached, so the next call tries again.
qe::GLProgram* Effect3DOutline::getOrCreateProgram() {
  qe::ProgramCache* cache = qe::ProgramCache::getInstance();
  if (qe::GLProgram* program = cache->getProgram(_keyInGLProgramCache)) return program;
  qe::GLProgram* program = qe::GLProgram::createWithFilenames(_vertShaderFile, _fragShaderFile);
  if (program) cache->addProgram(program, _keyInGLProgramCache);
  return program;
}

bool Effect3DOutline::init() {
  qe::GLProgram* program = getOrCreateProgram();
  if (!program) return false;
  _glProgramState = qe::ProgramState::create(program);
  if (!_glProgramState) return false;
  // This is the reference the base destructor gives back.
  _glProgramState->retain();
  // Uploads whatever the fields hold, which covers values set before the program state existed.
  // From then on the setters upload each change.
  _glProgramState->setUniformVec3("OutLineColor", _outlineColor);
  _glProgramState->setUniformFloat("OutlineWidth", _outlineWidth);
  return true;
}

void Effect3DOutline::setOutlineColor(const qe::Vec3& color) {
  if (color == _outlineColor) return;
  _outlineColor = color;
  if (_glProgramState) _glProgramState->setUniformVec3("OutLineColor", color);
}

void Effect3DOutline::setOutlineWidth(float width) {
  if (width == _outlineWidth) return;
  _outlineWidth = width;
  if (_glProgramState) _glProgramState->setUniformFloat("OutlineWidth", width);
}

void Effect3DOutline::drawWithSprite(EffectSprite3D* sprite, const qe::Mat4& transform) {
  // A null sprite takes the same exit as a sprite without a mesh.
  qe::Mesh* mesh = sprite ? sprite->getMesh() : nullptr;
  if (!mesh || !_glProgramState) return;

  // The mesh's own interleaved layout, attribute by attribute.
  size_t offset = 0;
  const int stride = mesh->getVertexSizeInBytes();
  for (const qe::MeshVertexAttrib& attrib : mesh->getMeshVertexAttribs()) {
    _glProgramState->setVertexAttribPointer(attrib.name(), attrib.size, attrib.type, false, stride,
                                            offset);
    // Each attribute starts where the previous one ended: sizes of 12, 12 and 8 bytes give offsets
    // 0, 12 and 24. Every attribute must therefore be counted, in the order the mesh lists them.
    offset += static_cast<size_t>(attrib.attribSizeBytes());
  }

  // Second pass with front faces culled: only the inflated back shell shows, as a rim.
  qe::gl::enableCullFace();
  qe::gl::cullFace(qe::Face::Front);
  qe::gl::enableDepthTest();
  qe::gl::blendFunc(qe::BlendFactor::SrcAlpha, qe::BlendFactor::OneMinusSrcAlpha);

  // Read at draw time, so tints and fades of the sprite reach this pass too. Byte channels become
  // fractions: 51 turns into 0.2.
  const qe::Color3B c = sprite->getDisplayedColor();
  _glProgramState->setUniformVec4(
      "u_color", qe::Vec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f,
                          sprite->getDisplayedOpacity() / 255.0f));

  // The attribute offsets count from the start of this buffer, so it is bound before the state is
  // applied.
  qe::gl::bindArrayBuffer(mesh->getVertexBuffer());
  _glProgramState->apply(transform);
  qe::gl::bindElementArrayBuffer(mesh->getIndexBuffer());
  qe::gl::drawElements(mesh->getPrimitiveType(), mesh->getIndexCount(), mesh->getIndexFormat(), 0);

  // Unbinds the buffers and switches depth test and culling off again, so that later draws do not
  // inherit them.
  qe::gl::bindElementArrayBuffer(0);
  qe::gl::bindArrayBuffer(0);
  qe::gl::disableDepthTest();
  qe::gl::cullFace(qe::Face::Back);
  qe::gl::disableCullFace();
}

// ---- EffectSprite3D ----------------------------------------------------------------------

EffectSprite3D* EffectSprite3D::createFromObjFileAndTexture(const std::string& objFilePath,
                                                            const std::string& textureFilePath) {
  auto* sprite = new (std::nothrow) EffectSprite3D();
  if (sprite && sprite->initWithFile(objFilePath)) {
    // The texture result is not checked; only a model that fails to load makes the creation fail.
    sprite->setTexture(textureFilePath);
    sprite->autorelease();
    return sprite;
  }
  delete sprite;
  return nullptr;
}

EffectSprite3D::~EffectSprite3D() {
  for (EffectEntry& e : _effects) e.effect->release();
}

void EffectSprite3D::addEffect(Effect3D* effect, int order) {
  if (!effect) return;
  effect->retain();
  EffectEntry entry;
  entry.order = order;
  entry.effect = effect;
  // The command's function keeps a pointer to this slot. Sorting or growing the list moves the
  // entries, but the slot stays at its address on the heap.
  entry.slot = std::make_unique<EffectSlot>();
  EffectSlot* slot = entry.slot.get();
  slot->command.func = [this, effect, slot] { effect->drawWithSprite(this, slot->transform); };
  slot->command.setTakesFolds(effect->takesFolds());
  _effects.push_back(std::move(entry));
  // Drawing relies on this order to stop at the first entry that is not negative. Effects with
  // equal orders may end up in either sequence.
  std::sort(_effects.begin(), _effects.end(),
            [](const EffectEntry& a, const EffectEntry& b) { return a.order < b.order; });
}

Effect3D* EffectSprite3D::getEffect(size_t index) const {
  return index < _effects.size() ? _effects[index].effect : nullptr;
}

void EffectSprite3D::submit(EffectEntry& entry, qe::Renderer& renderer, const qe::Mat4& transform) {
  entry.slot->transform = transform;
  renderer.addCommand(&entry.slot->command);
}

// With orders -1, 0 and 2, the first loop queues -1 and stops at 0, the model follows, and the
// second loop queues only 2.
void EffectSprite3D::draw(qe::Renderer& renderer, const qe::Mat4& transform, uint32_t flags) {
  for (EffectEntry& e : _effects) {
    if (e.order >= 0) break;
    submit(e, renderer, transform);
  }
  qe::Sprite3D::draw(renderer, transform, flags);
  for (EffectEntry& e : _effects)
    if (e.order > 0) submit(e, renderer, transform);
}
