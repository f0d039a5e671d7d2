// Feeds arbitrary bytes to the property-list reader and reads every value it accepts the
// lenient ways the particle and layout code do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/PlistReader.h"

namespace {
size_t walk(const qe::Value& v, int depth) {
  size_t n = 1;
  (void)v.asBool();
  (void)v.asInt();
  (void)v.asFloat();
  (void)v.asString();
  for (const qe::Value& c : v.asValueVector()) n += walk(c, depth + 1);
  for (const auto& [k, c] : v.asValueMap()) {
    if (qe::valueAt(v.asValueMap(), k) != c) std::abort();  // a key finds what it holds
    n += walk(c, depth + 1);
  }
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view xml(reinterpret_cast<const char*>(data), size);
  qe::Value v;
  std::string error;
  if (qe::PlistReader::parse(xml, "fuzz.plist", v, error)) {
    walk(v, 0);
    qe::Value copy = v;
    if (copy != v) std::abort();  // copies compare equal, deep ones too
  } else if (error.rfind("fuzz.plist: ", 0) != 0) {
    std::abort();  // every refusal names the file
  }
  return 0;
}
