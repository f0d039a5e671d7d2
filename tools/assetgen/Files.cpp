/*
 * Writes bytes or text to disk and lists each opened file; set the root first, since writeText
 * builds paths from it and writeFile strips it from listed names.
 */
#include "Files.h"

#include <cstdio>
#include <filesystem>

namespace gen {

namespace {
std::string g_root;
std::vector<std::string> g_written;
}  // namespace

void setOutputRoot(const std::string& dir) { g_root = dir; }
const std::string& outputRoot() { return g_root; }
std::string outPath(const std::string& rel) { return g_root + "/" + rel; }
const std::vector<std::string>& writtenFiles() { return g_written; }

bool writeFile(const std::string& path, const std::vector<uint8_t>& data) {
  namespace fs = std::filesystem;
  fs::path p(path);
  std::error_code ec;
  // A folder error doesn't throw; the fopen below then fails and reports it.
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "asset_gen: cannot write %s\n", path.c_str());
    return false;
  }
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // Closing flushes buffered bytes, so a full disk may show only here.
  ok = (std::fclose(f) == 0) && ok;
  // With root "out", "out/a/b.fnt" is listed as "a/b.fnt"; paths elsewhere stay whole.
  if (path.rfind(g_root + "/", 0) == 0) g_written.push_back(path.substr(g_root.size() + 1));
  else g_written.push_back(path);
  return ok;
}

bool writeText(const std::string& rel, const std::string& text) {
  return writeFile(outPath(rel), std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace gen
