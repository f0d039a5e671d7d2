#pragma once
// Where the binary finds the game's files when no option names them: an installed binary
// (PREFIX/bin/qarvo) reads PREFIX/share/qarvo/, the binary the build made reads the build
// tree. An installed copy never reads a build tree, so it runs the same on every machine.
#include <string>
#include <vector>

namespace qarvo_host {

struct DataLocations {
  std::string assets;  // empty when none was found
  std::string jar;     // empty when none was found
  std::vector<std::string> triedAssets;  // every folder looked at, in order
};

// `exeDir` is the folder of the running binary.
DataLocations findDataLocations(const std::string& exeDir);
// The running binary's folder (from /proc/self/exe); empty if it cannot be read.
std::string executableDir();

}  // namespace qarvo_host
