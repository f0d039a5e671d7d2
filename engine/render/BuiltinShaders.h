#pragma once
// Sources of the engine's own programs (ProgramCache builds them on first request).
#include <string>

namespace qe::shaders {

// Returns false when `key` is not a built-in program.
bool builtinSource(const std::string& key, std::string& vertex, std::string& fragment);

// The 2D program that lays one or two premultiplied pictures (u_overlay, placed by
// u_overlayMap0 and u_overlayMap1: world x, y of the picture's bottom left, 1 / width,
// 1 / height) over what a command draws, for its blending: mode 'p' premultiplied
// source-over or unblended, 's' straight source-over, 'a' additive; `coloured` multiplies
// the vertex colour in (see Renderer::foldOverSince).
std::string overlayProgramKey(char mode, int count, bool coloured);

}  // namespace qe::shaders
