// Two ways into the settings file. Odd first byte: the bytes are a file, which is either
// refused with a reason or read into entries that write out and read back the same.
// Even first byte: the bytes are cut into keys and values of every type, which must survive
// writing and reading back unchanged, whatever characters they hold.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/platform/SettingsStore.h"

namespace {
using Entries = std::map<std::string, qe::SettingsStore::Entry>;

bool same(const Entries& a, const Entries& b) {
  if (a.size() != b.size()) return false;
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
    if (ia->first != ib->first || ia->second.type != ib->second.type || ia->second.text != ib->second.text)
      return false;
  return true;
}

void roundTrip(const Entries& in) {
  Entries back;
  std::string error;
  if (!qe::SettingsStore::parse(qe::SettingsStore::serialize(in), back, error) || !same(in, back)) std::abort();
}
}  // namespace

// With QARVO_FUZZ_SEED_OUT=DIR the target writes a well-formed seed file there and exits,
// so the corpus starts past the checksum that random bytes would never match.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("QARVO_FUZZ_SEED_OUT");
  if (!dir) return 0;
  Entries sample{{"Ljinbi", {'i', "1200"}}, {"isMusic", {'b', "true"}}, {"volume", {'f', "0.75"}},
                 {"name with spaces", {'s', "two\nlines\tand \\ slash"}}};
  std::string file = "\x01" + qe::SettingsStore::serialize(sample);
  if (FILE* f = std::fopen((std::string(dir) + "/seed-file").c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    Entries got;
    std::string error;
    if (qe::SettingsStore::parse(std::string(rest), got, error)) roundTrip(got);
    else if (error.empty() || !got.empty()) std::abort();  // a refusal says why and keeps nothing
    return 0;
  }
  // Pieces split at 0xFF: key, value, key, value, ...; the value's first byte picks its type.
  Entries in;
  while (!rest.empty()) {
    size_t cut = rest.find('\xff');
    std::string key(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    cut = rest.find('\xff');
    std::string value(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    if (key.empty()) continue;
    const char kind = value.empty() ? 's' : "ibfs"[static_cast<uint8_t>(value[0]) % 4];
    qe::SettingsStore::Entry e{kind, value};
    if (kind == 'i') e.text = std::to_string(static_cast<int>(std::hash<std::string>{}(value)));
    if (kind == 'b') e.text = value.size() % 2 ? "true" : "false";
    if (kind == 'f') {
      // Any float, written the way the store writes floats.
      float f = 0;
      std::memcpy(&f, value.data(), std::min(value.size(), sizeof f));
      char buf[32];
      e.text.assign(buf, std::to_chars(buf, buf + sizeof buf, f).ptr);
    }
    in[key] = e;
  }
  roundTrip(in);
  return 0;
}
