// Feeds arbitrary bytes to the TMX reader; the first byte picks whether an external
// tileset request gets a (fuzzed) answer, so the .tsx path is explored too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/2d/TMXParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool answer = data[0] & 1;
  auto r = qe::parseTMX(text, "fuzz.tmx", [&](const std::string&) -> std::optional<std::string> {
    if (!answer) return std::nullopt;
    return text;
  });
  if (r.map) {
    for (const auto& ts : r.map->tilesets)
      for (const auto& layer : r.map->layers)
        for (uint32_t gid : layer.gids) (void)ts.rectForGid(gid);
  }
  return 0;
}
