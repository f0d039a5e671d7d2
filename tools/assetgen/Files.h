#pragma once
// File output for the generator: every file goes through here so the run can list what it
// wrote (the build's stamp) and create folders on the way.
#include <cstdint>
#include <string>
#include <vector>

namespace gen {

void setOutputRoot(const std::string& dir);
const std::string& outputRoot();
// Path relative to the output root; creates parent folders. Returns false on I/O failure.
bool writeFile(const std::string& path, const std::vector<uint8_t>& data);
bool writeText(const std::string& relPath, const std::string& text);
// Relative path under the root for a file the caller names relative to the root.
std::string outPath(const std::string& relPath);
const std::vector<std::string>& writtenFiles();

}  // namespace gen
