#pragma once
// A backend that draws nothing and records everything: each call as one line of text
// (calls()), each draw with the state it ran under (draws()), each render command as it
// was executed (commands()). Textures, buffers and programs are kept in memory so their
// sizes, contents and declared uniforms can be checked. Records are cleared at the start
// of every frame unless history is kept.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace qe {

class NullBackend : public RenderBackend {
 public:
  // A draw call and the state in force when it ran.
  struct Draw {
    Primitive primitive = Primitive::Triangles;
    bool indexed = false;
    int count = 0;            // indices (indexed) or vertices
    int first = 0;            // drawArrays only
    IndexType indexType = IndexType::U16;
    size_t indexOffset = 0;   // bytes into the element buffer
    uint32_t program = 0;
    uint32_t texture = 0;     // bound on unit 0
    uint32_t arrayBuffer = 0, elementBuffer = 0, renderTarget = 0;
    bool blend = false, depthTest = false, cullFace = false, depthMask = true;
    Face cullMode = Face::Back;
    BlendFunc blendFunc;
  };
  // A render command as the renderer executed it.
  struct Command {
    int type = 0;             // RenderCommand::Type
    float globalOrder = 0;
    const RenderCommand* command = nullptr;  // valid only until the submitter reuses it
  };
  struct Texture { int width = 0, height = 0; TextureParams params; std::vector<uint8_t> rgba; };
  struct Buffer { BufferTarget target = BufferTarget::Array; std::vector<uint8_t> data; };
  struct Program {
    std::string vertexSource, fragmentSource;
    std::map<std::string, int> uniforms, attributes;
    std::map<int, std::vector<float>> uniformValues;  // last value set, by location
  };

  NullBackend();
  ~NullBackend() override;
  const char* name() const override { return "null"; }

  const std::vector<std::string>& calls() const { return calls_; }
  const std::vector<Draw>& draws() const { return draws_; }
  const std::vector<Command>& commands() const { return commands_; }
  void clearRecords();
  void setKeepHistory(bool keep) { keepHistory_ = keep; }
  // Off: textures keep their size and parameters but not their texels (Texture::rgba stays
  // empty), so a run that only needs the game's behaviour does not hold every picture.
  void setKeepTextureContents(bool keep) { keepTextureContents_ = keep; }
  // Number of recorded calls whose text starts with `prefix`.
  size_t countCalls(const std::string& prefix) const;

  const Texture* texture(uint32_t id) const;
  const Buffer* buffer(uint32_t id) const;
  const Program* program(uint32_t id) const;
  size_t liveTextureCount() const { return textures_.size(); }
  size_t liveBufferCount() const { return buffers_.size(); }

  // Current state, as GL would hold it.
  bool isEnabled(Capability cap) const { return caps_.count(cap) > 0; }
  Face cullFace() const { return cullFace_; }
  BlendFunc blendFunc() const { return blend_; }
  uint32_t boundBuffer(BufferTarget t) const { return t == BufferTarget::Array ? arrayBuffer_ : elementBuffer_; }
  uint32_t currentProgram() const { return program_; }

  // The next createProgram fails with this message (once), to exercise error paths.
  void failNextProgram(std::string message) { failProgram_ = std::move(message); }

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
  void beginFrame() override;
  void commandExecuted(const RenderCommand& cmd) override;
  bool readPixels(int x, int y, int width, int height, PixelBuffer& out) override;

 private:
  void record(std::string line);
  Draw currentDraw() const;

  std::vector<std::string> calls_;
  std::vector<Draw> draws_;
  std::vector<Command> commands_;
  bool keepHistory_ = false;
  bool keepTextureContents_ = true;
  std::string failProgram_;

  uint32_t nextId_ = 1;
  std::map<uint32_t, Texture> textures_;
  std::map<uint32_t, Buffer> buffers_;
  std::map<uint32_t, Program> programs_;
  std::map<uint32_t, uint32_t> targets_;  // framebuffer -> colour texture

  std::set<Capability> caps_;
  Face cullFace_ = Face::Back;
  BlendFunc blend_;
  bool depthMask_ = true;
  uint32_t program_ = 0, arrayBuffer_ = 0, elementBuffer_ = 0, target_ = 0;
  uint32_t boundTextures_[8] = {};
};

}  // namespace qe
