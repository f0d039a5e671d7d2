/*
 * Turns Wavefront OBJ text and .c3b bytes into a single triangle Mesh plus the name of at most one
 * texture. loadModel resolves the path, answers from the cache when it can and otherwise picks a
 * loader by extension; only a success is cached. OBJ text is parsed and checked by readObj, then
 * ObjMeshBuilder merges equal corners into indexed vertices. Both loaders emit interleaved floats
 * as position, normal, texture coordinate, with colour appended when a .c3b file carries it. They
 * report failure through error and leave the logging to loadModel.
 */
#include "engine/3d/MeshLoader.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <unordered_map>

#include "engine/render/Mesh.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/formats/C3b.h"

namespace qe {

namespace {

constexpr const char* kTag = "3d";

// Eight floats a vertex. The order must match what vertexFor and loadC3b append, and the total
// must match the 8 by which vertexFor numbers its vertices.
const std::vector<MeshVertexAttrib> kPosNormalUv = {
    {VertexAttribKind::Position, 3, DataType::Float},
    {VertexAttribKind::Normal, 3, DataType::Float},
    {VertexAttribKind::TexCoord, 2, DataType::Float},
};

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A NaN length fails the comparison and an infinite one fails isfinite, so zero-area faces and
// overflowed sums get the fallback instead of spreading bad values.
Vec3 normalizeOr(Vec3 v, Vec3 fallback) {
  float l = v.length();
  return (l > 1e-12f && std::isfinite(l)) ? v * (1.0f / l) : fallback;
}

bool allFinite(const std::vector<float>& v) {
  return std::all_of(v.begin(), v.end(), [](float f) { return std::isfinite(f); });
}

// Materials come through FileUtils, next to the .obj; a missing one is not an error.
class MtlReader : public tinyobj::MaterialReader {
 public:
  // The directory is put in front of the material file's name as it is, so it must be empty or end
  // in a separator.
  explicit MtlReader(std::string dir) : dir_(std::move(dir)) {}
  bool operator()(const std::string& matId, std::vector<tinyobj::material_t>* materials,
                  std::map<std::string, int>* matMap, std::string* warn, std::string* err) override {
    std::string text;
    if (!FileUtils::getInstance()->readFile(dir_ + matId, text)) {
      // readObj does not pass warnings on, so a missing material file costs only the texture name:
      // the material list stays empty and the geometry still loads.
      if (warn) *warn += "material file " + matId + " not found\n";
      return true;
    }
    std::istringstream in(text);
    tinyobj::LoadMtl(matMap, materials, &in, warn, err);
    return true;
  }

 private:
  std::string dir_;
};

// t is -1 for a corner without a texture coordinate. The extra -1 in n keeps face 0 (n = -1) apart
// from normal index 0; face 5 gets -6. With the face in the key, flat corners can be shared inside
// a face but not between faces.
struct CornerKey {
  int v, t, n;  // n < 0: flat normal of face -n - 1
  bool operator==(const CornerKey&) const = default;
};
struct CornerHash {
  size_t operator()(const CornerKey& k) const {
    // The cast to uint32_t keeps a negative index from being sign-extended into the upper half of
    // a 64-bit size_t.
    return (size_t(uint32_t(k.v)) * 73856093u) ^ (size_t(uint32_t(k.t)) * 19349663u) ^ (size_t(uint32_t(k.n)) * 83492791u);
  }
};

// ASCII only: tolower follows the locale, and Turkish keeps 'I' as it is.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// Keyed by resolved path. There is no lock, so calls that load or purge must not overlap on
// different threads.
std::map<std::string, ModelData>& modelCache() {
  static auto* cache = new std::map<std::string, ModelData>();  // meshes outlive every sprite
  return *cache;
}

}  // namespace

namespace {

struct ObjFile {
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
};

bool readObj(const std::string& text, const std::string& mtlDir, ObjFile& obj, std::string& error) {
  std::string warn, err;
  std::istringstream in(text);
  MtlReader mtl(mtlDir);
  // The last two arguments ask for polygons to be triangulated and for missing vertex colours not
  // to be filled in; colours are not used here.
  if (!tinyobj::LoadObj(&obj.attrib, &obj.shapes, &obj.materials, &warn, &err, &in, &mtl, true, false)) {
    while (!err.empty() && err.back() == '\n') err.pop_back();
    // The trailing newlines are gone by now, so the reason fits on one log line.
    error = err.empty() ? "not a Wavefront OBJ file" : err;
    return false;
  }
  // Checked once for the whole file, because vertexFor copies positions and texture coordinates
  // without looking at them again.
  if (!allFinite(obj.attrib.vertices) || !allFinite(obj.attrib.normals) || !allFinite(obj.attrib.texcoords)) {
    error = "a coordinate is not a finite number";
    return false;
  }
  return true;
}

// Builds one vertex per distinct corner (position, texture coordinate, normal) and the
// triangles over them, face by face.
class ObjMeshBuilder {
 public:
  explicit ObjMeshBuilder(const tinyobj::attrib_t& attrib)
      : a_(attrib),
        nv_(int(attrib.vertices.size() / 3)),
        nn_(int(attrib.normals.size() / 3)),
        nt_(int(attrib.texcoords.size() / 2)) {}

