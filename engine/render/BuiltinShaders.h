#pragma once
// Sources of the engine's own programs (ProgramCache builds them on first request).
#include <string>

namespace qe::shaders {

// Returns false when `key` is not a built-in program.
bool builtinSource(const std::string& key, std::string& vertex, std::string& fragment);

}  // namespace qe::shaders
