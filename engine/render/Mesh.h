#pragma once
// An indexed mesh: interleaved vertices described by a list of attributes, and indices.
// Its GL buffer objects are made on first use and shared by every sprite showing it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/RenderTypes.h"

namespace qe {

enum class VertexAttribKind : uint8_t { Position, Normal, TexCoord, Color };

struct MeshVertexAttrib {
  VertexAttribKind kind = VertexAttribKind::Position;
  int size = 3;                    // components
  DataType type = DataType::Float; // component type
  int attribSizeBytes() const { return size * int(dataTypeSize(type)); }
  // The standard attribute name of the kind ("a_position", "a_normal", ...).
  const char* name() const;
  constexpr bool operator==(const MeshVertexAttrib&) const = default;
};

struct AABB {
  Vec3 min, max;
  bool empty = true;
  void add(Vec3 p);
};

class Mesh : public Ref {
 public:
  // Vertices as interleaved floats matching `attribs` (all Float); indices into them.
  // Null (and a log line) when the sizes do not fit together or an index is out of range.
  static Mesh* create(std::vector<float> vertices, std::vector<MeshVertexAttrib> attribs,
                      const std::vector<uint32_t>& indices, Primitive primitive = Primitive::Triangles);
  ~Mesh() override;
  bool init(std::vector<float> vertices, std::vector<MeshVertexAttrib> attribs,
            const std::vector<uint32_t>& indices, Primitive primitive);

  const std::vector<MeshVertexAttrib>& getMeshVertexAttribs() const { return attribs_; }
  int getMeshVertexAttribCount() const { return int(attribs_.size()); }
  const MeshVertexAttrib& getMeshVertexAttribute(int i) const { return attribs_[size_t(i)]; }
  // -1 when the mesh has no attribute of that kind; else its byte offset in a vertex.
  int getAttribOffset(VertexAttribKind kind) const;
  bool hasAttrib(VertexAttribKind kind) const { return getAttribOffset(kind) >= 0; }
  int getVertexSizeInBytes() const { return vertexSize_; }
  uint32_t getVertexCount() const { return vertexCount_; }

  // Buffer objects on the current backend (made on first call; 0 with no backend).
  uint32_t getVertexBuffer();
  uint32_t getIndexBuffer();
  Primitive getPrimitiveType() const { return primitive_; }
  int getIndexCount() const { return int(indexCount_); }
  IndexType getIndexFormat() const { return indexType_; }

  const std::vector<float>& getVertexData() const { return vertices_; }
  const std::vector<uint8_t>& getIndexData() const { return indexBytes_; }  // in getIndexFormat()
  const AABB& getAABB() const { return aabb_; }

 private:
  void ensureBuffers();
  void releaseBuffers();
  std::vector<float> vertices_;
  std::vector<MeshVertexAttrib> attribs_;
  std::vector<uint8_t> indexBytes_;
  uint32_t indexCount_ = 0, vertexCount_ = 0;
  IndexType indexType_ = IndexType::U16;
  Primitive primitive_ = Primitive::Triangles;
  int vertexSize_ = 0;
  AABB aabb_;
  uint32_t vbo_ = 0, ibo_ = 0;
  uint64_t backendSerial_ = 0;
};

}  // namespace qe
