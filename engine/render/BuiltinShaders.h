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

// Any program's fragment stage with the same pictures laid over its colour, found by the
// fragment's window position (u_windowToPlane: window pixels to the design plane z = 0,
// homogeneous), for 3D and custom draws between a layer and the picture folded over it.
// Its own main() is renamed and run first. Empty when it has none.
std::string foldedFragment(const std::string& fragmentSource, char mode, int count);

}  // namespace qe::shaders
