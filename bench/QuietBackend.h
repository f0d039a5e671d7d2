#pragma once
// The null renderer without its call log. The recording backend formats every call as text
// for the tests to read, which costs more than the frame it records; this one keeps the
// resources (the renderer asks for uniform locations and uploads vertex data) and drops the
// per-frame calls, so what a frame costs and allocates is the game's and the renderer's own.
#include "engine/render/NullBackend.h"

namespace bench {

class QuietBackend : public qe::NullBackend {
 public:
  void setViewport(const qe::Viewport&) override {}
  void setScissor(int, int, int, int) override {}
  void clear(qe::Color4F, bool, bool) override {}
  void setCapability(qe::Capability, bool) override {}
  void setCullFace(qe::Face) override {}
  void setDepthMask(bool) override {}
  void setBlendFunc(qe::BlendFunc) override {}
  void useProgram(uint32_t) override {}
  void bindTexture(int, uint32_t) override {}
  void bindBuffer(qe::BufferTarget, uint32_t) override {}
  void setUniform(int, qe::UniformType, const float*) override {}
  void setUniformInt(int, int) override {}
  void enableVertexAttrib(int, bool) override {}
  void vertexAttribPointer(int, int, qe::DataType, bool, int, size_t) override {}
  void drawElements(qe::Primitive, int, qe::IndexType, size_t) override {}
  void drawArrays(qe::Primitive, int, int) override {}
  void beginFrame() override {}
  void commandExecuted(const qe::RenderCommand&) override {}
};

}  // namespace bench
