#pragma once
// What nodes submit to the renderer during a visit. Commands belong to the submitter (a
// node keeps its command as a member and re-initialises it every frame); the renderer
// only holds a pointer until render() has run, so the command and the data it points to
// must stay alive until then.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/RenderTypes.h"

namespace qe {

class Texture2D;
class ProgramState;
class Mesh;

// Where a frame's (or a render target's) queue stood when noted: see
// Renderer::foldOverSince.
struct RenderQueueMark {
  uint64_t pass = 0;  // which filling of which queue; 0 is none
  uint32_t index = 0;
};

class RenderCommand {
 public:
  enum class Type : uint8_t { Triangles, Mesh, Custom };
  virtual ~RenderCommand() = default;
  Type getType() const { return type_; }
  float getGlobalOrder() const { return globalOrder_; }
  void setGlobalOrder(float z) { globalOrder_ = z; }

 protected:
  explicit RenderCommand(Type t) : type_(t) {}
  Type type_;
  float globalOrder_ = 0;
};

// Textured (or plain coloured, with no texture) triangles in 2D. The renderer transforms
// the vertices by `modelView` on the CPU, so consecutive commands with the same texture,
// blend function and program state become one draw call.
class TrianglesCommand : public RenderCommand {
 public:
  struct Triangles {
    const V3F_C4B_T2F* verts = nullptr;
    uint32_t vertCount = 0;
    const uint16_t* indices = nullptr;  // into verts
    uint32_t indexCount = 0;
  };
  TrianglesCommand() : RenderCommand(Type::Triangles) {}
  // texture null: untextured (vertex colour only). programState null: the built-in
  // position-texture-colour program.
  void init(float globalOrder, Texture2D* texture, BlendFunc blend, const Triangles& triangles,
            const Mat4& modelView, ProgramState* programState = nullptr);
  // `count` quads in tl, bl, tr, br corner order (the indices are shared, built in).
  void initQuads(float globalOrder, Texture2D* texture, BlendFunc blend, const V3F_C4B_T2F_Quad* quads,
                 uint32_t count, const Mat4& modelView, ProgramState* programState = nullptr);

  Texture2D* getTexture() const { return texture_; }
  BlendFunc getBlendFunc() const { return blend_; }
  ProgramState* getProgramState() const { return programState_; }
  const Triangles& getTriangles() const { return triangles_; }
  const Mat4& getModelView() const { return modelView_; }
  // The triangles' texels meet design pixels one to one (no scale, no turn), as a tile
  // map's do. Where design pixels are also screen pixels the renderer snaps them to whole
  // pixels and samples the nearest texel: what bilinear filtering would show there, for
  // much less fill. Cleared by init.
  void setPixelAligned(bool aligned) { pixelAligned_ = aligned; }
  bool isPixelAligned() const { return pixelAligned_; }
  // The largest quad count initQuads accepts in one command.
  static constexpr uint32_t kMaxQuads = 16384;

 private:
  Texture2D* texture_ = nullptr;
  BlendFunc blend_;
  ProgramState* programState_ = nullptr;
  Triangles triangles_;
  Mat4 modelView_;
  bool pixelAligned_ = false;
};

// A mesh drawn with depth testing and back-face culling (by default), lit by the default
// 3D program's directional light unless a program state is given.
class MeshCommand : public RenderCommand {
 public:
  MeshCommand() : RenderCommand(Type::Mesh) {}
  // colour: the node's displayed colour and opacity (0..1). programState null: the
  // built-in lit program (unlit when the mesh has no normals).
  void init(float globalOrder, Mesh* mesh, Texture2D* texture, const Mat4& transform, Color4F colour,
            ProgramState* programState = nullptr);
  void setDepthTest(bool on) { depthTest_ = on; }
  void setDepthWrite(bool on) { depthWrite_ = on; }
  void setCullFace(bool on, Face face = Face::Back) { cull_ = on; cullFace_ = face; }
  // Default: no blending for opaque textures at full opacity, premultiplied alpha otherwise.
  void setBlendFunc(BlendFunc blend) { blend_ = blend; blendSet_ = true; }

  Mesh* getMesh() const { return mesh_; }
  Texture2D* getTexture() const { return texture_; }
  const Mat4& getTransform() const { return transform_; }
  Color4F getColor() const { return colour_; }
  ProgramState* getProgramState() const { return programState_; }
  bool isDepthTest() const { return depthTest_; }
  bool isDepthWrite() const { return depthWrite_; }
  bool isCullFace() const { return cull_; }
  Face getCullFace() const { return cullFace_; }
  BlendFunc getBlendFunc() const;

 private:
  Mesh* mesh_ = nullptr;
  Texture2D* texture_ = nullptr;
  Mat4 transform_;
  Color4F colour_;
  ProgramState* programState_ = nullptr;
  bool depthTest_ = true, depthWrite_ = true, cull_ = true, blendSet_ = false;
  Face cullFace_ = Face::Back;
  BlendFunc blend_;
};

// Runs a function at its place in the frame's order. The function may change GL state
// only through qe::gl:: (or a ProgramState); the renderer re-establishes its own state
// after it.
class CustomCommand : public RenderCommand {
 public:
  CustomCommand() : RenderCommand(Type::Custom) {}
  void init(float globalOrder) { globalOrder_ = globalOrder; }
  std::function<void()> func;
  // The function draws only through ProgramState::apply (or useFoldedProgram), blended
  // opaque, source-over or additive: a picture can be folded over it (see
  // Renderer::foldOverSince). Off by default.
  void setTakesFolds(bool on) { takesFolds_ = on; }
  bool takesFolds() const { return takesFolds_; }

 private:
  bool takesFolds_ = false;
};

}  // namespace qe