  bool addShapes(const std::vector<tinyobj::shape_t>& shapes, std::string& error) {
    // Runs on across shapes instead of restarting, since it is part of the key for flat corners:
    // restarting would merge corners of unrelated faces that share a position.
    int faceId = 0;
    for (const auto& shape : shapes) {
      const auto& idx = shape.mesh.indices;
      size_t at = 0;
      for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f, ++faceId) {
        size_t n = shape.mesh.num_face_vertices[f];
        if (at + n > idx.size()) {
          error = "face " + std::to_string(faceId + 1) + " runs past the index list";
          return false;
        }
        const tinyobj::index_t* c = &idx[at];
        // Advanced before the skip below, so that a point or line still uses up its corners and
        // the next face starts at the right index.
        at += n;
        if (n < 3) continue;  // points and lines are not drawn
        if (!cornersExist(c, n)) {
          error = "face " + std::to_string(faceId + 1) + " refers to a vertex, normal or texture coordinate that "
                  "does not exist";
          return false;
        }
        addFace(c, n, faceId);
      }
    }
    return true;
  }

  std::vector<float>& vertices() { return verts_; }
  const std::vector<uint32_t>& indices() const { return indices_; }

 private:
  // Position is required, while -1 for a normal or texture coordinate means absent and passes. pos
  // and vertexFor index the arrays unchecked and rely on this.
  bool cornersExist(const tinyobj::index_t* c, size_t n) const {
    for (size_t k = 0; k < n; ++k) {
      if (c[k].vertex_index < 0 || c[k].vertex_index >= nv_ || c[k].normal_index >= nn_ ||
          c[k].texcoord_index >= nt_ || c[k].normal_index < -1 || c[k].texcoord_index < -1)
        return false;
    }
    return true;
  }

  Vec3 pos(int v) const {
    return Vec3(a_.vertices[size_t(v) * 3], a_.vertices[size_t(v) * 3 + 1], a_.vertices[size_t(v) * 3 + 2]);
  }

  void addFace(const tinyobj::index_t* c, size_t n, int faceId) {
    bool faceHasNormals = true;
    // One corner without a normal makes the whole face flat, so a face never mixes file normals
    // with a computed one.
    for (size_t k = 0; k < n; ++k) faceHasNormals = faceHasNormals && c[k].normal_index >= 0;
    Vec3 flat;
    if (!faceHasNormals) {
      Vec3 p0 = pos(c[0].vertex_index);
      flat = normalizeOr(cross(pos(c[1].vertex_index) - p0, pos(c[2].vertex_index) - p0), Vec3(0, 0, 1));
    }
    uint32_t corner[3];
    // A fan over the polygon (tinyobjloader has already split what it could).
    for (size_t k = 0; k < n; ++k) {
      CornerKey key{c[k].vertex_index, c[k].texcoord_index, faceHasNormals ? c[k].normal_index : -faceId - 1};
      uint32_t index = vertexFor(key, faceHasNormals, flat);
      if (k < 2) {
        corner[k] = index;
      } else {
        // corner[0] stays fixed and corner[1] trails one behind: corners 0 1 2 3 give the
        // triangles 0 1 2 and 0 2 3, both with the winding of the polygon.
        corner[2] = index;
        indices_.insert(indices_.end(), {corner[0], corner[1], corner[2]});
        corner[1] = corner[2];
      }
    }
  }

