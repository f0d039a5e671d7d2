/*
 * Builds a short list of asset and jar pairs from the binary's own folder and settles on the first
 * whose asset folder exists; a file-system error counts as not found instead of throwing.
 */
#include "Locations.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace qarvo_host {

namespace {

// Compares the folders themselves, so another spelling or a symlink still matches; a missing
// folder gives false.
bool sameDir(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

}  // namespace

std::string executableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

DataLocations findDataLocations(const std::string& exeDir) {
  DataLocations found;
  std::error_code ec;
  std::vector<std::pair<fs::path, fs::path>> candidates;  // assets, jar
  if (!exeDir.empty()) {
    fs::path data = (fs::path(exeDir) / QARVO_DATA_FROM_BIN).lexically_normal();
    candidates.emplace_back(data / "assets", data / "qarvo.jar");
    if (sameDir(exeDir, QARVO_BUILD_HOST_DIR))
      candidates.emplace_back(QARVO_DEFAULT_ASSET_DIR, QARVO_DEFAULT_JAR);
  }
  for (const auto& [assets, jar] : candidates) {
    found.triedAssets.push_back(assets.string());
    if (!fs::is_directory(assets, ec)) continue;
    found.assets = assets.string();
    // Assets alone end the search: without a jar beside them, jar stays empty.
    if (fs::is_regular_file(jar, ec)) found.jar = jar.string();
    break;
  }
  return found;
}

}  // namespace qarvo_host
