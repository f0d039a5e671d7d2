#pragma once
// The backend and the state cache the process-wide renderer draws with, for render objects
// (textures, meshes, program states) that make or bind backend objects and need nothing of
// the frame. Including this instead of Renderer.h keeps them out of the rebuilds a change
// to the renderer's interface causes.
namespace qe {

class GLProgram;
class RenderBackend;
class RenderState;

// The renderer's backend; null while the host has set none.
RenderBackend* currentBackend();
// The renderer's state cache.
RenderState& currentRenderState();
// The program to draw the command being executed with: `program` itself, or, when the
// renderer folds pictures over that command (Renderer::foldOverSince), its folded variant
// for the blending now set, in use, with the pictures bound (itself, with one error line,
// when the variant cannot be built).
GLProgram* useFoldedProgram(GLProgram* program);

}  // namespace qe
