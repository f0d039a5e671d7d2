/*
 * Fills in the commands that nodes hand to the renderer. The init methods store plain pointers and
 * values, so vertices and indices are neither copied nor retained here. Quads take the same path
 * as free triangles: initQuads lays a shared index list over the caller's vertices and ends in
 * init. A mesh command works out its blend function when asked, unless one was set explicitly.
 */
#include "engine/render/RenderCommand.h"

#include "engine/render/Texture2D.h"

namespace qe {

void TrianglesCommand::init(float globalOrder, Texture2D* texture, BlendFunc blend, const Triangles& triangles,
                            const Mat4& modelView, ProgramState* programState) {
  globalOrder_ = globalOrder;
  texture_ = texture;
  blend_ = blend;
  triangles_ = triangles;
  modelView_ = modelView;
  programState_ = programState;
  // A reused command loses its alignment here, so setPixelAligned has to follow init each time.
  pixelAligned_ = false;
}

namespace {
// tl, bl, tr / tr, bl, br for every quad, built once.
const uint16_t* sharedQuadIndices() {
  // Quad 1 starts at vertex 4 and gets 4, 5, 6, 6, 5, 7. The last of the 16384 quads ends at index
  // 65535, the largest a uint16_t can hold.
  static const std::vector<uint16_t> indices = [] {
    std::vector<uint16_t> v(size_t(TrianglesCommand::kMaxQuads) * 6);
    for (uint32_t q = 0; q < TrianglesCommand::kMaxQuads; ++q) {
      uint16_t b = uint16_t(q * 4);
      uint16_t* o = &v[size_t(q) * 6];
      o[0] = b; o[1] = uint16_t(b + 1); o[2] = uint16_t(b + 2);
      o[3] = uint16_t(b + 2); o[4] = uint16_t(b + 1); o[5] = uint16_t(b + 3);
    }
    return v;
  }();
  return indices.data();
}
}  // namespace

void TrianglesCommand::initQuads(float globalOrder, Texture2D* texture, BlendFunc blend, const V3F_C4B_T2F_Quad* quads,
                                 uint32_t count, const Mat4& modelView, ProgramState* programState) {
  // Quads beyond the limit are dropped without notice, so a longer run has to be split by the
  // caller.
  if (count > kMaxQuads) count = kMaxQuads;
  Triangles t;
  // Reads each quad as four consecutive vertices, in the corner order the shared indices expect.
  t.verts = reinterpret_cast<const V3F_C4B_T2F*>(quads);
  t.vertCount = count * 4;
  t.indices = sharedQuadIndices();
  t.indexCount = count * 6;
  init(globalOrder, texture, blend, t, modelView, programState);
}

void MeshCommand::init(float globalOrder, Mesh* mesh, Texture2D* texture, const Mat4& transform, Color4F colour,
                       ProgramState* programState) {
  globalOrder_ = globalOrder;
  mesh_ = mesh;
  texture_ = texture;
  transform_ = transform;
  colour_ = colour;
  // Depth, culling and blend settings are not reset, so they carry over when the command is
  // initialised again.
  programState_ = programState;
}

BlendFunc MeshCommand::getBlendFunc() const {
  if (blendSet_) return blend_;
  // Evaluated at call time, so the texture must still be alive. An alpha of 0.5 over a texture
  // without alpha is not opaque and yields ALPHA_PREMULTIPLIED.
  bool opaque = colour_.a >= 1.0f && (!texture_ || !texture_->hasAlpha());
  if (opaque) return BlendFunc::DISABLE;
  return (!texture_ || texture_->hasPremultipliedAlpha() || !texture_->hasAlpha()) ? BlendFunc::ALPHA_PREMULTIPLIED
                                                                                    : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

}  // namespace qe
