#pragma once
// The device behind the renderer. Two implementations: GLES2Backend executes on the GL
// context that is current (EGL offscreen or a host window), NullBackend records every call
// so tests can assert on what would have been drawn. Everything above this interface
// (renderer, programs, textures, meshes, the gl:: facade) is shared by both, so the null
// backend sees exactly the call stream GL would see.
//
// Handles are plain unsigned numbers (GL names on GL); 0 means "none".
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/RenderTypes.h"

namespace qe {

class RenderCommand;

struct TextureParams {
  bool linear = true;   // false: nearest-neighbour sampling (pixel art, tiles)
  bool repeat = false;  // false: clamp to edge (GLES2 needs this for non-power-of-two)
  constexpr bool operator==(const TextureParams&) const = default;
};

class RenderBackend {
 public:
  virtual ~RenderBackend();
  virtual const char* name() const = 0;

  // Serial number unique for the life of the process, so resources made on one backend are
  // never freed on another after a swap.
  uint64_t serial() const { return serial_; }

  // --- resources ---------------------------------------------------------------------
  // rgba may be null (contents undefined). Returns 0 on failure.
  virtual uint32_t createTexture(int width, int height, const uint8_t* rgba, TextureParams params) = 0;
  virtual void updateTexture(uint32_t tex, int x, int y, int width, int height, const uint8_t* rgba) = 0;
  virtual void setTextureParams(uint32_t tex, TextureParams params) = 0;
  virtual void deleteTexture(uint32_t tex) = 0;

  virtual uint32_t createBuffer(BufferTarget target, const void* data, size_t bytes, BufferUsage usage) = 0;
  // Replaces the whole contents (re-allocating when the size changes).
  virtual void uploadBuffer(uint32_t buf, BufferTarget target, const void* data, size_t bytes, BufferUsage usage) = 0;
  virtual void deleteBuffer(uint32_t buf) = 0;

  // Compiles and links; on failure returns 0 and fills `error` with the compiler's words.
  virtual uint32_t createProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                 std::string& error) = 0;
  virtual void deleteProgram(uint32_t program) = 0;
  virtual int getUniformLocation(uint32_t program, const std::string& name) = 0;  // -1 if absent
  virtual int getAttribLocation(uint32_t program, const std::string& name) = 0;   // -1 if absent

  // An offscreen colour target (RGBA8) with a depth buffer; `texture` receives its colour
  // texture, usable like any other. Returns the framebuffer handle, 0 on failure.
  virtual uint32_t createRenderTarget(int width, int height, uint32_t& texture) = 0;
  virtual void deleteRenderTarget(uint32_t target) = 0;
  // 0 binds the default target (the window, or the offscreen context's own framebuffer).
  virtual void bindRenderTarget(uint32_t target) = 0;

  // --- state (called only through the RenderState cache, never redundantly) --------------
  virtual void setViewport(const Viewport& vp) = 0;
  virtual void setScissor(int x, int y, int width, int height) = 0;
  virtual void clear(Color4F colour, bool colourBuffer, bool depthBuffer) = 0;
  virtual void setCapability(Capability cap, bool enabled) = 0;
  virtual void setCullFace(Face face) = 0;
  virtual void setDepthMask(bool write) = 0;
  virtual void setBlendFunc(BlendFunc func) = 0;
  virtual void useProgram(uint32_t program) = 0;
  virtual void bindTexture(int unit, uint32_t tex) = 0;
  virtual void bindBuffer(BufferTarget target, uint32_t buf) = 0;
  virtual void setUniform(int location, UniformType type, const float* values) = 0;
  virtual void setUniformInt(int location, int value) = 0;
  virtual void enableVertexAttrib(int location, bool enabled) = 0;
  // Offset into the bound array buffer.
  virtual void vertexAttribPointer(int location, int size, DataType type, bool normalized, int stride,
                                   size_t offset) = 0;

  // --- drawing -------------------------------------------------------------------------
  virtual void drawElements(Primitive prim, int count, IndexType type, size_t offset) = 0;
  virtual void drawArrays(Primitive prim, int first, int count) = 0;

  // Frame brackets and notifications; GL ignores the notifications, null records them.
  virtual void beginFrame() {}
  virtual void endFrame() {}
  virtual void commandExecuted(const RenderCommand& /*cmd*/) {}

  // Reads the bound target into `out` (rows top to bottom). False when the backend has no
  // pixels (null) or the read fails.
  virtual bool readPixels(int x, int y, int width, int height, PixelBuffer& out) = 0;
  // Waits until the device has finished every submitted command.
  virtual void finish() {}

 protected:
  RenderBackend();

 private:
  uint64_t serial_;
};

}  // namespace qe
