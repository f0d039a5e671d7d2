// Feeds arbitrary bytes to the layout-file reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/ui/LayoutParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto r = qe::ui::parseLayout(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.csb");
  (void)r;
  return 0;
}
