// Feeds arbitrary bytes to the .c3b model loader and checks what it builds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/3d/MeshLoader.h"
#include "engine/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The initialiser of a static runs once per process, so only the first input installs the silent
  // sink.
  static bool quiet = [] {
    qe::setLogSink([](qe::LogPriority, std::string_view, std::string_view) {});
    return true;
  }();
  (void)quiet;
  qe::ModelData out;
  std::string error;
  if (qe::MeshLoader::loadC3b(data, size, out, error)) {
    const qe::Mesh& m = *out.mesh;
    const auto& idx = m.getIndexData();
    // The indices are raw bytes read in pairs: 6 bytes give i = 0, 2, 4, and an odd last byte is
    // skipped.
    for (size_t i = 0; i + 1 < idx.size(); i += 2) {
      uint16_t v;
      std::memcpy(&v, &idx[i], 2);
      if (v >= m.getVertexCount()) __builtin_trap();
    }
  }
  // Done after a refusal too, so nothing pooled piles up from input to input.
  out.mesh.reset();
  qe::AutoreleasePool::current().drain();
  return 0;
}
