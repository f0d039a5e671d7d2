#pragma once
// Executes on the OpenGL ES 2 context that is current on the calling thread: the offscreen
// EGL context below, or a context the host made current (an SDL window). Only the main
// thread may use it.
#include <map>
#include <memory>

#include "engine/render/RenderBackend.h"

namespace qe {

class GLES2Backend : public RenderBackend {
 public:
  GLES2Backend();
  ~GLES2Backend() override;
  const char* name() const override { return "gles2"; }

  // The framebuffer that handle 0 stands for: 0 for a window, the offscreen context's FBO.
  void setDefaultFramebuffer(uint32_t fbo) { defaultFramebuffer_ = fbo; }

  uint32_t createTexture(int width, int height, const uint8_t* rgba, TextureParams params) override;
  void updateTexture(uint32_t tex, int x, int y, int width, int height, const uint8_t* rgba) override;
  void setTextureParams(uint32_t tex, TextureParams params) override;
  void deleteTexture(uint32_t tex) override;
  uint32_t createBuffer(BufferTarget target, const void* data, size_t bytes, BufferUsage usage) override;
  void uploadBuffer(uint32_t buf, BufferTarget target, const void* data, size_t bytes, BufferUsage usage) override;
  void deleteBuffer(uint32_t buf) override;
  uint32_t createProgram(const std::string& vs, const std::string& fs, std::string& error) override;
  void deleteProgram(uint32_t program) override;
  int getUniformLocation(uint32_t program, const std::string& name) override;
  int getAttribLocation(uint32_t program, const std::string& name) override;
  uint32_t createRenderTarget(int width, int height, uint32_t& texture) override;
  void deleteRenderTarget(uint32_t target) override;
  void bindRenderTarget(uint32_t target) override;
  void setViewport(const Viewport& vp) override;
  void setScissor(int x, int y, int width, int height) override;
  void clear(Color4F colour, bool colourBuffer, bool depthBuffer) override;
  void setCapability(Capability cap, bool enabled) override;
  void setCullFace(Face face) override;
  void setDepthMask(bool write) override;
  void setBlendFunc(BlendFunc func) override;
  void useProgram(uint32_t program) override;
  void bindTexture(int unit, uint32_t tex) override;
  void bindBuffer(BufferTarget target, uint32_t buf) override;
  void setUniform(int location, UniformType type, const float* values) override;
  void setUniformInt(int location, int value) override;
  void enableVertexAttrib(int location, bool enabled) override;
  void vertexAttribPointer(int location, int size, DataType type, bool normalized, int stride,
                           size_t offset) override;
  void drawElements(Primitive prim, int count, IndexType type, size_t offset) override;
  void drawArrays(Primitive prim, int first, int count) override;
  bool readPixels(int x, int y, int width, int height, PixelBuffer& out) override;
  void finish() override;

 private:
  uint32_t defaultFramebuffer_ = 0;
  std::map<uint32_t, uint32_t> depthBuffers_;  // render target -> its depth renderbuffer
};

// A surfaceless Mesa EGL display with an ES 2 context and a framebuffer object of the
// given size (colour RGBA8 + depth 24). No X server needed. Make one, then hand
// makeBackend() to the renderer.
class EglOffscreenContext {
 public:
  // Null (with a log line saying why) when EGL or the surfaceless platform is unavailable.
  static std::unique_ptr<EglOffscreenContext> create(int width = 640, int height = 960);
  ~EglOffscreenContext();
  EglOffscreenContext(const EglOffscreenContext&) = delete;
  EglOffscreenContext& operator=(const EglOffscreenContext&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t framebuffer() const { return fbo_; }
  bool makeCurrent();
  // A GLES2 backend drawing into this context's framebuffer.
  std::unique_ptr<GLES2Backend> makeBackend() const;

 private:
  EglOffscreenContext() = default;
  bool init(int width, int height);

  void* display_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  uint32_t fbo_ = 0, colourRb_ = 0, depthRb_ = 0;
};

}  // namespace qe
