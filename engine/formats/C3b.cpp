/*
 * Converts meshes between their in-memory form and the C3B byte layout. The parser walks the bytes
 * once with a bounds-checked cursor, fills the mesh as it goes and stops at the first broken rule
 * with a byte offset. The writer emits the same fields in the same order but checks nothing, so a
 * mesh built in memory should pass the validator before it is written. The parser and the
 * validator each spell out the rules and share only the limits and the component table, so a
 * changed rule has to be changed in both.
 */
#include "engine/formats/C3b.h"

#include <cmath>
#include <cstring>

namespace qe::formats {

namespace {

constexpr uint8_t kMagic[4] = {'C', '3', 'B', '\0'};
// The duplicate check is tighter than this limit: with four kinds, each allowed once, a valid mesh
// has at most four attributes.
constexpr size_t kMaxAttribs = 8;
constexpr uint32_t kMaxVertices = 65536;
constexpr size_t kMaxParts = 256;
constexpr size_t kMaxName = 255;

// Bounds-checked little-endian cursor: every read says whether it fitted.
class Reader {
 public:
  Reader(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  size_t pos() const { return p_; }
  // p_ never passes n_, so this cannot wrap. Reads compare their size with it rather than adding
  // to p_, which could overflow for a large n.
  size_t left() const { return n_ - p_; }
  bool u8(uint8_t& v) {
    if (left() < 1) return false;
    v = d_[p_++];
    return true;
  }
  bool u16(uint16_t& v) {
    if (left() < 2) return false;
    v = uint16_t(d_[p_] | (d_[p_ + 1] << 8));
    p_ += 2;
    return true;
  }
  // A failed read leaves both the cursor and the output untouched, so pos() still gives the start
  // of the field that did not fit.
  bool u32(uint32_t& v) {
    if (left() < 4) return false;
    v = uint32_t(d_[p_]) | (uint32_t(d_[p_ + 1]) << 8) | (uint32_t(d_[p_ + 2]) << 16) |
        (uint32_t(d_[p_ + 3]) << 24);
    p_ += 4;
    return true;
  }
  bool f32(float& v) {
    uint32_t bits;
    if (!u32(bits)) return false;
    // Copies the bit pattern; a cast would convert the integer's value, and reading through a
    // float pointer would break the aliasing rules.
    std::memcpy(&v, &bits, 4);
    return true;
  }
  bool bytes(std::string& s, size_t n) {
    if (left() < n) return false;
    s.assign(reinterpret_cast<const char*>(d_ + p_), n);
    p_ += n;
    return true;
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t p_ = 0;
};

void put16(std::vector<uint8_t>& o, uint16_t v) {
  // Low byte first, whatever the host's byte order: 0x1234 is written as 34 12.
  o.push_back(uint8_t(v));
  o.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(uint8_t(v >> (8 * i)));
}

uint8_t expectedComponents(AttribKind k) {
  switch (k) {
    case AttribKind::Position: return 3;
    case AttribKind::Normal: return 3;
    case AttribKind::TexCoord: return 2;
    case AttribKind::Colour: return 4;
  }
  // Reached only for a value outside the enum; both callers reject kinds above 3 before asking.
  return 0;
}

std::string at(size_t offset, const std::string& why) {
  return "byte " + std::to_string(offset) + ": " + why;
}

}  // namespace

uint32_t MeshData::floatsPerVertex() const {
  uint32_t n = 0;
  for (const auto& a : attribs) n += a.components;
  return n;
}

// Sums the components of the attributes that come before the wanted one. With position 3, normal 3
// and texture coordinate 2, the texture coordinate starts at float 6 of the vertex.
int MeshData::attribOffset(AttribKind kind) const {
  int off = 0;
  for (const auto& a : attribs) {
    if (a.kind == kind) return off;
    off += a.components;
  }
  return -1;
}

std::string validateMesh(const MeshData& m) {
  if (m.attribs.empty() || m.attribs.size() > kMaxAttribs) return "attribute count out of range";
  if (m.attribs[0].kind != AttribKind::Position) return "first attribute is not the position";
  bool seen[4] = {};
  for (const auto& a : m.attribs) {
    auto k = static_cast<unsigned>(a.kind);
    // Must come before seen[k] is used, since the array has just four entries and a cast can put
    // any byte in the enum.
    if (k > 3) return "unknown attribute kind " + std::to_string(k);
    if (seen[k]) return "attribute kind " + std::to_string(k) + " appears twice";
    seen[k] = true;
    if (a.components != expectedComponents(a.kind))
      return "attribute kind " + std::to_string(k) + " has " + std::to_string(a.components) +
             " components";
  }
  if (m.vertexCount == 0 || m.vertexCount > kMaxVertices) return "vertex count out of range";
  // Readers of the interleaved data rely on this equality: 24 vertices of 8 floats need exactly
  // 192 values.
  if (m.vertices.size() != size_t(m.vertexCount) * m.floatsPerVertex())
    return "vertex data size does not match the vertex count";
  for (float f : m.vertices)
    if (!std::isfinite(f)) return "vertex data holds a non-finite number";
  if (m.parts.empty() || m.parts.size() > kMaxParts) return "part count out of range";
  for (const auto& p : m.parts) {
    if (p.name.size() > kMaxName || p.texture.size() > kMaxName) return "part name too long";
    if (p.indices.size() < 3 || p.indices.size() % 3 != 0)
      return "part '" + p.name + "' index count is not a positive multiple of 3";
    for (uint16_t i : p.indices)
      if (i >= m.vertexCount) return "part '" + p.name + "' index out of range";
  }
  return {};
}

bool parseC3b(const uint8_t* data, size_t size, MeshData& out, std::string& error) {
  out = MeshData{};
  auto fail = [&](size_t off, const std::string& why) {
    // Drops whatever was parsed so far, so no half-filled mesh gets out. This also frees the part
    // that the loop further down refers to, so callers return at once; their message is already
    // built by then.
    out = MeshData{};
    error = at(off, why);
    return false;
  };
  // A null pointer with size 0 passes here and fails at the magic instead.
  if (data == nullptr && size != 0) return fail(0, "no data");
  Reader r(data, size);
  std::string magic;
  if (!r.bytes(magic, 4) || std::memcmp(magic.data(), kMagic, 4) != 0)
    return fail(0, "not a C3B file (bad magic)");
  uint16_t version = 0, flags = 0;
  if (!r.u16(version) || !r.u16(flags)) return fail(r.pos(), "truncated header");
  if (version != kC3bVersion) return fail(4, "unsupported version " + std::to_string(version));
  if (flags != 0) return fail(6, "unknown flags");

  uint8_t attribCount = 0;
  if (!r.u8(attribCount)) return fail(r.pos(), "truncated header");
  if (attribCount == 0 || attribCount > kMaxAttribs)
    return fail(8, "attribute count " + std::to_string(attribCount) + " out of range");
  bool seen[4] = {};
  for (unsigned i = 0; i < attribCount; ++i) {
    size_t off = r.pos();
    uint8_t kind = 0, comps = 0;
    if (!r.u8(kind) || !r.u8(comps)) return fail(off, "truncated attribute list");
    if (kind > 3) return fail(off, "unknown attribute kind " + std::to_string(kind));
    if (seen[kind]) return fail(off, "attribute kind " + std::to_string(kind) + " appears twice");
    seen[kind] = true;
    auto k = static_cast<AttribKind>(kind);
    if (comps != expectedComponents(k))
      return fail(off, "attribute kind " + std::to_string(kind) + " with " +
                           std::to_string(comps) + " components");
    // Position first means its offset within a vertex is always 0.
    if (i == 0 && k != AttribKind::Position) return fail(off, "first attribute is not the position");
    out.attribs.push_back({k, comps});
  }

  size_t off = r.pos();
  if (!r.u32(out.vertexCount)) return fail(off, "truncated vertex count");
  if (out.vertexCount == 0 || out.vertexCount > kMaxVertices)
    return fail(off, "vertex count " + std::to_string(out.vertexCount) + " out of range");
  // Check the size before allocating so a hostile count cannot make us reserve gigabytes.
  size_t floats = size_t(out.vertexCount) * out.floatsPerVertex();
  // Dividing rounds down, so a partial float counts as missing: 3 vertices of 8 floats need 96
  // bytes, and 95 / 4 gives 23, less than 24.
  if (r.left() / 4 < floats) return fail(r.pos(), "vertex data truncated");
  out.vertices.resize(floats);
  for (size_t i = 0; i < floats; ++i) {
    size_t foff = r.pos();
    // The result can be ignored because the check above proved that all the floats fit.
    r.f32(out.vertices[i]);
    if (!std::isfinite(out.vertices[i])) return fail(foff, "non-finite vertex component");
  }

  uint16_t partCount = 0;
  off = r.pos();
  if (!r.u16(partCount)) return fail(off, "truncated part count");
  if (partCount == 0 || partCount > kMaxParts)
    return fail(off, "part count " + std::to_string(partCount) + " out of range");
  out.parts.resize(partCount);
  for (auto& part : out.parts) {
    // Name and texture are stored alike, one after the other, so the order of this list is the
    // order in the file.
    for (std::string* s : {&part.name, &part.texture}) {
      uint16_t len = 0;
      off = r.pos();
      if (!r.u16(len)) return fail(off, "truncated part header");
      if (len > kMaxName) return fail(off, "part name length " + std::to_string(len) + " too long");
      if (!r.bytes(*s, len)) return fail(r.pos(), "part name truncated");
    }
    uint32_t indexCount = 0;
    off = r.pos();
    if (!r.u32(indexCount)) return fail(off, "truncated index count");
    // Zero is a multiple of 3, hence the separate lower bound: each part holds at least one
    // triangle.
    if (indexCount < 3 || indexCount % 3 != 0)
      return fail(off, "index count " + std::to_string(indexCount) + " is not a positive multiple of 3");
    // Also done before the resize, so the allocation is limited by the bytes really present. Six
    // indices need 12 bytes; with 11 left, 11 / 2 gives 5 and the file is refused.
    if (r.left() / 2 < indexCount) return fail(r.pos(), "index data truncated");
    part.indices.resize(indexCount);
    for (auto& idx : part.indices) {
      size_t ioff = r.pos();
      r.u16(idx);
      // With the full 65536 vertices every 16-bit index is in range; with 24 the highest allowed
      // is 23.
      if (idx >= out.vertexCount)
        return fail(ioff, "index " + std::to_string(idx) + " past the vertex count");
    }
  }
  // Leftover bytes are an error, so a file with anything appended is refused even though its mesh
  // was read completely.
  if (r.left() != 0) return fail(r.pos(), std::to_string(r.left()) + " trailing bytes");
  error.clear();
  return true;
}

// The narrowing casts below keep their values only within the validator's limits. A name of 65536
// bytes, for instance, would get length 0 followed by all its bytes, and everything after it would
// be misread.
std::vector<uint8_t> writeC3b(const MeshData& m) {
  // Built from the magic rather than inserted into a reserved vector: GCC 12 at -O2 reports
  // a false overflow for the insert.
  std::vector<uint8_t> o(kMagic, kMagic + 4);
  // Only a first estimate that leaves out the indices; the vector grows when the parts need more.
  o.reserve(16 + m.vertices.size() * 4 + 64);
  put16(o, kC3bVersion);
  // The flags field, which the parser accepts only as 0.
  put16(o, 0);
  o.push_back(uint8_t(m.attribs.size()));
  for (const auto& a : m.attribs) {
    o.push_back(static_cast<uint8_t>(a.kind));
    o.push_back(a.components);
  }
  put32(o, m.vertexCount);
  for (float f : m.vertices) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put32(o, bits);
  }
  put16(o, uint16_t(m.parts.size()));
  for (const auto& p : m.parts) {
    put16(o, uint16_t(p.name.size()));
    o.insert(o.end(), p.name.begin(), p.name.end());
    put16(o, uint16_t(p.texture.size()));
    o.insert(o.end(), p.texture.begin(), p.texture.end());
    put32(o, uint32_t(p.indices.size()));
    for (uint16_t i : p.indices) put16(o, i);
  }
  return o;
}

}  // namespace qe::formats
