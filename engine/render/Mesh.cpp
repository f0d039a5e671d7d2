/*
 * Checks interleaved float vertices and their indices, stores them in compact form, and uploads
 * them to the current backend when a buffer is first asked for. init has to succeed first, since
 * the offsets, index bytes and bounding box come from it. The CPU copies are kept afterwards, so
 * buffers can be made again when the backend's serial changes. Both buffer getters go through the
 * same check, and the destructor gives the buffers back only to the backend that made them.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderState.h"

namespace qe {

const char* MeshVertexAttrib::name() const {
  switch (kind) {
    case VertexAttribKind::Position: return "a_position";
    case VertexAttribKind::Normal: return "a_normal";
    case VertexAttribKind::TexCoord: return "a_texCoord";
    case VertexAttribKind::Color: return "a_color";
  }
  return "a_position";
}

void AABB::add(Vec3 p) {
  // The first point sets both corners, so the box never stretches to include whatever min and max
  // held before.
  if (empty) {
    min = max = p;
    empty = false;
    return;
  }
  min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
  max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

Mesh* Mesh::create(std::vector<float> vertices, std::vector<MeshVertexAttrib> attribs,
                   const std::vector<uint32_t>& indices, Primitive primitive) {
  return createWithInit<Mesh>(std::move(vertices), std::move(attribs), indices, primitive);
}

bool Mesh::init(std::vector<float> vertices, std::vector<MeshVertexAttrib> attribs,
                const std::vector<uint32_t>& indices, Primitive primitive) {
  int floats = 0;
  for (const auto& a : attribs) {
    if (a.type != DataType::Float || a.size < 1 || a.size > 4) {
      log(LogPriority::Error, "3d", "mesh: attribute %s must be 1 to 4 floats", a.name());
      return false;
    }
    floats += a.size;
  }
  // The empty and zero tests come first to keep the modulo from dividing by zero. With 8 floats
  // per vertex, 24 floats make 3 vertices and 25 are refused. No floats at all passes as 0
  // vertices, and then any index is refused below.
  if (attribs.empty() || floats == 0 || vertices.size() % size_t(floats) != 0) {
    log(LogPriority::Error, "3d", "mesh: %zu floats do not make whole vertices of %d", vertices.size(), floats);
    return false;
  }
  bool hasPosition = false;
  for (const auto& a : attribs)
    if (a.kind == VertexAttribKind::Position) hasPosition = a.size == 3;
  if (!hasPosition) {
    log(LogPriority::Error, "3d", "mesh: needs a 3-component position attribute");
    return false;
  }
  vertexCount_ = uint32_t(vertices.size() / size_t(floats));
  for (uint32_t i : indices)
    if (i >= vertexCount_) {
      log(LogPriority::Error, "3d", "mesh: index %u past the %u vertices", i, vertexCount_);
      return false;
    }
  vertices_ = std::move(vertices);
  attribs_ = std::move(attribs);
  vertexSize_ = floats * 4;
  primitive_ = primitive;
  indexCount_ = uint32_t(indices.size());
  // 16-bit indices whenever they fit: half the memory, and what every GLES2 device has.
  if (vertexCount_ <= 65536) {
    // The highest index for 65536 vertices is 65535, which is just what 16 bits can hold.
    indexType_ = IndexType::U16;
    indexBytes_.resize(indices.size() * 2);
    for (size_t i = 0; i < indices.size(); ++i) {
      uint16_t v = uint16_t(indices[i]);
      std::memcpy(&indexBytes_[i * 2], &v, 2);
    }
  } else {
    indexType_ = IndexType::U32;
    indexBytes_.resize(indices.size() * 4);
    std::memcpy(indexBytes_.data(), indices.data(), indexBytes_.size());
  }
  int pos = getAttribOffset(VertexAttribKind::Position);
  {
    // getAttribOffset answers in bytes, while vertices_ is indexed in floats: a position behind a
    // 2-float texture coordinate has offset 8, so off is 2.
    size_t stride = size_t(floats), off = size_t(pos) / 4;
    for (uint32_t v = 0; v < vertexCount_; ++v) {
      const float* p = &vertices_[v * stride + off];
      aabb_.add(Vec3(p[0], p[1], p[2]));
    }
  }
  return true;
}

Mesh::~Mesh() { releaseBuffers(); }

// Offsets follow from list order alone: position (3), normal (3), texture coordinate (2) gives 0,
// 12 and 24.
int Mesh::getAttribOffset(VertexAttribKind kind) const {
  int off = 0;
  for (const auto& a : attribs_) {
    if (a.kind == kind) return off;
    off += a.attribSizeBytes();
  }
  return -1;
}

void Mesh::ensureBuffers() {
  RenderBackend* b = currentBackend();
  if (!b) return;
  // A handle counts only together with the serial of its backend; a zero vbo_ makes the next call
  // try again.
  if (vbo_ && backendSerial_ == b->serial()) return;
  vbo_ = ibo_ = 0;  // made on a backend that is gone
  backendSerial_ = b->serial();
  vbo_ = b->createBuffer(BufferTarget::Array, vertices_.data(), vertices_.size() * sizeof(float), BufferUsage::Static);
  ibo_ = b->createBuffer(BufferTarget::ElementArray, indexBytes_.data(), indexBytes_.size(), BufferUsage::Static);
}

void Mesh::releaseBuffers() {
  RenderBackend* b = currentBackend();
  // Handles of another backend are just dropped, because the same number there may name a
  // different buffer.
  if (b && b->serial() == backendSerial_) {
    RenderState& st = currentRenderState();
    if (vbo_) {
      st.forgetBuffer(vbo_);
      b->deleteBuffer(vbo_);
    }
    if (ibo_) {
      st.forgetBuffer(ibo_);
      b->deleteBuffer(ibo_);
    }
  }
  vbo_ = ibo_ = 0;
}

uint32_t Mesh::getVertexBuffer() {
  ensureBuffers();
  return vbo_;
}

uint32_t Mesh::getIndexBuffer() {
  ensureBuffers();
  return ibo_;
}

}  // namespace qe
