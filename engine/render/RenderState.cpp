/*
 * Mirrors the state last requested and passes a request to the backend only when the mirrored
 * value differs or is unknown. The setters share one path: compare, record the value as known,
 * count a change, then call the backend if one is set. Attribute pointers also depend on the array
 * buffer, so that buffer has to be bound before them. Code that deletes a backend object must call
 * the matching forget method, and code that changes GL directly must call invalidate() afterwards.
 * The gl functions reach the same methods on the renderer's cache.
 */
#include "engine/render/RenderState.h"

#include "engine/render/RenderBackend.h"
#include "engine/render/RenderContext.h"

namespace qe {

namespace {
// The enum value is the bit index, so DepthTest (1) gives 2 and ScissorTest (3) gives 8. The
// uint8_t masks have room for eight capabilities.
uint8_t capBit(Capability c) { return uint8_t(1u << unsigned(c)); }
}  // namespace

// The new backend may hold different state, so nothing recorded for the old one may suppress a
// call to it.
void RenderState::setBackend(RenderBackend* backend) {
  backend_ = backend;
  invalidate();
}

// Clears the known flags and leaves the values, so getters such as blendFactors() and viewport()
// still return what was last requested. The counters keep running too.
void RenderState::invalidate() {
  capsKnown_ = 0;
  cullFaceKnown_ = depthMaskKnown_ = blendKnown_ = programKnown_ = false;
  texturesKnown_ = 0;
  arrayKnown_ = elementKnown_ = targetKnown_ = viewportKnown_ = scissorKnown_ = attribMaskKnown_ = false;
  for (auto& a : attribs_) a.valid = false;
}

void RenderState::setCapability(Capability cap, bool enabled) {
  uint8_t bit = capBit(cap);
  // Both conditions are needed: after invalidate() an equal value must still go through, because
  // the device may no longer hold it.
  if ((capsKnown_ & bit) && bool(caps_ & bit) == enabled) return;
  capsKnown_ |= bit;
  caps_ = enabled ? uint8_t(caps_ | bit) : uint8_t(caps_ & ~bit);
  ++stateChanges_;
  if (backend_) backend_->setCapability(cap, enabled);
}

// Answers from the mirror without asking the device, and also when the bit is not known; before
// the first setCapability it is false.
bool RenderState::isEnabled(Capability cap) const { return (caps_ & capBit(cap)) != 0; }

void RenderState::setCullFace(Face face) {
  if (cullFaceKnown_ && cullFace_ == face) return;
  cullFaceKnown_ = true;
  cullFace_ = face;
  ++stateChanges_;
  if (backend_) backend_->setCullFace(face);
}

void RenderState::setDepthMask(bool write) {
  if (depthMaskKnown_ && depthMask_ == write) return;
  depthMaskKnown_ = true;
  depthMask_ = write;
  ++stateChanges_;
  if (backend_) backend_->setDepthMask(write);
}

void RenderState::setBlendFactors(BlendFunc func) {
  if (blendKnown_ && blend_ == func) return;
  blendKnown_ = true;
  blend_ = func;
  ++stateChanges_;
  if (backend_) backend_->setBlendFunc(func);
}

void RenderState::applyBlend(BlendFunc func) {
  // The factors are left as they were, so switching back to the same blending later costs one
  // change, the capability, and not two.
  if (func.isDisabled()) {
    setCapability(Capability::Blend, false);
    return;
  }
  setCapability(Capability::Blend, true);
  setBlendFactors(func);
}

void RenderState::useProgram(uint32_t program) {
  if (programKnown_ && program_ == program) return;
  programKnown_ = true;
  program_ = program;
  ++stateChanges_;
  if (backend_) backend_->useProgram(program);
}

void RenderState::bindTexture(int unit, uint32_t tex) {
  // An out-of-range unit is ignored; it would index past textures_ and shift outside the mask.
  if (unit < 0 || unit >= kTextureUnits) return;
  uint32_t bit = 1u << unsigned(unit);
  if ((texturesKnown_ & bit) && textures_[unit] == tex) return;
  texturesKnown_ |= bit;
  textures_[unit] = tex;
  ++stateChanges_;
  if (backend_) backend_->bindTexture(unit, tex);
}

void RenderState::bindBuffer(BufferTarget target, uint32_t buf) {
  // The references pick one of two independent flag and value pairs, so binding an index buffer
  // leaves the cached array buffer alone.
  bool& known = target == BufferTarget::Array ? arrayKnown_ : elementKnown_;
  uint32_t& cur = target == BufferTarget::Array ? arrayBuffer_ : elementBuffer_;
  if (known && cur == buf) return;
  known = true;
  cur = buf;
  ++stateChanges_;
  if (backend_) backend_->bindBuffer(target, buf);
}

uint32_t RenderState::boundBuffer(BufferTarget target) const {
  return target == BufferTarget::Array ? arrayBuffer_ : elementBuffer_;
}

void RenderState::bindRenderTarget(uint32_t target) {
  if (targetKnown_ && renderTarget_ == target) return;
  targetKnown_ = true;
  renderTarget_ = target;
  ++stateChanges_;
  if (backend_) backend_->bindRenderTarget(target);
}

void RenderState::setViewport(const Viewport& vp) {
  if (viewportKnown_ && viewport_ == vp) return;
  viewportKnown_ = true;
  viewport_ = vp;
  ++stateChanges_;
  if (backend_) backend_->setViewport(vp);
}

void RenderState::setScissor(const Viewport& box) {
  if (scissorKnown_ && scissor_ == box) return;
  scissorKnown_ = true;
  scissor_ = box;
  ++stateChanges_;
  if (backend_) backend_->setScissor(box.x, box.y, box.width, box.height);
}

void RenderState::setEnabledAttribs(uint32_t mask) {
  // With the mask unknown, each location is sent once. Otherwise only differences are: going from
  // 0b0011 to 0b0101 disables location 1, enables location 2 and counts two changes.
  uint32_t known = attribMaskKnown_ ? ~0u : 0u;
  for (int i = 0; i < kMaxAttribs; ++i) {
    uint32_t bit = 1u << unsigned(i);
    bool want = (mask & bit) != 0;
    if ((known & bit) && bool(attribMask_ & bit) == want) continue;
    ++stateChanges_;
    if (backend_) backend_->enableVertexAttrib(i, want);
  }
  attribMask_ = mask;
  attribMaskKnown_ = true;
}

// GL ties a pointer to the array buffer bound at the time of the call, so that buffer is part of
// the comparison: the same layout in another buffer is a change.
void RenderState::vertexAttribPointer(int location, int size, DataType type, bool normalized, int stride,
                                      size_t offset) {
  if (location < 0 || location >= kMaxAttribs) return;
  AttribPointer& a = attribs_[location];
  if (a.valid && a.buffer == arrayBuffer_ && a.size == size && a.type == type && a.normalized == normalized &&
      a.stride == stride && a.offset == offset)
    return;
  // The entry is valid only if the array binding is known. Otherwise the buffer recorded here may
  // not be the one GL used, and the next identical call has to go through.
  a = AttribPointer{arrayBuffer_, size, type, normalized, stride, offset, arrayKnown_};
  ++stateChanges_;
  if (backend_) backend_->vertexAttribPointer(location, size, type, normalized, stride, offset);
}

void RenderState::drawElements(Primitive prim, int count, IndexType type, size_t offset) {
  // An empty draw neither reaches the backend nor counts as a draw call.
  if (count <= 0) return;
  ++drawCalls_;
  if (backend_) backend_->drawElements(prim, count, type, offset);
}

void RenderState::drawArrays(Primitive prim, int first, int count) {
  if (count <= 0) return;
  ++drawCalls_;
  if (backend_) backend_->drawArrays(prim, first, count);
}

void RenderState::forgetBuffer(uint32_t buf) {
  // GL unbinds a deleted buffer, and its name may come back for a new one.
  if (arrayBuffer_ == buf) arrayKnown_ = false;
  if (elementBuffer_ == buf) elementKnown_ = false;
  // Pointers into the deleted buffer go as well, or a new buffer with the same name and layout
  // would be skipped as unchanged.
  for (auto& a : attribs_)
    if (a.buffer == buf) a.valid = false;
}

// The texture may sit on several units, so each unit is checked and loses just its own known bit.
void RenderState::forgetTexture(uint32_t tex) {
  for (int i = 0; i < kTextureUnits; ++i)
    if (textures_[i] == tex) texturesKnown_ &= ~(1u << unsigned(i));
}

void RenderState::forgetProgram(uint32_t program) {
  if (program_ == program) programKnown_ = false;
}

void RenderState::forgetRenderTarget(uint32_t target) {
  if (renderTarget_ == target) targetKnown_ = false;
}

namespace gl {
namespace {
// Looked up on each call, so these functions hold no pointer of their own; the first use creates
// the renderer.
RenderState& state() { return currentRenderState(); }
}  // namespace
void enableCullFace() { state().setCapability(Capability::CullFace, true); }
void disableCullFace() { state().setCapability(Capability::CullFace, false); }
void cullFace(Face face) { state().setCullFace(face); }
void enableDepthTest() { state().setCapability(Capability::DepthTest, true); }
void disableDepthTest() { state().setCapability(Capability::DepthTest, false); }
void depthMask(bool write) { state().setDepthMask(write); }
void blendFunc(BlendFactor src, BlendFactor dst) { state().setBlendFactors(BlendFunc{src, dst}); }
void enableBlend() { state().setCapability(Capability::Blend, true); }
void disableBlend() { state().setCapability(Capability::Blend, false); }
void useProgram(uint32_t program) { state().useProgram(program); }
void bindTexture2D(uint32_t tex, int unit) { state().bindTexture(unit, tex); }
void bindArrayBuffer(uint32_t buf) { state().bindBuffer(BufferTarget::Array, buf); }
void bindElementArrayBuffer(uint32_t buf) { state().bindBuffer(BufferTarget::ElementArray, buf); }
void drawElements(Primitive prim, int count, IndexType type, size_t offset) {
  state().drawElements(prim, count, type, offset);
}
void drawArrays(Primitive prim, int first, int count) { state().drawArrays(prim, first, count); }
bool isEnabled(Capability cap) { return state().isEnabled(cap); }
}  // namespace gl

}  // namespace qe
