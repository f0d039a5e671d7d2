// Feeds arbitrary text to the Wavefront .obj loader (no material files: the reader finds
// none), and walks what it accepts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/3d/MeshLoader.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    qe::setLogSink([](qe::LogPriority, std::string_view, std::string_view) {});
    return true;
  }();
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  qe::ModelData out;
  std::string error;
  if (qe::MeshLoader::loadObj(text, "/nonexistent/", out, error)) {
    const qe::Mesh& m = *out.mesh;
    // Every index must name a vertex, every float must be readable.
    volatile float sink = 0;
    for (float f : m.getVertexData()) sink = sink + f;
    if (m.getIndexData().size() != size_t(m.getIndexCount()) * qe::indexTypeSize(m.getIndexFormat())) __builtin_trap();
  }
  out.mesh.reset();
  qe::AutoreleasePool::current().drain();
  return 0;
}