  uint32_t vertexFor(const CornerKey& key, bool faceHasNormals, Vec3 flat) {
    // The new index is the count of vertices so far, so it must be taken before the floats are
    // appended: with 24 floats stored, the next vertex is 3.
    auto [it, fresh] = seen_.emplace(key, uint32_t(verts_.size() / 8));
    if (!fresh) return it->second;
    Vec3 p = pos(key.v);
    Vec3 nrm = faceHasNormals ? normalizeOr(Vec3(a_.normals[size_t(key.n) * 3], a_.normals[size_t(key.n) * 3 + 1],
                                                 a_.normals[size_t(key.n) * 3 + 2]),
                                            Vec3(0, 0, 1))
                              : flat;
    // A corner without a texture coordinate keeps 0, 0 here and is stored as 0, 1 after the flip
    // below.
    float u = 0, v = 0;
    if (key.t >= 0) {
      u = a_.texcoords[size_t(key.t) * 2];
      v = a_.texcoords[size_t(key.t) * 2 + 1];
    }
    // OBJ puts v = 0 at the bottom of the image; our textures start at the top row.
    verts_.insert(verts_.end(), {p.x, p.y, p.z, nrm.x, nrm.y, nrm.z, u, 1.0f - v});
    return it->second;
  }

  // Held by reference, so the parsed file must outlive the builder.
  const tinyobj::attrib_t& a_;
  const int nv_, nn_, nt_;
  std::vector<float> verts_;
  std::vector<uint32_t> indices_;
  std::unordered_map<CornerKey, uint32_t, CornerHash> seen_;
};

}  // namespace

bool MeshLoader::loadObj(const std::string& text, const std::string& mtlDir, ModelData& out, std::string& error) {
  ObjFile obj;
  if (!readObj(text, mtlDir, obj, error)) return false;
  ObjMeshBuilder builder(obj.attrib);
  if (!builder.addShapes(obj.shapes, error)) return false;
  // Reached by a file that parses but holds only vertices, points or lines.
  if (builder.indices().empty()) {
    error = "no faces";
    return false;
  }
  // The vertices are moved out, so the builder must not be asked for more after this.
  Mesh* mesh = Mesh::create(std::move(builder.vertices()), kPosNormalUv, builder.indices(), Primitive::Triangles);
  if (!mesh) {
    error = "the mesh could not be built";
    return false;
  }
  out.mesh = mesh;
  out.texturePath.clear();
  // One mesh carries one texture, so the first material with a diffuse picture wins. With mtlDir
  // "models/" and "ship.png" the result is "models/ship.png".
  for (const auto& m : obj.materials)
    if (!m.diffuse_texname.empty()) {
      out.texturePath = mtlDir + m.diffuse_texname;
      break;
    }
  return true;
}

