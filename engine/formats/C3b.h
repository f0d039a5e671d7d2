#pragma once
// C3B: our compact binary mesh format. The asset generator writes it, the engine's 3D model
// loader reads it; both go through this one header so they cannot drift apart.
//
// All numbers little-endian. Layout:
//
//   offset  size  field
//   0       4     magic "C3B\0"
//   4       2     version (u16, currently 1)
//   6       2     flags (u16, must be 0)
//   8       1     attribute count A (u8, 1..8)
//   9       2*A   per attribute: kind (u8, see AttribKind), component count (u8, 1..4)
//           4     vertex count V (u32, 1..65536: indices are 16-bit)
//           4*V*S vertex data: V interleaved vertices of S floats (S = sum of component
//                 counts, in attribute order), IEEE-754 binary32, all finite
//           2     part count P (u16, 1..256)
//           per part:
//             2   name length (u16, <= 255) followed by that many bytes (UTF-8, may be empty)
//             2   texture name length (u16, <= 255) followed by the bytes (may be empty:
//                 the caller sets the texture)
//             4   index count I (u32, a multiple of 3, >= 3)
//             2*I indices (u16, each < V), triangles, counter-clockwise front faces
//   The file ends exactly after the last part.
//
// Rules a valid file also meets: the first attribute is a 3-component position; no kind
// appears twice. Normals have 3 components, texture coordinates 2 (v = 0 at the bottom of
// the image, as in .obj), colours 4 (0..1).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qe::formats {

enum class AttribKind : uint8_t { Position = 0, Normal = 1, TexCoord = 2, Colour = 3 };

struct VertexAttrib {
  AttribKind kind = AttribKind::Position;
  uint8_t components = 3;
  bool operator==(const VertexAttrib&) const = default;
};

struct MeshPart {
  std::string name;
  std::string texture;
  std::vector<uint16_t> indices;
  bool operator==(const MeshPart&) const = default;
};

struct MeshData {
  std::vector<VertexAttrib> attribs;
  uint32_t vertexCount = 0;
  std::vector<float> vertices;  // vertexCount * floatsPerVertex(), interleaved
  std::vector<MeshPart> parts;

  // Floats per vertex: the sum of the attributes' component counts.
  uint32_t floatsPerVertex() const;
  // Offset in floats of an attribute kind inside one vertex, or -1 when the mesh has none.
  int attribOffset(AttribKind kind) const;
  bool operator==(const MeshData&) const = default;
};

constexpr uint16_t kC3bVersion = 1;

// Parses a whole file image. On failure returns false, leaves `out` empty and says in
// `error` where (byte offset) and why. Never reads outside [data, data + size).
bool parseC3b(const uint8_t* data, size_t size, MeshData& out, std::string& error);

// Serialises a mesh; the mesh must be valid (the same rules the parser checks).
std::vector<uint8_t> writeC3b(const MeshData& mesh);

// Checks the rules above on an in-memory mesh; empty string when valid.
std::string validateMesh(const MeshData& mesh);

}  // namespace qe::formats
