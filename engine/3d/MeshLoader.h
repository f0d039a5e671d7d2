#pragma once
// Model files to meshes. Wavefront .obj (positions, texture coordinates, normals; flat
// normals are computed when the file has none; all groups merged into one mesh) and our
// binary .c3b (engine/formats/C3b.h). Loaded meshes are cached by full path, so every
// sprite of one model shares one mesh and one set of GL buffers.
#include <string>

#include "engine/base/Ref.h"

namespace qe {

class Mesh;

struct ModelData {
  RefPtr<Mesh> mesh;
  std::string texturePath;  // a texture the file names (the .obj material's map_Kd), or empty
};

class MeshLoader {
 public:
  // By extension (.obj or .c3b, any case). False and `error` set (the reason, with the place
  // in the file) when the data cannot be used; nothing is logged.
  static bool loadObj(const std::string& text, const std::string& mtlDir, ModelData& out, std::string& error);
  static bool loadC3b(const uint8_t* data, size_t size, ModelData& out, std::string& error);

  // Resolves through FileUtils and caches; null with a log line naming the file and the
  // reason on failure.
  static Mesh* loadModel(const std::string& path, std::string* texturePath = nullptr);
  static void purgeCache();
};

}  // namespace qe
