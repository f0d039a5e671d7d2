#pragma once
// The backend and the state cache the process-wide renderer draws with, for render objects
// (textures, meshes, program states) that make or bind backend objects and need nothing of
// the frame. Including this instead of Renderer.h keeps them out of the rebuilds a change
// to the renderer's interface causes.
namespace qe {

class RenderBackend;
class RenderState;

// The renderer's backend; null while the host has set none.
RenderBackend* currentBackend();
// The renderer's state cache.
RenderState& currentRenderState();

}  // namespace qe