bool MeshLoader::loadC3b(const uint8_t* data, size_t size, ModelData& out, std::string& error) {
  formats::MeshData md;
  if (!formats::parseC3b(data, size, md, error)) return false;
  // The stride of the source vertices in floats. The offsets below count floats from the start of
  // a vertex, and a negative one means the attribute is absent.
  const uint32_t fpv = md.floatsPerVertex();
  const int posOff = md.attribOffset(formats::AttribKind::Position);
  const int nrmOff = md.attribOffset(formats::AttribKind::Normal);
  const int uvOff = md.attribOffset(formats::AttribKind::TexCoord);
  const int colOff = md.attribOffset(formats::AttribKind::Colour);

  std::vector<uint32_t> indices;
  // The parts index one shared vertex array, so their lists can be joined without rebasing.
  for (const auto& part : md.parts) indices.insert(indices.end(), part.indices.begin(), part.indices.end());
  if (indices.empty() || posOff < 0) {
    error = "no triangles";
    return false;
  }

  // Files without normals get smooth ones (area-weighted over the faces around a
  // vertex), so lighting and the outline pass always have them.
  std::vector<Vec3> normals;
  auto pos = [&](uint32_t v) {
    const float* p = &md.vertices[size_t(v) * fpv + size_t(posOff)];
    return Vec3(p[0], p[1], p[2]);
  };
  if (nrmOff < 0) {
    normals.assign(md.vertexCount, Vec3());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
      Vec3 n = cross(pos(indices[i + 1]) - pos(indices[i]), pos(indices[i + 2]) - pos(indices[i]));
      // The cross product is added unnormalised: its length is twice the triangle's area, which is
      // what gives larger faces more weight.
      for (int k = 0; k < 3; ++k) normals[indices[i + size_t(k)]] += n;
    }
  }
  std::vector<MeshVertexAttrib> attribs = kPosNormalUv;
  // Colour goes last, matching the order in which the loop below appends it, and raises the vertex
  // from 8 floats to 12.
  if (colOff >= 0) attribs.push_back({VertexAttribKind::Color, 4, DataType::Float});
  const size_t outFloats = colOff >= 0 ? 12 : 8;
  std::vector<float> verts;
  verts.reserve(size_t(md.vertexCount) * outFloats);
  for (uint32_t v = 0; v < md.vertexCount; ++v) {
    const float* src = &md.vertices[size_t(v) * fpv];
    Vec3 p = pos(v);
    Vec3 n = nrmOff >= 0 ? normalizeOr(Vec3(src[nrmOff], src[nrmOff + 1], src[nrmOff + 2]), Vec3(0, 0, 1))
                         : normalizeOr(normals[v], Vec3(0, 0, 1));
    float u = uvOff >= 0 ? src[uvOff] : 0, t = uvOff >= 0 ? src[uvOff + 1] : 0;
    verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z, u, 1.0f - t});
    if (colOff >= 0) verts.insert(verts.end(), {src[colOff], src[colOff + 1], src[colOff + 2], src[colOff + 3]});
  }
  Mesh* mesh = Mesh::create(std::move(verts), std::move(attribs), indices, Primitive::Triangles);
  if (!mesh) {
    error = "the mesh could not be built";
    return false;
  }
  out.mesh = mesh;
  out.texturePath.clear();
  for (const auto& part : md.parts)
    if (!part.texture.empty()) {
      out.texturePath = part.texture;
      break;
    }
  return true;
}

// The pointer returned is borrowed from the cache. A caller that keeps it across purgeCache needs
// a reference of its own.
Mesh* MeshLoader::loadModel(const std::string& path, std::string* texturePath) {
  FileUtils* fu = FileUtils::getInstance();
  std::string full = fu->fullPathForFilename(path);
  if (full.empty()) {
    log(LogPriority::Error, kTag, "model %s: file not found", path.c_str());
    return nullptr;
  }
  auto& cache = modelCache();
  auto hit = cache.find(full);
  if (hit != cache.end()) {
    if (texturePath) *texturePath = hit->second.texturePath;
    return hit->second.mesh.get();
  }
  // Without a dot the start is full.size(), which gives an empty extension and so the unknown
  // format error.
  std::string ext = lower(full.substr(full.find_last_of('.') == std::string::npos ? full.size() : full.find_last_of('.')));
  ModelData data;
  std::string error;
  bool ok = false;
  if (ext == ".obj") {
    std::string text;
    // The directory comes from the path as requested, not the resolved one, so material and
    // texture names stay relative to what the caller asked for.
    ok = fu->readFile(full, text, &error) && loadObj(text, FileUtils::directoryOf(path), data, error);
  } else if (ext == ".c3b") {
    std::vector<uint8_t> bytes = fu->getDataFromFile(full, &error);
    ok = error.empty() && loadC3b(bytes.data(), bytes.size(), data, error);
  } else {
    error = "unknown model format (expected .obj or .c3b)";
  }
  if (!ok) {
    log(LogPriority::Error, kTag, "model %s: %s", path.c_str(), error.c_str());
    return nullptr;
  }
  // Failures return before this, so a model that could not be read is tried again on the next
  // call.
  cache[full] = data;
  if (texturePath) *texturePath = data.texturePath;
  return data.mesh.get();
}

void MeshLoader::purgeCache() { modelCache().clear(); }

}  // namespace qe
