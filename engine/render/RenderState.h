#pragma once
// The one way anything above the backend changes GL state. RenderState mirrors the state
// the device holds and drops calls that would not change it, so a frame costs only the
// changes it really makes; it also counts draw calls. The qe::gl:: functions act on the
// renderer's RenderState: game code (for example a pass inside a CustomCommand) uses
// those and never includes a GL header.
#include <cstddef>
#include <cstdint>

#include "engine/render/RenderTypes.h"

namespace qe {

class RenderBackend;

class RenderState {
 public:
  static constexpr int kMaxAttribs = 16;
  static constexpr int kTextureUnits = 8;

  void setBackend(RenderBackend* backend);  // forgets every cached value
  RenderBackend* backend() const { return backend_; }
  // Forget the cache (after something outside us touched GL): the next call of each kind
  // goes through.
  void invalidate();

  void setCapability(Capability cap, bool enabled);
  bool isEnabled(Capability cap) const;
  void setCullFace(Face face);
  void setDepthMask(bool write);
  // The factors only, as glBlendFunc (blending itself is the Blend capability).
  void setBlendFactors(BlendFunc func);
  BlendFunc blendFactors() const { return blend_; }
  // What the renderer uses: {One, Zero} disables blending, anything else enables it with
  // those factors.
  void applyBlend(BlendFunc func);
  void useProgram(uint32_t program);
  uint32_t currentProgram() const { return program_; }
  void bindTexture(int unit, uint32_t tex);
  void bindBuffer(BufferTarget target, uint32_t buf);
  uint32_t boundBuffer(BufferTarget target) const;
  void bindRenderTarget(uint32_t target);
  uint32_t boundRenderTarget() const { return renderTarget_; }
  void setViewport(const Viewport& vp);
  const Viewport& viewport() const { return viewport_; }
  // The box (window pixels, origin bottom-left) the ScissorTest capability clips to.
  void setScissor(const Viewport& box);
  // Enables each location in `mask` (bit i = location i) and disables the others.
  void setEnabledAttribs(uint32_t mask);
  void vertexAttribPointer(int location, int size, DataType type, bool normalized, int stride, size_t offset);
  void drawElements(Primitive prim, int count, IndexType type, size_t offset);
  void drawArrays(Primitive prim, int first, int count);

  // Called when a resource is deleted: its name may be reused, so cached bindings of it
  // must not suppress the next bind.
  void forgetBuffer(uint32_t buf);
  void forgetTexture(uint32_t tex);
  void forgetProgram(uint32_t program);
  void forgetRenderTarget(uint32_t target);

  uint32_t drawCalls() const { return drawCalls_; }
  uint32_t stateChanges() const { return stateChanges_; }
  void resetCounters() { drawCalls_ = 0; stateChanges_ = 0; }

 private:
  struct AttribPointer {
    uint32_t buffer = 0; int size = 0; DataType type = DataType::Float; bool normalized = false;
    int stride = 0; size_t offset = 0; bool valid = false;
  };
  RenderBackend* backend_ = nullptr;
  uint8_t caps_ = 0, capsKnown_ = 0;
  Face cullFace_ = Face::Back; bool cullFaceKnown_ = false;
  bool depthMask_ = true, depthMaskKnown_ = false;
  BlendFunc blend_; bool blendKnown_ = false;
  uint32_t program_ = 0; bool programKnown_ = false;
  uint32_t textures_[kTextureUnits] = {}; uint32_t texturesKnown_ = 0;
  uint32_t arrayBuffer_ = 0, elementBuffer_ = 0; bool arrayKnown_ = false, elementKnown_ = false;
  uint32_t renderTarget_ = 0; bool targetKnown_ = false;
  Viewport viewport_; bool viewportKnown_ = false;
  Viewport scissor_; bool scissorKnown_ = false;
  uint32_t attribMask_ = 0; bool attribMaskKnown_ = false;
  AttribPointer attribs_[kMaxAttribs];
  uint32_t drawCalls_ = 0, stateChanges_ = 0;
};

// GL-style calls for game code, forwarded to the renderer's RenderState.
namespace gl {
void enableCullFace();
void disableCullFace();
void cullFace(Face face);
void enableDepthTest();
void disableDepthTest();
void depthMask(bool write);
void blendFunc(BlendFactor src, BlendFactor dst);  // factors only, like glBlendFunc
void enableBlend();
void disableBlend();
void useProgram(uint32_t program);
void bindTexture2D(uint32_t tex, int unit = 0);
void bindArrayBuffer(uint32_t buf);         // 0 unbinds
void bindElementArrayBuffer(uint32_t buf);  // 0 unbinds
void drawElements(Primitive prim, int count, IndexType type, size_t offset);
void drawArrays(Primitive prim, int first, int count);
bool isEnabled(Capability cap);
}  // namespace gl

}  // namespace qe
